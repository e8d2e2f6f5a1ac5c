// An Xt program for the runtime-library benchmark (bench_shim): shows one window, lets
// it settle, prints its resident memory in KiB and exits.

#include "WindowResidency.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

namespace {

bool gMapped = false;

void mapped(Widget, XtPointer, XEvent* event, Boolean*)
{
    if (event->type == MapNotify)
        gMapped = true;
}

void settled(XtPointer, XtIntervalId*)
{
    ovl::bench::printResidentKiB();
    std::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    XtAppContext context;
    Widget top = XtVaAppInitialize(&context, "XtBench", nullptr, 0, &argc, argv, nullptr, XtNwidth, 320,
                                   XtNheight, 200, XtNtitle, "Xt bench", nullptr);
    if (!top)
        return 2;
    XtAddEventHandler(top, StructureNotifyMask, False, mapped, nullptr);
    XtRealizeWidget(top);
    while (!gMapped)
        XtAppProcessEvent(context, XtIMAll);
    XtAppAddTimeOut(context, ovl::bench::kSettleMilliseconds, settled, nullptr);
    XtAppMainLoop(context);
}

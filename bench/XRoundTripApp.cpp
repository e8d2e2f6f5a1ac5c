// The X client of the runtime-library benchmark (bench_shim): opens the display, makes
// one round trip to the server and exits, as a short-lived X tool does.

#include <X11/Xlib.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

// A GTK 3 program for the runtime-library benchmark (bench_shim): shows one window,
// lets it settle, prints its resident memory in KiB and exits. Linked to GTK's library
// as any GTK app is; the few entry points used are declared here.

#include "WindowResidency.h"

#include <glib-object.h>

extern "C" {
void gtk_init(int* argc, char*** argv);
void* gtk_window_new(int type);
void gtk_window_set_title(void* window, const char* title);
void gtk_window_set_default_size(void* window, int width, int height);
void gtk_widget_show_all(void* widget);
void gtk_main();
}

namespace {

gboolean settled(gpointer)
{
    ovl::bench::printResidentKiB();
    std::exit(0);
}

gboolean mapped(void*, void*, gpointer)
{
    g_timeout_add(ovl::bench::kSettleMilliseconds, settled, nullptr);
    return FALSE;
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    void* window = gtk_window_new(0);
    gtk_window_set_title(window, "GTK bench");
    gtk_window_set_default_size(window, 320, 200);
    g_signal_connect(window, "map-event", G_CALLBACK(mapped), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
}

// A notification server for tests: owns org.freedesktop.Notifications on the session
// bus, accepts every notification and writes one line per notification it received
// ("notify <app name>|<summary>|<desktop-entry hint>") to standard output, after
// "ready" once it owns the name.

#include <gio/gio.h>

#include <cstdio>

namespace {

// GDBus checks calls against this description before handleCall runs, so the arguments there have
// the types listed here. In Notify, argument 3 is the summary and argument 6 the hints.
constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// Raised before use, so the first notification gets id 1 and 0 is not handed out at the start.
guint32 lastID = 0;

// Each branch answers the invocation exactly once, and answering also gives up the handler's hold
// on it.
void handleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    if (g_strcmp0(method, "Notify") == 0) {
        const gchar* appName = nullptr;
        const gchar* summary = nullptr;
        g_variant_get_child(parameters, 0, "&s", &appName);
        g_variant_get_child(parameters, 3, "&s", &summary);
        // This child is a new reference, and the "&s" lookup below borrows its text from it. The
        // hints may therefore be released only after the line is printed.
        GVariant* hints = g_variant_get_child_value(parameters, 6);
        const gchar* entry = nullptr;
        if (!g_variant_lookup(hints, "desktop-entry", "&s", &entry))
            entry = "";
        std::printf("notify %s|%s|%s\n", appName, summary, entry);
        g_variant_unref(hints);
        // Standard output is buffered in blocks when it is a pipe. Flushing before the reply means
        // the line is already out when the sender learns its id.
        std::fflush(stdout);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++lastID));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        const gchar* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "fake", "ombrivel", "1", "1.2"));
    } else {
        // CloseNotification has no results, so an empty reply completes it.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void nameAcquired(GDBusConnection*, const gchar*, gpointer)
{
    std::printf("ready\n");
    std::fflush(stdout);
}

void nameLost(GDBusConnection*, const gchar*, gpointer loop)
{
    // GDBus also calls this when the name cannot be had at once, so with another server running
    // the program ends without printing "ready".
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

} // namespace

int main()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    const GDBusInterfaceVTable vtable = {handleCall, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a client that calls as soon as the
    // name appears finds the interface in place.
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The loop is handed over as user data so that nameLost can stop it; the callbacks run only
    // once the loop does.
    g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 nameAcquired, nameLost, loop, nullptr);
    g_main_loop_run(loop);
    return 0;
}

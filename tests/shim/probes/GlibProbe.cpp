// A GLib program standing in for a copied app: it stores and looks up secrets through
// libsecret, posts notifications through libnotify, GDBus and GNotification, claims a
// GApplication identity, and starts child programs. Each command prints what the app
// saw, one line per fact, so a test can compare it.
//
//   store|lookup|clear SERVICE ACCOUNT [SECRET]    schema with service and account
//   lookup-any|clear-any|search ACCOUNT            the same schema, no service given
//   store-plain|lookup-plain ACCOUNT [SECRET]      a schema without service or server
//   service-store SERVICE ACCOUNT SECRET           the same through a SecretService
//   service-lookup-any|service-search|service-clear-any ACCOUNT
//   service-rename SERVICE ACCOUNT NEW-ACCOUNT     new attributes for an item found by search
//   notify SUMMARY                                 libnotify
//   notify-proxy|notify-proxy-async SUMMARY        a GDBusProxy, synchronous or not
//   notify-call-async SUMMARY                      a direct GDBus call
//   notify-repeat PREFIX COUNT MILLISECONDS        PREFIX0, PREFIX1 … through a proxy, spaced
//   notify-gnotification SUMMARY                   GNotification of a GApplication
//   app ID SECONDS                                 claims the id, holds it SECONDS
//   bus NAME FILE                                  owns a fixed bus name through GDBus and
//                                                  prints files handed to it; without the
//                                                  name, hands FILE to its owner
//   hand NAME FILE                                 calls NAME with FILE at once
//   to-child bus NAME FILE                         starts itself owning NAME, as a program
//                                                  it starts, and hands FILE to it there
//   prefix PREFIX FILE                             lists the bus's names and hands FILE to
//                                                  the first PREFIX-…; without one, owns
//                                                  PREFIX-<process id>
//   children                                       what a shell, env and itself started by it see
//   spawn COMMAND [ARGS…]                          runs itself with COMMAND as a child, waits
//   idle SECONDS                                   prints "idle", then only sleeps
//   after FIFO COMMAND [ARGS…]                     prints "waiting", then runs COMMAND once a
//                                                  byte comes through FIFO
//   app-open ID FILE                               a GApplication that opens files: the
//                                                  running instance prints each file handed
//                                                  to it; a second start hands its FILE over
//
// With --desktop-app before "bus", "prefix" or "app-open" the program also behaves as a
// desktop app: every start looks up the app's secret and prints it ("secret …" or
// "secret none"); the instance that serves stores its first FILE as that secret, posts
// a notification with it as the summary and shows a white window through libxcb
// ("window normal 0x<id>").

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <libsecret/secret.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Attributes end at the null entry, and the null pointers after them fill reserved fields. With
// SECRET_SCHEMA_NONE the schema name takes part in matching, so an item stored under kPlainSchema
// is not found through this schema even when the account is the same.
const SecretSchema kSchema = {"com.example.Probe",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// Same layout as kSchema with its own name and only the account, so a lookup here cannot pick up
// what "store" wrote with a service.
const SecretSchema kPlainSchema = {
    "com.example.Probe.Plain",
    SECRET_SCHEMA_NONE,
    {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Takes over the error and frees it after printing, so a caller must not use the pointer again. A
// null error prints "unknown". The result is the exit status 2, which lets callers write "return
// failed(...)". The text goes to stdout with the other facts, where a test reads it.
int failed(const char* what, GError* error)
{
    std::printf("error %s: %s\n", what, error ? error->message : "unknown");
    if (error)
        g_error_free(error);
    return 2;
}

// Takes ownership of both arguments. A null secret without an error means nothing matched, which
// is a normal result: it prints "none" and still returns 0. secret_password_free also accepts
// null, so both outcomes can share the one call.
int printFound(gchar* secret, GError* error)
{
    if (error)
        return failed("lookup", error);
    if (secret)
        std::printf("found %s\n", secret);
    else
        std::printf("none\n");
    secret_password_free(secret);
    return 0;
}

// One found item as the app sees it; takes the secret value.
std::string itemLine(const char* service, SecretValue* value)
{
    // The text is copied into the string before the value is released, because
    // secret_value_get_text returns memory that belongs to the value. A null service or value
    // becomes a placeholder, so an item with service "mail" and no loaded secret gives "item mail
    // (no secret)".
    std::string line = std::string("item ") + (service ? service : "(no service)") + " " +
                       (value ? secret_value_get_text(value) : "(no secret)");
    if (value)
        secret_value_unref(value);
    return line;
}

// Ends both kinds of search. It frees the list together with the reference held on each item,
// which is possible because the lines are already copies. Sorting makes the output independent of
// the order in which the secret service returns items. An empty list prints just "items 0".
int printItems(GList* items, std::vector<std::string> lines)
{
    g_list_free_full(items, g_object_unref);
    std::sort(lines.begin(), lines.end());
    for (const auto& line : lines)
        std::printf("%s\n", line.c_str());
    std::printf("items %zu\n", lines.size());
    return 0;
}

int printSearch(const char* account)
{
    GError* error = nullptr;
    // The search names the account alone, so items of every service match. Without
    // SECRET_SEARCH_ALL a single match would come back, and without SECRET_SEARCH_LOAD_SECRETS the
    // items would arrive without their values.
    GList* items = secret_password_search_sync(
        &kSchema,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error, "account", account, nullptr);
    if (error)
        return failed("search", error);
    std::vector<std::string> lines;
    for (GList* link = items; link; link = link->next) {
        auto* item = static_cast<SecretRetrievable*>(link->data);
        GHashTable* attributes = secret_retrievable_get_attributes(item);
        // The service string belongs to the attribute table, so the line has to be built before
        // the table is released below. An item without that attribute gives null, which itemLine
        // prints as "(no service)".
        const auto* service = static_cast<const char*>(g_hash_table_lookup(attributes, "service"));
        // Errors are not collected here: an item whose secret cannot be retrieved yields null and
        // is listed as "(no secret)" while the loop carries on with the rest.
        lines.push_back(itemLine(service, secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr)));
        g_hash_table_unref(attributes);
    }
    return printItems(items, std::move(lines));
}

// The table has no free functions, so it only borrows its keys and values. The strings passed in
// must outlive it, and the caller releases the table alone. A null service leaves that key out,
// which turns a search into one over all services; an empty string would instead ask for an empty
// service.
GHashTable* attributesOf(const char* service, const char* account)
{
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    if (service)
        g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account));
    return attributes;
}

// Covers the same ground as the secret_password_ calls, but through the SecretService functions,
// which take attribute tables and SecretValue objects. Passing null as the service lets libsecret
// use its default one. Store, lookup and clear return from their own branches; search and rename
// share the code after them.
int serviceCommand(const std::string& command, const std::vector<std::string>& args)
{
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].c_str() : ""; };
    GError* error = nullptr;
    if (command == "service-store") {
        // A length of -1 makes libsecret measure the text up to its terminator. The value and the
        // table are both released right after the call, before the result is checked, so the
        // failure path has nothing left to free.
        SecretValue* value = secret_value_new(arg(3), -1, "text/plain");
        GHashTable* attributes = attributesOf(arg(1), arg(2));
        const gboolean stored = secret_service_store_sync(
            nullptr, &kSchema, attributes, SECRET_COLLECTION_DEFAULT, "probe", value, nullptr, &error);
        g_hash_table_unref(attributes);
        secret_value_unref(value);
        if (!stored)
            return failed("store", error);
        std::printf("stored\n");
        return 0;
    }
    if (command == "service-lookup-any") {
        GHashTable* attributes = attributesOf(nullptr, arg(1));
        SecretValue* value = secret_service_lookup_sync(nullptr, &kSchema, attributes, nullptr, &error);
        g_hash_table_unref(attributes);
        // A null value alone does not tell a failure from a missing item, so the error is tested
        // first. Without an error, null means that no item matched and prints "none".
        if (error)
            return failed("lookup", error);
        if (value)
            std::printf("found %s\n", secret_value_get_text(value));
        else
            std::printf("none\n");
        if (value)
            secret_value_unref(value);
        return 0;
    }
    if (command == "service-clear-any") {
        GHashTable* attributes = attributesOf(nullptr, arg(1));
        const gboolean cleared = secret_service_clear_sync(nullptr, &kSchema, attributes, nullptr, &error);
        g_hash_table_unref(attributes);
        // The boolean is false both when the call fails and when nothing matched. Testing the
        // error instead separates the two: no match prints "cleared 0" and returns 0.
        if (error)
            return failed("clear", error);
        std::printf("cleared %d\n", cleared ? 1 : 0);
        return 0;
    }
    const bool rename = command == "service-rename";
    // A rename looks for one service and account pair, its new account being argument 3. A search
    // has the account as its first argument and leaves the service open.
    GHashTable* attributes = rename ? attributesOf(arg(1), arg(2)) : attributesOf(nullptr, arg(1));
    GList* items = secret_service_search_sync(
        nullptr, &kSchema, attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        return failed("search", error);
    std::vector<std::string> lines;
    for (GList* link = items; link; link = link->next) {
        auto* item = static_cast<SecretItem*>(link->data);
        GHashTable* found = secret_item_get_attributes(item);
        const auto* service = static_cast<const char*>(g_hash_table_lookup(found, "service"));
        if (rename) {
            // The new table borrows the service string from the table of found attributes, so it
            // must be released before that one. The service is carried over because setting
            // attributes replaces the whole set: renaming account "a" to "b" under "mail" has to
            // send both "mail" and "b".
            GHashTable* renamed = attributesOf(service, arg(3));
            if (!secret_item_set_attributes_sync(item, &kSchema, renamed, nullptr, &error))
                return failed("rename", error);
            g_hash_table_unref(renamed);
            lines.push_back("renamed");
        } else {
            lines.push_back(itemLine(service, secret_item_get_secret(item)));
        }
        g_hash_table_unref(found);
    }
    return printItems(items, std::move(lines));
}

// Returns a proxy that the caller must unref, or null after it has already printed the error, so
// callers just return 2. Skipping the property load saves a request for properties that nothing
// here reads.
GDBusProxy* notificationProxy()
{
    GError* error = nullptr;
    GDBusProxy* proxy =
        g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                                      "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", nullptr, &error);
    if (!proxy)
        failed("proxy", error);
    return proxy;
}

// Builds the arguments of the Notify method: application name, 0 for a new notification instead of
// a replacement, no icon, the summary, an empty body, no actions, no hints, and -1 to leave the
// timeout to the server. Null stands for an empty array in the two array places. The result is a
// floating reference that the D-Bus call takes over, so callers neither keep nor free it.
GVariant* notifyArguments(const char* summary)
{
    return g_variant_new("(susssasa{sv}i)", "probe", 0u, "", summary, "", nullptr, nullptr, -1);
}

// Shared end of the synchronous and asynchronous GDBus calls. It takes over the reply or the
// error, with a null reply as the sign of failure. The reply must hold a single unsigned number,
// the id the server gave the notification.
int printNotified(GVariant* reply, GError* error)
{
    if (!reply)
        return failed("notify", error);
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    std::printf("notified id=%u\n", id);
    return 0;
}

// The app's window, through libxcb opened at run time: a probe without one maps none of
// X. The functions are looked up as the program would reach them when linked, so the
// runtime library's own versions stand in where it has them.
struct Xcb {
    // Each pointer takes its type from the header's declaration, so calls are checked by the
    // compiler although the program does not link to libxcb for them. They stay null until load()
    // has found them.
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_get_setup) setup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_generate_id) generateID = nullptr;
    decltype(&xcb_create_window) createWindow = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_map_window) mapWindow = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_get_file_descriptor) fileDescriptor = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;

    // Must return true before any of the pointers is called. The chain stops at the first name it
    // cannot find, leaving the later pointers null. The library is never closed again, so the
    // addresses remain valid as long as the process runs.
    bool load()
    {
        // RTLD_GLOBAL puts libxcb's symbols where the RTLD_DEFAULT lookups below can see them.
        // That search follows the normal load order, so a library loaded at program start that
        // exports the same name is found first.
        if (!dlopen("libxcb.so.1", RTLD_NOW | RTLD_GLOBAL))
            return false;
        const auto find = [](auto& function, const char* name) {
            // Inside the generic lambda the parameter is a reference, and so is its decltype; the
            // reference has to be removed to get the function pointer type for the cast.
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(RTLD_DEFAULT, name));
            return function != nullptr;
        };
        return find(connect, "xcb_connect") && find(hasError, "xcb_connection_has_error") &&
               find(setup, "xcb_get_setup") && find(roots, "xcb_setup_roots_iterator") &&
               find(generateID, "xcb_generate_id") && find(createWindow, "xcb_create_window") &&
               find(changeProperty, "xcb_change_property") && find(mapWindow, "xcb_map_window") &&
               find(flush, "xcb_flush") && find(fileDescriptor, "xcb_get_file_descriptor") &&
               find(pollForEvent, "xcb_poll_for_event");
    }
};
// Filled once by showWindow and then used by readXEvents, which GLib calls later with nothing but
// the connection as its data.
Xcb gXcb;

// Runs from the main loop whenever the X connection becomes readable. It empties the queue
// completely because libxcb may read several events from the socket at once; any left in the queue
// would not make the descriptor readable again. On a broken connection it removes itself, since a
// dead descriptor would otherwise keep waking the loop.
gboolean readXEvents(gint, GIOCondition, gpointer data)
{
    auto* connection = static_cast<xcb_connection_t*>(data);
    while (xcb_generic_event_t* event = gXcb.pollForEvent(connection))
        std::free(event);
    return gXcb.hasError(connection) ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void showWindow()
{
    // Null arguments select the display named by the environment. xcb_connect reports a failed
    // connection through an object in an error state, not through null, so both tests are needed;
    // the null here comes from a failed load().
    xcb_connection_t* c = gXcb.load() ? gXcb.connect(nullptr, nullptr) : nullptr;
    if (!c || gXcb.hasError(c)) {
        std::printf("failed to show a window\n");
        return;
    }
    const xcb_screen_t* screen = gXcb.roots(gXcb.setup(c)).data;
    const xcb_window_t window = gXcb.generateID(c);
    // The values must come in the order of their mask bits, lowest first: the background pixel,
    // then the event mask. Swapping them would make the server read the event mask as a colour.
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    gXcb.createWindow(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    static constexpr char kTitle[] = "Probe";
    // The length leaves out the terminator, so 5 bytes are sent for "Probe".
    gXcb.changeProperty(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kTitle - 1, kTitle);
    static constexpr char kWmClass[] = "probe\0Probe";
    // WM_CLASS holds two strings, instance and class, each ended by a zero byte. The full sizeof
    // is therefore right here: 5 + 1 + 5 + 1 = 12 bytes, the last zero being the literal's own
    // terminator.
    gXcb.changeProperty(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kWmClass, kWmClass);
    gXcb.mapWindow(c, window);
    // Requests sit in libxcb's buffer until flushed, so without this the window might not appear.
    // The connection stays open on purpose: closing it would destroy the window. Its events are
    // read once the caller's main loop runs.
    gXcb.flush(c);
    g_unix_fd_add(gXcb.fileDescriptor(c), G_IO_IN, readXEvents, c);
    std::printf("window normal 0x%x\n", window);
}

// What --desktop-app adds.
bool gDesktopApp = false;

// Uses the same service and account that becomeTheInstance stores under, so a later start finds
// what an earlier serving instance left. No error is requested, so a failed lookup also prints
// "none".
void lookUpSecret()
{
    if (!gDesktopApp)
        return;
    gchar* secret = secret_password_lookup_sync(&kSchema, nullptr, nullptr, "service", "Probe Desktop",
                                                "account", "user", nullptr);
    std::printf("secret %s\n", secret ? secret : "none");
    secret_password_free(secret);
}

// The instance that serves, once it does.
void becomeTheInstance(const char* file)
{
    // Both callers run this before they print "claimed …". A test that waits for that line can
    // therefore expect the secret, notification and window steps to have been gone through
    // already. Their failures are printed and do not stop the instance from serving.
    if (!gDesktopApp)
        return;
    GError* error = nullptr;
    if (!secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "probe", file, nullptr, &error,
                                    "service", "Probe Desktop", "account", "user", nullptr))
        failed("store", error);
    if (GDBusProxy* proxy = notificationProxy()) {
        GVariant* reply = g_dbus_proxy_call_sync(proxy, "Notify", notifyArguments(file),
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (reply)
            g_variant_unref(reply);
        else
            failed("notify", error);
        g_object_unref(proxy);
    }
    showWindow();
}

// Carries the result from a completion callback back to the function that started the call. It
// lives on that function's stack, which is sound because the function stays in g_main_loop_run
// until the callback has filled in the reply or the error and quit the loop.
struct AsyncCall {
    GMainLoop* loop;
    GVariant* reply = nullptr;
    GError* error = nullptr;
};

int notifyProxyAsync(const char* summary)
{
    GDBusProxy* proxy = notificationProxy();
    if (!proxy)
        return 2;
    AsyncCall call{g_main_loop_new(nullptr, FALSE)};
    g_dbus_proxy_call(
        proxy, "Notify", notifyArguments(summary), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* c = static_cast<AsyncCall*>(data);
            c->reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &c->error);
            g_main_loop_quit(c->loop);
        },
        &call);
    // The callback is dispatched by this loop and cannot run before it starts, so the quit cannot
    // come too early. The proxy is released only afterwards, and the reply is a separate object
    // that outlives it.
    g_main_loop_run(call.loop);
    g_object_unref(proxy);
    return printNotified(call.reply, call.error);
}

int notifyCallAsync(const char* summary)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    AsyncCall call{g_main_loop_new(nullptr, FALSE)};
    // Naming the reply type makes GDBus turn a reply of another shape into an error, so
    // printNotified can unpack "(u)" without checking it.
    g_dbus_connection_call(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", notifyArguments(summary), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* c = static_cast<AsyncCall*>(data);
            c->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &c->error);
            g_main_loop_quit(c->loop);
        },
        &call);
    g_main_loop_run(call.loop);
    return printNotified(call.reply, call.error);
}

int notifyLibnotify(const char* summary)
{
    // libnotify needs its application name before a notification is shown. This path prints plain
    // "notified" without an id, unlike the GDBus commands.
    notify_init("probe");
    NotifyNotification* notification = notify_notification_new(summary, "", nullptr);
    GError* error = nullptr;
    if (!notify_notification_show(notification, &error))
        return failed("notify", error);
    std::printf("notified\n");
    g_object_unref(notification);
    return 0;
}

// Waits until the session bus has handled everything sent so far.
void flushBus()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // Flushing only writes the queued messages to the socket. The GetId call that follows is what
    // shows they were handled: the bus works through a connection's messages in order, so its
    // answer comes after everything sent earlier. The id itself is thrown away.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
}

int notifyGNotification(const char* summary)
{
    GApplication* app = g_application_new("com.example.ProbeNotifier", G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    // The application must be registered before it can send a notification, because registering is
    // what gives it its bus connection and identity.
    if (!g_application_register(app, nullptr, &error))
        return failed("register", error);
    GNotification* notification = g_notification_new(summary);
    g_application_send_notification(app, "probe", notification);
    // The notification leaves through the main context; let it go before exiting.
    for (int i = 0; i < 50; ++i)
        g_main_context_iteration(nullptr, FALSE);
    flushBus();
    for (int i = 0; i < 50; ++i)
        g_main_context_iteration(nullptr, FALSE);
    std::printf("notified\n");
    g_object_unref(notification);
    g_object_unref(app);
    return 0;
}

// Registering takes the id as a bus name. If another process already owns it, this one becomes
// remote, prints remote=1 and ends at once. Otherwise it prints remote=0 and runs a main loop
// until the timer fires, keeping the id for that long; the line appears before the wait, so a test
// can act while the id is held.
int claimIdentity(const char* id, const char* seconds)
{
    GApplication* app = g_application_new(id, G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    if (!g_application_register(app, nullptr, &error))
        return failed("register", error);
    std::printf("registered %s remote=%d\n", g_application_get_application_id(app),
                g_application_get_is_remote(app));
    std::fflush(stdout);
    if (!g_application_get_is_remote(app)) {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        g_timeout_add_seconds(
            static_cast<guint>(std::atoi(seconds)),
            [](gpointer data) {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            loop);
        g_main_loop_run(loop);
    }
    g_object_unref(app);
    return 0;
}

// Forks while another thread loads the library's body: the test's stand-in body waits in
// its start until the gate file (OVL_TEST_BODY_GATE) exists, and says when it is there
// with "<gate>.loading". The child then calls an entry point whose work is in the body;
// it must get through ("child through", or "child stuck" after 10 s).
int forkWhileLoading()
{
    const char* gate = std::getenv("OVL_TEST_BODY_GATE");
    if (!gate)
        return 64;
    const std::string loading = std::string(gate) + ".loading";
    // The loader makes the same kind of call as the child will, so it is the one that sets off the
    // loading and then waits for the gate.
    std::thread loader(
        [] { g_object_unref(g_application_new("com.example.Probe", G_APPLICATION_DEFAULT_FLAGS)); });
    struct stat status {};
    // Polls for the marker file up to 1000 times, 10 ms apart, about 10 s in all. If it never
    // appears the test goes on to fork anyway.
    for (int i = 0; i < 1000 && ::stat(loading.c_str(), &status) != 0; ++i)
        g_usleep(10'000);
    // Only the forking thread exists in the child. A lock that the loader thread held at this
    // moment would stay locked there for good, which is the situation being tried.
    const pid_t child = fork();
    if (child == 0) {
        GApplication* app = g_application_new("com.example.Probe", G_APPLICATION_DEFAULT_FLAGS);
        // _exit skips the exit handlers and stdio flushing inherited from the parent, so the child
        // cannot print buffered text a second time or tear down state shared in a half-loaded
        // library.
        _exit(app ? 0 : 3);
    }
    int childStatus = 0;
    bool ended = false;
    // Waits without blocking, again up to 1000 steps of 10 ms, so a hanging child cannot hang the
    // test.
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = waitpid(child, &childStatus, WNOHANG) == child;
        if (!ended)
            g_usleep(10'000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &childStatus, 0);
    }
    // "child through" needs a normal exit with status 0. A child that ended by a signal, or with 3
    // because it got no application, counts as stuck too.
    std::printf(ended && WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 ? "child through\n"
                                                                                 : "child stuck\n");
    // Creating the gate file lets the loader finish. It comes after the child's result is known,
    // so that the child is tested while loading is still under way, and before the join, which
    // would otherwise wait for a thread that is itself waiting for the gate.
    if (std::FILE* opened = std::fopen(gate, "w"))
        std::fclose(opened);
    loader.join();
    return 0;
}

// Runs in the serving instance, for its own file and for those handed over by later starts. It
// prints only the last part of the path: "/tmp/a.txt" gives "opened a.txt".
void filesOpened(GApplication*, GFile** files, gint count, const gchar*, gpointer)
{
    for (gint i = 0; i < count; ++i) {
        gchar* name = g_file_get_basename(files[i]);
        std::printf("opened %s\n", name);
        g_free(name);
    }
}

// A GApplication handed files: the running instance opens them, a second start hands
// them over and ends.
int openAsApplication(const char* id, const char* file)
{
    GApplication* app = g_application_new(id, G_APPLICATION_HANDLES_OPEN);
    g_signal_connect(app, "open", G_CALLBACK(filesOpened), nullptr);
    // With no file argument GApplication emits "activate" instead of "open". The empty handler is
    // there because GApplication warns when nothing handles that signal.
    g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer) {}), nullptr);
    GError* error = nullptr;
    // Registering ahead of g_application_run tells which role this start has while there is still
    // time to act on it. The remote one only forwards its argument; the primary one does its
    // desktop work before it begins to serve.
    if (!g_application_register(app, nullptr, &error))
        return failed("register", error);
    char program[] = "probe";
    std::string fileArgument = file;
    // GApplication wants an argument vector of writable strings, hence the local array and the
    // string's own buffer. An empty file is left out by the count: argc is 1 and the run activates
    // instead of opening.
    char* argv[] = {program, fileArgument.data(), nullptr};
    const int argc = fileArgument.empty() ? 1 : 2;
    if (g_application_get_is_remote(app)) {
        const int status = g_application_run(app, argc, argv);
        std::printf("handed %s\n", file);
        g_object_unref(app);
        return status;
    }
    becomeTheInstance(file);
    std::printf("claimed %s\n", g_application_get_application_id(app));
    // Without a window known to GApplication nothing would keep the run going once the first file
    // is handled. The hold is never released here, so the instance serves until it is ended from
    // outside.
    g_application_hold(app);
    const int status = g_application_run(app, argc, argv);
    g_object_unref(app);
    return status;
}

// A program that keeps to one instance by a bus name it owns through GDBus.
struct FixedName {
    // State shared by the bus callbacks, passed to them as a plain pointer. It lives on the stack
    // of the function that runs the loop, so it must not go away before that loop ends. The name
    // is both the one to own and the one to call when handing over, and the status becomes the
    // exit status.
    std::string name;
    std::string file;
    GMainLoop* loop = nullptr;
    int status = 0;
};

void openFile(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    if (std::strcmp(method, "open") == 0) {
        const gchar* file = nullptr;
        // "&s" borrows the string from the parameters, so it is not freed here and is valid only
        // during this call.
        g_variant_get(parameters, "(&s)", &file);
        std::printf("opened %s\n", file);
        std::fflush(stdout);
    }
    // The caller waits for an answer, so one is sent even though the method returns nothing. It
    // goes out after the line is printed, which toChild relies on: once it has the reply, the
    // "opened" line is already in the pipe.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void nameAcquired(GDBusConnection* connection, const gchar*, gpointer data)
{
    auto* fixed = static_cast<FixedName*>(data);
    static const char* xml = "<node><interface name='org.example.SingleInstance'><method name='open'>"
                             "<arg type='s' direction='in'/></method></interface></node>";
    // The interface has one method, "open", taking a string. Object path, interface and method
    // must stay the same as in nameLost and toChild, which call them. Registration keeps its own
    // reference to the interface description, so the node can be released straight after.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {openFile, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection, "/", node->interfaces[0], &vtable, nullptr, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(node);
    becomeTheInstance(fixed->file.c_str());
    std::printf("claimed %s\n", fixed->name.c_str());
    std::fflush(stdout);
}

// Hands the file to the name's current owner and ends the loop. GDBus calls it when the name
// cannot be had or is lost, with a null connection if there is no bus; handTo and namesListed call
// it directly for the same hand-over. The call gives up after 5000 ms. Without a connection no
// error is set either, which is why the message falls back to "no bus" and the status becomes 2.
void nameLost(GDBusConnection* connection, const gchar*, gpointer data)
{
    auto* fixed = static_cast<FixedName*>(data);
    GError* error = nullptr;
    GVariant* reply =
        connection
            ? g_dbus_connection_call_sync(connection, fixed->name.c_str(), "/", "org.example.SingleInstance",
                                          "open", g_variant_new("(s)", fixed->file.c_str()), nullptr,
                                          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error)
            : nullptr;
    if (reply) {
        std::printf("handed %s\n", fixed->file.c_str());
        g_variant_unref(reply);
    } else {
        std::printf("failed %s\n", error ? error->message : "no bus");
        fixed->status = 2;
    }
    if (error)
        g_error_free(error);
    g_main_loop_quit(fixed->loop);
}

// Goes straight to the hand-over without trying to own the name first. The loop never runs; it
// exists because nameLost quits the one in its data. A missing bus needs no check here, since
// nameLost reports it.
int handTo(const char* name, const char* file)
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    FixedName fixed{name, file, loop};
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    nameLost(bus, name, &fixed);
    if (bus)
        g_object_unref(bus);
    g_main_loop_unref(loop);
    return fixed.status;
}

int fixedBusName(const char* name, const char* file)
{
    FixedName fixed{name, file, g_main_loop_new(nullptr, FALSE)};
    // DO_NOT_QUEUE decides the role at once: if the name is taken, nameLost runs immediately
    // instead of this start waiting in line for it. The instance that gets the name stays in the
    // loop, which only nameLost quits.
    g_bus_own_name(G_BUS_TYPE_SESSION, name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nameAcquired,
                   nameLost, &fixed, nullptr);
    g_main_loop_run(fixed.loop);
    g_main_loop_unref(fixed.loop);
    return fixed.status;
}

// Lists the bus's names without blocking, as a GLib app's main loop does.
void namesListed(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* fixed = static_cast<FixedName*>(data);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    // The dash is part of the match, so prefix "org.a" finds "org.a-12" but neither "org.a" itself
    // nor "org.ab-12".
    const std::string prefix = fixed->name + "-";
    std::string found;
    if (reply) {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        // The test for an earlier match comes first, so the loop stops at the first name that
        // fits. Each name is borrowed from the reply and is copied into found before the reply is
        // released.
        for (const gchar* name = nullptr; found.empty() && g_variant_iter_next(names, "&s", &name);)
            if (std::string(name).starts_with(prefix))
                found = name;
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    if (!found.empty()) {
        // nameLost calls whatever name is stored in the shared state, so the found one has to
        // replace the bare prefix first. It also quits the loop, ending this start.
        fixed->name = found;
        nameLost(G_DBUS_CONNECTION(source), found.c_str(), fixed);
        return;
    }
    // Nobody serves yet, or the list could not be read. The process id makes the name distinct:
    // prefix "org.a" in process 4711 claims "org.a-4711", which a later start then finds by the
    // prefix.
    fixed->name = prefix + std::to_string(getpid());
    g_bus_own_name_on_connection(G_DBUS_CONNECTION(source), fixed->name.c_str(),
                                 G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nameAcquired, nameLost, fixed, nullptr);
}

int byPrefix(const char* prefix, const char* file)
{
    FixedName fixed{prefix, file, g_main_loop_new(nullptr, FALSE)};
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return 2;
    // The answer arrives through the main loop, so nothing is decided until the loop below runs.
    // namesListed then either hands over and quits it, or claims a name and leaves it running to
    // serve.
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ListNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           namesListed, &fixed);
    g_main_loop_run(fixed.loop);
    g_main_loop_unref(fixed.loop);
    g_object_unref(bus);
    return fixed.status;
}

// The app calling a bus name that a program it started owns.
int toChild(const char* name, const char* file)
{
    GError* error = nullptr;
    // /proc/self/exe starts this same program whatever path it was called by. The child gets
    // "none" as its own file and no --desktop-app, so its first line should be "claimed NAME".
    GSubprocess* child = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "/proc/self/exe", "bus",
                                          name, "none", nullptr);
    if (!child) {
        std::printf("failed %s\n", error->message);
        g_error_free(error);
        return 2;
    }
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(child));
    const auto nextLine = [lines]() -> std::string {
        // Reads block until the child has written a full line. At the end of its output the result
        // is null, which becomes an empty string and so fails the "claimed" test below instead of
        // hanging.
        gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
        std::string text = line ? line : "";
        g_free(line);
        return text;
    };
    int status = 2;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // Waiting for this line makes sure the child owns the name before it is called. If the name
    // was already taken, the child prints something else and the call is not tried.
    if (!nextLine().starts_with("claimed ")) {
        std::printf("failed: the child does not serve\n");
    } else if (GVariant* reply = g_dbus_connection_call_sync(bus, name, "/", "org.example.SingleInstance",
                                                             "open", g_variant_new("(s)", file), nullptr,
                                                             G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error)) {
        g_variant_unref(reply);
        // The second line is what the child printed on receiving the file, so a good run gives
        // "child opened FILE".
        std::printf("child %s\n", nextLine().c_str());
        status = 0;
    } else {
        std::printf("failed %s\n", error ? error->message : "no bus");
    }
    if (error)
        g_error_free(error);
    // The child would serve forever, so it is ended here on every path that started it. The wait
    // afterwards collects it, so it does not stay behind as a zombie.
    g_subprocess_force_exit(child);
    g_subprocess_wait(child, nullptr, nullptr);
    g_object_unref(lines);
    g_object_unref(child);
    if (bus)
        g_object_unref(bus);
    return status;
}

// Waits for the test's word: a byte through the named pipe. Whatever the program does
// next, it does late, after the test changed the world around it.
bool waitForWord(const char* fifo)
{
    std::printf("waiting\n");
    std::fflush(stdout);
    // Opening a FIFO for reading blocks until someone opens it for writing, which is the actual
    // wait. The close-on-exec flag keeps the descriptor out of programs started later.
    const int fd = ::open(fifo, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char word = 0;
    // A writer that closes without sending anything gives a read of 0, which counts as no word,
    // and main then returns 2.
    const bool heard = ::read(fd, &word, 1) == 1;
    ::close(fd);
    return heard;
}

int runChildren()
{
    // The commands below write to the same stdout themselves, so anything still buffered here must
    // go first to keep the lines in order.
    std::fflush(stdout);
    // The inner single quotes keep the outer shell from expanding anything, so the variables and
    // $$ belong to the inner one. Even inside $(…), $$ is that shell's id, so the count is taken
    // from the shell's mappings and not from grep's. "unset" appears only when the variable does
    // not exist; an empty one prints as empty.
    const int shell = std::system("sh -c 'echo \"shell preload=${LD_PRELOAD-unset} maps=$(grep -c libOVLShim "
                                  "/proc/$$/maps)\"'");
    // Either echo succeeds, so the status is 0 whether the variable is there or not; only the
    // printed word tells the difference.
    const int env =
        std::system("env | grep -q '^LD_PRELOAD=' && echo 'env preload=set' || echo 'env preload=unset'");
    // The app's own program started again, as browsers start their helpers.
    const std::string again =
        "printf 'child '; exec /proc/" + std::to_string(getpid()) + "/exe app com.example.Probe 0";
    // The path uses this process's id because /proc/self inside the shell would mean the shell.
    // printf writes "child " without a line break, so it runs together with the output of the
    // restarted program: "child registered com.example.Probe remote=0" when nobody else holds the
    // id. The 0 seconds make it end promptly.
    const int self = std::system(again.c_str());
    return shell == 0 && env == 0 && self == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // When stdout is a pipe it would be fully buffered, and a waiting test would not see lines
    // such as "idle" until exit. Line buffering sends each one as it is completed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gDesktopApp = argc > 1 && std::strcmp(argv[1], "--desktop-app") == 0;
    // Drops the program name and, if present, the flag, which counts only as the first argument.
    // "--desktop-app bus N F" therefore leaves "bus", "N", "F", and the positions below are the
    // same with and without it.
    std::vector<std::string> args(argv + (gDesktopApp ? 2 : 1), argv + argc);
    if (args.size() > 2 && args[0] == "after") {
        if (!waitForWord(args[1].c_str()))
            return 2;
        // Removes "after" and the FIFO, so "after /tmp/f lookup s a" goes on as "lookup s a". This
        // happens before the command is read, so the whole dispatch sees only the delayed command.
        args.erase(args.begin(), args.begin() + 2);
    }
    // A missing argument reads as an empty string, so the commands below need no count checks of
    // their own.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].c_str() : ""; };
    const std::string command = arg(0);
    GError* error = nullptr;

    if (command == "store" || command == "store-plain") {
        const bool plain = command == "store-plain";
        // The plain form has no service, so its secret is argument 2 instead of 3. The attribute
        // pairs after the error are variable arguments, and the closing null is what ends them.
        const gboolean stored =
            plain ? secret_password_store_sync(&kPlainSchema, SECRET_COLLECTION_DEFAULT, "probe", arg(2),
                                               nullptr, &error, "account", arg(1), nullptr)
                  : secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "probe", arg(3), nullptr,
                                               &error, "service", arg(1), "account", arg(2), nullptr);
        if (!stored)
            return failed("store", error);
        std::printf("stored\n");
        return 0;
    }
    if (command == "lookup")
        return printFound(secret_password_lookup_sync(&kSchema, nullptr, &error, "service", arg(1), "account",
                                                      arg(2), nullptr),
                          error);
    if (command == "lookup-any")
        return printFound(secret_password_lookup_sync(&kSchema, nullptr, &error, "account", arg(1), nullptr),
                          error);
    if (command == "lookup-plain")
        return printFound(
            secret_password_lookup_sync(&kPlainSchema, nullptr, &error, "account", arg(1), nullptr), error);
    if (command == "clear" || command == "clear-any") {
        const gboolean cleared =
            command == "clear"
                ? secret_password_clear_sync(&kSchema, nullptr, &error, "service", arg(1), "account", arg(2),
                                             nullptr)
                : secret_password_clear_sync(&kSchema, nullptr, &error, "account", arg(1), nullptr);
        // As with the service variant, false without an error only means nothing matched, so it
        // prints "cleared 0" and succeeds.
        if (error)
            return failed("clear", error);
        std::printf("cleared %d\n", cleared ? 1 : 0);
        return 0;
    }
    if (command == "search")
        return printSearch(arg(1));
    if (command.rfind("service-", 0) == 0)
        return serviceCommand(command, args);
    if (command == "notify")
        return notifyLibnotify(arg(1));
    if (command == "notify-proxy") {
        GDBusProxy* proxy = notificationProxy();
        if (!proxy)
            return 2;
        return printNotified(g_dbus_proxy_call_sync(proxy, "Notify", notifyArguments(arg(1)),
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error),
                             error);
    }
    if (command == "notify-repeat") {
        GDBusProxy* proxy = notificationProxy();
        if (!proxy)
            return 2;
        const int count = std::atoi(arg(2));
        // One proxy serves all rounds. The pause comes before each round but the first, so 3
        // notifications at 200 ms take two pauses, 400 ms. The first failure ends the command, so
        // no round starts with an error left over from an earlier one. A count that is not a
        // number reads as 0 and sends nothing.
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                g_usleep(static_cast<gulong>(std::atoi(arg(3))) * 1000);
            const std::string summary = arg(1) + std::to_string(i);
            if (printNotified(g_dbus_proxy_call_sync(proxy, "Notify", notifyArguments(summary.c_str()),
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error),
                              error) != 0)
                return 2;
        }
        return 0;
    }
    if (command == "notify-proxy-async")
        return notifyProxyAsync(arg(1));
    if (command == "notify-call-async")
        return notifyCallAsync(arg(1));
    if (command == "notify-gnotification")
        return notifyGNotification(arg(1));
    if (command == "fork-while-loading")
        return forkWhileLoading();
    // Placed after the secret and notification commands, which have returned by now, so their
    // output never contains this line. For the remaining ones it comes before any role is decided,
    // so a start that only hands over prints its secret as well.
    lookUpSecret();
    if (command == "bus")
        return fixedBusName(arg(1), arg(2));
    if (command == "hand")
        return handTo(arg(1), arg(2));
    // Argument 1 is the word "bus" from the command line, so the name and file are one place
    // further on than for "bus" itself.
    if (command == "to-child")
        return toChild(arg(2), arg(3));
    if (command == "prefix")
        return byPrefix(arg(1), arg(2));
    if (command == "app")
        return claimIdentity(arg(1), arg(2));
    if (command == "app-open")
        return openAsApplication(arg(1), arg(2));
    if (command == "children")
        return runChildren();
    if (command == "spawn") {
        // The child gets the same program name followed by what comes after argv[1], so "spawn
        // lookup s a" runs "lookup s a". The null entry ends the vector, as the spawn call
        // requires.
        std::vector<char*> childArgs{argv[0]};
        for (int i = 2; i < argc; ++i)
            childArgs.push_back(argv[i]);
        childArgs.push_back(nullptr);
        gint status = 0;
        // Null output pointers leave the child writing to this program's stdout and stderr, so its
        // lines appear directly. Stdin needs the flag, since GLib would otherwise give the child
        // an empty one.
        if (!g_spawn_sync(nullptr, childArgs.data(), nullptr, G_SPAWN_CHILD_INHERITS_STDIN, nullptr, nullptr,
                          nullptr, nullptr, &status, &error))
            return failed("spawn", error);
        // A non-zero exit and an end by signal both become 2; the child's own code is not passed
        // on.
        return g_spawn_check_wait_status(status, nullptr) ? 0 : 2;
    }
    if (command == "idle") {
        std::printf("idle\n");
        // No main loop runs during the wait, so nothing arriving for the program in that time is
        // dispatched by it.
        sleep(static_cast<unsigned>(std::atoi(arg(1))));
        return 0;
    }
    // This goes to stderr, apart from the facts on stdout that a test compares. An empty command
    // line ends up here as well, as does "after" without a command behind its FIFO.
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 64;
}

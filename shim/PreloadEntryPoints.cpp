// The library's exported entry points as the preloaded part defines them. Those whose
// work is all in the body go there in a copy and straight to the real function
// elsewhere. The socket and X event entry points, which every program of a copy calls,
// first look whether the call is one the body acts on, so that the body is loaded for
// an app's own socket or its first window, never for the display's socket or a reply.

#include "BareCalls.h"
#include "PreloadBody.h"
#include "SocketAddress.h"
#include "WindowEvents.h"

#include <dbus/dbus.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

using namespace ovl::shim;

extern "C" {

// Declared by hand because no GTK or libadwaita header is included, and OVL_BODY_ENTRY takes the
// type of each function from its declaration. The libraries return their own subclasses of
// GApplication; a pointer passes through unchanged either way.
GApplication* gtk_application_new(const gchar* application_id, GApplicationFlags flags);
GApplication* adw_application_new(const gchar* application_id, GApplicationFlags flags);

// Secret Service (libsecret): the Keychain of the Space.

__attribute__((visibility("default"))) void
secret_password_storev(const SecretSchema* schema, GHashTable* attributes, const gchar* collection,
                       const gchar* label, const gchar* password, GCancellable* cancellable,
                       GAsyncReadyCallback callback, gpointer user_data)
{
    // The macro turns the function's name into the string looked up in the body and in the real
    // library, so the name must be spelled exactly as exported. Each entry point gets its own
    // static entry, ready at compile time and therefore without a guard to take at run time.
    // Returning the call is valid here too, as both sides are void.
    OVL_BODY_ENTRY(secret_password_storev, kSecret, schema, attributes, collection, label, password,
                   cancellable, callback, user_data);
}
// These wrap the forms that take their attributes in one table. EntryPoint is specialised for a
// fixed parameter list, so a function with C variadic arguments could not be passed on this way.
__attribute__((visibility("default"))) void
secret_password_storev_binary(const SecretSchema* schema, GHashTable* attributes, const gchar* collection,
                              const gchar* label, SecretValue* value, GCancellable* cancellable,
                              GAsyncReadyCallback callback, gpointer user_data)
{
    // Differs from the text form in its fifth argument, a SecretValue, which can hold bytes that
    // are not text.
    OVL_BODY_ENTRY(secret_password_storev_binary, kSecret, schema, attributes, collection, label, value,
                   cancellable, callback, user_data);
}
__attribute__((visibility("default"))) void
secret_password_lookupv(const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                        GAsyncReadyCallback callback, gpointer user_data)
{
    // Lookups take the same route as stores. If one went to the body and the other straight to the
    // library, the two could disagree about which entry is meant.
    OVL_BODY_ENTRY(secret_password_lookupv, kSecret, schema, attributes, cancellable, callback, user_data);
}
__attribute__((visibility("default"))) void
secret_password_clearv(const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                       GAsyncReadyCallback callback, gpointer user_data)
{
    // Clearing deletes what the attributes match, so it has to pass the same place as the store
    // that created the entry.
    OVL_BODY_ENTRY(secret_password_clearv, kSecret, schema, attributes, cancellable, callback, user_data);
}
__attribute__((visibility("default"))) void
secret_password_searchv(const SecretSchema* schema, GHashTable* attributes, SecretSearchFlags flags,
                        GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    // The flags go on untouched; they decide, among other things, whether one match or all of them
    // are returned.
    OVL_BODY_ENTRY(secret_password_searchv, kSecret, schema, attributes, flags, cancellable, callback,
                   user_data);
}
__attribute__((visibility("default"))) GList* secret_password_search_finish(GAsyncResult* result,
                                                                            GError** error)
{
    // The finish goes to the body as well as the start, so that the body can work on the results
    // before the app sees them.
    OVL_BODY_ENTRY(secret_password_search_finish, kSecret, result, error);
}
__attribute__((visibility("default"))) GHashTable* secret_retrievable_get_attributes(SecretRetrievable* self)
{
    // Attributes read back from a found entry take the route of those it was stored with, which
    // lets the body treat both directions alike.
    OVL_BODY_ENTRY(secret_retrievable_get_attributes, kSecret, self);
}
// The same reading for a SecretItem, which has a getter of its own beside the one of the
// SecretRetrievable interface.
__attribute__((visibility("default"))) GHashTable* secret_item_get_attributes(SecretItem* self)
{
    OVL_BODY_ENTRY(secret_item_get_attributes, kSecret, self);
}
// From here on come the calls of libsecret's lower layer, which name a service or an item. An app
// may use them without the password functions above, so they need entries of their own.
__attribute__((visibility("default"))) void
secret_service_store(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                     const gchar* collection, const gchar* label, SecretValue* value,
                     GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    OVL_BODY_ENTRY(secret_service_store, kSecret, service, schema, attributes, collection, label, value,
                   cancellable, callback, user_data);
}
__attribute__((visibility("default"))) void
secret_item_create(SecretCollection* collection, const SecretSchema* schema, GHashTable* attributes,
                   const gchar* label, SecretValue* value, SecretItemCreateFlags flags,
                   GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    // Creates an item straight in a given collection, a way to store a secret that involves no
    // call to secret_service_store by the app.
    OVL_BODY_ENTRY(secret_item_create, kSecret, collection, schema, attributes, label, value, flags,
                   cancellable, callback, user_data);
}
// Changing the attributes of an existing item is a write like a store: it decides which later
// searches find the item.
__attribute__((visibility("default"))) void
secret_item_set_attributes(SecretItem* self, const SecretSchema* schema, GHashTable* attributes,
                           GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    OVL_BODY_ENTRY(secret_item_set_attributes, kSecret, self, schema, attributes, cancellable, callback,
                   user_data);
}
__attribute__((visibility("default"))) gboolean
secret_item_set_attributes_sync(SecretItem* self, const SecretSchema* schema, GHashTable* attributes,
                                GCancellable* cancellable, GError** error)
{
    // The blocking form answers with a gboolean. If no function is found, call() returns a zero
    // value, which reads as FALSE.
    OVL_BODY_ENTRY(secret_item_set_attributes_sync, kSecret, self, schema, attributes, cancellable, error);
}
__attribute__((visibility("default"))) void
secret_service_lookup(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    // The service comes first and is handed on as given; the rest matches secret_password_lookupv.
    OVL_BODY_ENTRY(secret_service_lookup, kSecret, service, schema, attributes, cancellable, callback,
                   user_data);
}
__attribute__((visibility("default"))) SecretValue*
secret_service_lookup_finish(SecretService* service, GAsyncResult* result, GError** error)
{
    // Pairs with secret_service_lookup above, so both halves of the lookup are resolved in the
    // same way.
    OVL_BODY_ENTRY(secret_service_lookup_finish, kSecret, service, result, error);
}
__attribute__((visibility("default"))) void
secret_service_clear(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                     GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    // Like secret_password_clearv, a removal by attributes, here through a service the app names.
    OVL_BODY_ENTRY(secret_service_clear, kSecret, service, schema, attributes, cancellable, callback,
                   user_data);
}
__attribute__((visibility("default"))) void
secret_service_search(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                      SecretSearchFlags flags, GCancellable* cancellable, GAsyncReadyCallback callback,
                      gpointer user_data)
{
    // Starts a search whose results arrive through secret_service_search_finish, the next entry.
    OVL_BODY_ENTRY(secret_service_search, kSecret, service, schema, attributes, flags, cancellable, callback,
                   user_data);
}
__attribute__((visibility("default"))) GList*
secret_service_search_finish(SecretService* service, GAsyncResult* result, GError** error)
{
    // Hands over the list of items; their attributes are then read through
    // secret_item_get_attributes, which is wrapped too.
    OVL_BODY_ENTRY(secret_service_search_finish, kSecret, service, result, error);
}
// Starts and finishes in one call, so the list comes back here and no finish function follows.
__attribute__((visibility("default"))) GList*
secret_service_search_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                           SecretSearchFlags flags, GCancellable* cancellable, GError** error)
{
    OVL_BODY_ENTRY(secret_service_search_sync, kSecret, service, schema, attributes, flags, cancellable,
                   error);
}
// Notifications through GDBus and GNotification (libgio), labelled and muted with the Space.

__attribute__((visibility("default"))) GVariant*
g_dbus_proxy_call_sync(GDBusProxy* proxy, const gchar* method_name, GVariant* parameters,
                       GDBusCallFlags flags, gint timeout_msec, GCancellable* cancellable, GError** error)
{
    // The proxy already holds the interface name, so the call brings just the method. Recognising
    // a notification takes both names, as notificationPostOf() shows.
    OVL_BODY_ENTRY(g_dbus_proxy_call_sync, kGio, proxy, method_name, parameters, flags, timeout_msec,
                   cancellable, error);
}
// The result of this form is collected later, through g_dbus_proxy_call_finish.
__attribute__((visibility("default"))) void g_dbus_proxy_call(GDBusProxy* proxy, const gchar* method_name,
                                                              GVariant* parameters, GDBusCallFlags flags,
                                                              gint timeout_msec, GCancellable* cancellable,
                                                              GAsyncReadyCallback callback,
                                                              gpointer user_data)
{
    OVL_BODY_ENTRY(g_dbus_proxy_call, kGio, proxy, method_name, parameters, flags, timeout_msec, cancellable,
                   callback, user_data);
}
__attribute__((visibility("default"))) GVariant* g_dbus_proxy_call_finish(GDBusProxy* proxy,
                                                                          GAsyncResult* res, GError** error)
{
    // Wrapped so that a call that began in the body can also get its answer there: an app whose
    // post was dropped still waits for a reply.
    OVL_BODY_ENTRY(g_dbus_proxy_call_finish, kGio, proxy, res, error);
}
__attribute__((visibility("default"))) GVariant*
g_dbus_connection_call_sync(GDBusConnection* connection, const gchar* bus_name, const gchar* object_path,
                            const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                            const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec,
                            GCancellable* cancellable, GError** error)
{
    // On a bare connection the app passes interface and method itself. The eleven arguments must
    // keep the order of the declaration, since several neighbours share a type and a swap would
    // compile.
    OVL_BODY_ENTRY(g_dbus_connection_call_sync, kGio, connection, bus_name, object_path, interface_name,
                   method_name, parameters, reply_type, flags, timeout_msec, cancellable, error);
}
__attribute__((visibility("default"))) void
g_dbus_connection_call(GDBusConnection* connection, const gchar* bus_name, const gchar* object_path,
                       const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                       const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec,
                       GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    // The same call without blocking; the callback and its data take the place of the error
    // pointer.
    OVL_BODY_ENTRY(g_dbus_connection_call, kGio, connection, bus_name, object_path, interface_name,
                   method_name, parameters, reply_type, flags, timeout_msec, cancellable, callback,
                   user_data);
}
__attribute__((visibility("default"))) GVariant*
g_dbus_connection_call_finish(GDBusConnection* connection, GAsyncResult* res, GError** error)
{
    // The counterpart of g_dbus_proxy_call_finish for calls made on a connection.
    OVL_BODY_ENTRY(g_dbus_connection_call_finish, kGio, connection, res, error);
}
// Here the app hands over a GNotification and leaves the D-Bus call to libgio, so there is no
// interface or method name to recognise and the function itself has to be wrapped.
__attribute__((visibility("default"))) void
g_application_send_notification(GApplication* application, const gchar* id, GNotification* notification)
{
    OVL_BODY_ENTRY(g_application_send_notification, kGio, application, id, notification);
}
// Single-instance bus names (libgio).

__attribute__((visibility("default"))) guint
g_bus_own_name(GBusType bus_type, const gchar* name, GBusNameOwnerFlags flags,
               GBusAcquiredCallback bus_acquired, GBusNameAcquiredCallback name_acquired,
               GBusNameLostCallback name_lost, gpointer user_data, GDestroyNotify user_data_free_func)
{
    // The result is an id that the app later gives back to release the name. GLib does not use 0
    // as such an id, so the zero returned when no function is found cannot be mistaken for one.
    OVL_BODY_ENTRY(g_bus_own_name, kGio, bus_type, name, flags, bus_acquired, name_acquired, name_lost,
                   user_data, user_data_free_func);
}
__attribute__((visibility("default"))) guint
g_bus_own_name_on_connection(GDBusConnection* connection, const gchar* name, GBusNameOwnerFlags flags,
                             GBusNameAcquiredCallback name_acquired, GBusNameLostCallback name_lost,
                             gpointer user_data, GDestroyNotify user_data_free_func)
{
    // Asks for a name on a connection that is already open, so there is no callback for acquiring
    // the bus.
    OVL_BODY_ENTRY(g_bus_own_name_on_connection, kGio, connection, name, flags, name_acquired, name_lost,
                   user_data, user_data_free_func);
}
__attribute__((visibility("default"))) guint
g_bus_own_name_with_closures(GBusType bus_type, const gchar* name, GBusNameOwnerFlags flags,
                             GClosure* bus_acquired_closure, GClosure* name_acquired_closure,
                             GClosure* name_lost_closure)
{
    // The closure forms serve language bindings. They are exported functions of their own, so an
    // app written in such a language would pass by the two entries above.
    OVL_BODY_ENTRY(g_bus_own_name_with_closures, kGio, bus_type, name, flags, bus_acquired_closure,
                   name_acquired_closure, name_lost_closure);
}
// The last of the four ways to own a name: by bus type or on a connection, each with callbacks or
// with closures.
__attribute__((visibility("default"))) guint
g_bus_own_name_on_connection_with_closures(GDBusConnection* connection, const gchar* name,
                                           GBusNameOwnerFlags flags, GClosure* name_acquired_closure,
                                           GClosure* name_lost_closure)
{
    OVL_BODY_ENTRY(g_bus_own_name_on_connection_with_closures, kGio, connection, name, flags,
                   name_acquired_closure, name_lost_closure);
}
__attribute__((visibility("default"))) void
g_dbus_proxy_new(GDBusConnection* connection, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                 const gchar* name, const gchar* object_path, const gchar* interface_name,
                 GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    // An app can reach its first instance through a proxy for its own bus name, so the name given
    // here passes through the body just as an owned one does.
    OVL_BODY_ENTRY(g_dbus_proxy_new, kGio, connection, flags, info, name, object_path, interface_name,
                   cancellable, callback, user_data);
}
__attribute__((visibility("default"))) GDBusProxy*
g_dbus_proxy_new_sync(GDBusConnection* connection, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                      const gchar* name, const gchar* object_path, const gchar* interface_name,
                      GCancellable* cancellable, GError** error)
{
    OVL_BODY_ENTRY(g_dbus_proxy_new_sync, kGio, connection, flags, info, name, object_path, interface_name,
                   cancellable, error);
}
// Takes a bus type in place of a connection; libgio opens the connection itself.
__attribute__((visibility("default"))) void
g_dbus_proxy_new_for_bus(GBusType bus_type, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                         const gchar* name, const gchar* object_path, const gchar* interface_name,
                         GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    OVL_BODY_ENTRY(g_dbus_proxy_new_for_bus, kGio, bus_type, flags, info, name, object_path, interface_name,
                   cancellable, callback, user_data);
}
__attribute__((visibility("default"))) GDBusProxy*
g_dbus_proxy_new_for_bus_sync(GBusType bus_type, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                              const gchar* name, const gchar* object_path, const gchar* interface_name,
                              GCancellable* cancellable, GError** error)
{
    OVL_BODY_ENTRY(g_dbus_proxy_new_for_bus_sync, kGio, bus_type, flags, info, name, object_path,
                   interface_name, cancellable, error);
}
// Notifications through libdbus.

__attribute__((visibility("default"))) dbus_bool_t
dbus_connection_send(DBusConnection* connection, DBusMessage* message, dbus_uint32_t* client_serial)
{
    // A libdbus message carries its interface and member inside, so the arguments hold no names
    // for this part to look at.
    OVL_BODY_ENTRY(dbus_connection_send, kDBus, connection, message, client_serial);
}
__attribute__((visibility("default"))) DBusMessage*
dbus_connection_send_with_reply_and_block(DBusConnection* connection, DBusMessage* message,
                                          int timeout_milliseconds, DBusError* error)
{
    // Returns the reply directly, which means that a post that is not sent needs a reply made up
    // at this very point.
    OVL_BODY_ENTRY(dbus_connection_send_with_reply_and_block, kDBus, connection, message,
                   timeout_milliseconds, error);
}
__attribute__((visibility("default"))) dbus_bool_t
dbus_connection_send_with_reply(DBusConnection* connection, DBusMessage* message,
                                DBusPendingCall** pending_return, int timeout_milliseconds)
{
    // The reply comes later through the pending call written to pending_return, and the app takes
    // it with dbus_pending_call_steal_reply.
    OVL_BODY_ENTRY(dbus_connection_send_with_reply, kDBus, connection, message, pending_return,
                   timeout_milliseconds);
}
__attribute__((visibility("default"))) DBusMessage* dbus_pending_call_steal_reply(DBusPendingCall* pending)
{
    // Completes the pair with dbus_connection_send_with_reply, at the point where the app takes
    // the reply.
    OVL_BODY_ENTRY(dbus_pending_call_steal_reply, kDBus, pending);
}
// The single-instance identity.

__attribute__((visibility("default"))) GApplication* g_application_new(const gchar* application_id,
                                                                       GApplicationFlags flags)
{
    // The application id becomes the bus name by which a second start finds the first, so a copy
    // that kept the app's id would meet the original there.
    OVL_BODY_ENTRY(g_application_new, kGio, application_id, flags);
}
__attribute__((visibility("default"))) GApplication* gtk_application_new(const gchar* application_id,
                                                                         GApplicationFlags flags)
{
    // GTK's constructor is a separate exported function in another library, hence its own entry
    // and library name.
    OVL_BODY_ENTRY(gtk_application_new, kGtk3, application_id, flags);
}
__attribute__((visibility("default"))) GApplication* adw_application_new(const gchar* application_id,
                                                                         GApplicationFlags flags)
{
    OVL_BODY_ENTRY(adw_application_new, kAdwaita, application_id, flags);
}
__attribute__((visibility("default"))) void g_application_set_application_id(GApplication* application,
                                                                             const gchar* application_id)
{
    // An id can also be set after construction, which would undo whatever the constructors'
    // entries had arranged.
    OVL_BODY_ENTRY(g_application_set_application_id, kGio, application, application_id);
}
__attribute__((visibility("default"))) gboolean
g_application_register(GApplication* application, GCancellable* cancellable, GError** error)
{
    // Registration is where the id is put to use on the bus. An application made with g_object_new
    // calls none of the constructors above but can still arrive here.
    OVL_BODY_ENTRY(g_application_register, kGio, application, cancellable, error);
}
__attribute__((visibility("default"))) int g_application_run(GApplication* application, int argc, char** argv)
{
    // Running an application registers it from inside libgio, so an app that does not call
    // g_application_register itself is met at this point.
    OVL_BODY_ENTRY(g_application_run, kGio, application, argc, argv);
}
} // extern "C"

namespace {

// Names with the version number, as the run-time loader knows the libraries; the plain .so names
// belong to development files.
constexpr const char* kLibc = "libc.so.6";
constexpr const char* kXcb = "libxcb.so.1";

// The real function behind an entry point, found once. Like EntryPoint, it holds only
// the function: the names come with the call.
template <typename Function> class Real {
public:
    // Two threads may look the function up at the same time; both find the same address, so the
    // second store changes nothing. Unlike EntryPoint, the answer can be kept at once, because it
    // does not depend on whether the part has started.
    Function get(const char* name, const char* soname)
    {
        void* pointer = m_pointer.load(std::memory_order_acquire);
        // A failed lookup is stored as null, which reads as not found yet, so the next call tries
        // again.
        if (!pointer) {
            pointer = resolveRealFunction(name, soname);
            m_pointer.store(pointer, std::memory_order_release);
        }
        return reinterpret_cast<Function>(pointer);
    }

private:
    std::atomic<void*> m_pointer{nullptr};
};

// Each of these is complete before any constructor runs. Constructors of other libraries may call
// the functions below before this part's own has had its turn.
constinit Real<decltype(&::bind)> real_bind;
constinit Real<decltype(&::connect)> real_connect;
// Spelled out: the declaration carries an attribute a template argument cannot.
constinit Real<int (*)(const char*)> real_unlink;
// The event functions have no counterpart among the body's entries: events are read by the real
// function in each case, and the body is only asked about them afterwards.
constinit Real<decltype(&::xcb_wait_for_event)> real_xcb_wait_for_event;
constinit Real<decltype(&::xcb_poll_for_event)> real_xcb_poll_for_event;
constinit Real<decltype(&::xcb_poll_for_queued_event)> real_xcb_poll_for_queued_event;

// Used just for the calls that the tests below pick out; the others go through the Real objects
// and leave the body unloaded.
constinit preload::EntryPoint<decltype(&::bind)> body_bind;
constinit preload::EntryPoint<decltype(&::connect)> body_connect;
constinit preload::EntryPoint<int (*)(const char*)> body_unlink;

// The app binds its own sockets in the Space, and removes them there; what the app
// starts connects to them there.
bool bindsInSpace(const sockaddr* address, socklen_t length)
{
    // The process is judged first, so that outside a copy's app the address is not examined. An
    // empty result means the address is not one to be moved.
    return preload::isApp() && preload::movesSockets() && !sockets::appSocketAddress(address, length).empty();
}

bool connectsInSpace(const sockaddr* address, socklen_t length)
{
    // Asks inCopy() rather than isApp(): a helper connects to the app's moved socket, while a
    // socket it binds itself stays where it asked.
    return preload::inCopy() && preload::movesSockets() &&
           !sockets::appSocketAddress(address, length).empty();
}

bool unlinksInSpace(const char* path)
{
    // A null path is left to the real unlink, which reports the error to the caller.
    if (!path || !preload::isApp() || !preload::movesSockets())
        return false;
    // unlink brings a path and no address. The path is therefore put into the address that binding
    // it would have used, so that one function decides for both and a socket is removed where it
    // was made.
    sockaddr_un probe{};
    const std::size_t size = bare::length(path);
    // The field must also hold the closing zero: with the 108 bytes it has on Linux, 107
    // characters pass and 108 go to the real unlink.
    if (size >= sizeof probe.sun_path)
        return false;
    probe.sun_family = AF_UNIX;
    bare::copy(probe.sun_path, path, size);
    // Counts the bytes before the path, the path and its closing zero, which the zeroed probe
    // supplies: 2 + 10 + 1 = 13 for a path of ten characters.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + size + 1);
    return !sockets::appSocketAddress(reinterpret_cast<const sockaddr*>(&probe), length).empty();
}

template <typename Function> int realCall(Real<Function>& real, const char* name, auto... arguments)
{
    // The library is fixed to libc, so this helper suits the socket and file calls and not the xcb
    // ones.
    if (const auto function = real.get(name, kLibc))
        return function(arguments...);
    // Without a real function the caller gets the usual sign of a failed libc call, -1 with errno
    // set.
    errno = ENOSYS;
    return -1;
}

// The app's next event that it may see. The body sees each event once it is loaded; it
// is loaded for the first event that shows a window, where the app's watch starts.
template <typename Next> xcb_generic_event_t* nextKept(Next next)
{
    // Goes round again after each event that is kept from the app, so the caller gets a permitted
    // event or null and does not notice the gap.
    for (;;) {
        xcb_generic_event_t* event = next();
        // Null means that nothing is queued or that the connection has failed, and ends the loop.
        // In a helper or outside a copy, events pass without being looked at.
        if (!event || !preload::isApp())
            return event;
        // This only asks for a filter that is already there; asking through eventFilter() would
        // load the body for the first event of whatever kind.
        BodyKeepsEvent keeps = preload::loadedEventFilter();
        if (!keeps && showsAWindow(event))
            keeps = preload::eventFilter();
        // With no filter the event is passed on. Otherwise a true answer lets the app have it.
        if (!keeps || !keeps(event))
            return event;
        // xcb leaves each event to its caller to free, and the app will not see this one.
        std::free(event);
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int bind(int socket, const sockaddr* address, socklen_t length)
{
    // The first branch may load the body; the second does not touch it, which keeps other sockets
    // cheap.
    if (bindsInSpace(address, length))
        return body_bind.call("bind", kLibc, socket, address, length);
    return realCall(real_bind, "bind", socket, address, length);
}

__attribute__((visibility("default"))) int connect(int socket, const sockaddr* address, socklen_t length)
{
    // In a helper whose body cannot be loaded, EntryPoint falls back to the real connect and the
    // address stays as given.
    if (connectsInSpace(address, length))
        return body_connect.call("connect", kLibc, socket, address, length);
    return realCall(real_connect, "connect", socket, address, length);
}

__attribute__((visibility("default"))) int unlink(const char* path)
{
    // Ordinary files take the real route, as do sockets that appSocketAddress() does not claim.
    if (unlinksInSpace(path))
        return body_unlink.call("unlink", kLibc, path);
    return realCall(real_unlink, "unlink", path);
}

__attribute__((visibility("default"))) xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* c)
{
    const auto real = real_xcb_wait_for_event.get("xcb_wait_for_event", kXcb);
    // An event that is kept back makes the lambda wait again, so the call goes on blocking until
    // there is one the app may see. A missing real function gives null, which xcb's callers know
    // as a failed connection.
    return real ? nextKept([&] { return real(c); }) : nullptr;
}

__attribute__((visibility("default"))) xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* c)
{
    const auto real = real_xcb_poll_for_event.get("xcb_poll_for_event", kXcb);
    // Polling does not block: if the events kept back were the last ones, the next read gives null
    // and the app sees an empty queue.
    return real ? nextKept([&] { return real(c); }) : nullptr;
}

__attribute__((visibility("default"))) xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* c)
{
    // Reads just what xcb has queued already. It needs the same filter, or an app could pick up
    // here an event that the other two would hold back.
    const auto real = real_xcb_poll_for_queued_event.get("xcb_poll_for_queued_event", kXcb);
    return real ? nextKept([&] { return real(c); }) : nullptr;
}

} // extern "C"

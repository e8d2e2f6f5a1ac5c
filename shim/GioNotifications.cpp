// Notification muting for GLib programs: libnotify and any other GDBusProxy user,
// direct GDBus calls, and GNotification. A dropped notification looks delivered to the
// app: the call succeeds with the answer a server gives, id 0 for Notify.

#include "GLibCalls.h"
#include "NotificationPost.h"

using namespace ovl::shim;
using namespace ovl::shim::glib;

namespace {

OVL_REAL_FUNCTION(g_dbus_proxy_call_sync, kGio);
OVL_REAL_FUNCTION(g_dbus_proxy_call, kGio);
OVL_REAL_FUNCTION(g_dbus_proxy_call_finish, kGio);
OVL_REAL_FUNCTION(g_dbus_proxy_get_interface_name, kGio);
OVL_REAL_FUNCTION(g_dbus_connection_call_sync, kGio);
OVL_REAL_FUNCTION(g_dbus_connection_call, kGio);
OVL_REAL_FUNCTION(g_dbus_connection_call_finish, kGio);
OVL_REAL_FUNCTION(g_application_send_notification, kGio);

// The answer of a server that accepted the notification; owned by the caller.
GVariant* acceptedReply(NotificationPost post)
{
    GVariant* reply = post == NotificationPost::Freedesktop ? real_g_variant_new.get()("(u)", 0u)
                                                            : real_g_variant_new.get()("()");
    return real_g_variant_ref_sink.get()(reply);
}

bool dropsProxyCall(GDBusProxy* proxy, const gchar* method)
{
    const auto interfaceName = real_g_dbus_proxy_get_interface_name.get();
    return interfaceName && available() && dropsNotification(interfaceName(proxy), method);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) GVariant*
g_dbus_proxy_call_sync(GDBusProxy* proxy, const gchar* method_name, GVariant* parameters,
                       GDBusCallFlags flags, gint timeout_msec, GCancellable* cancellable, GError** error)
{
    const auto real = real_g_dbus_proxy_call_sync.get();
    if (!real)
        return nullptr;
    try {
        if (dropsProxyCall(proxy, method_name)) {
            consumeArgument(parameters);
            return acceptedReply(
                notificationPostOf(real_g_dbus_proxy_get_interface_name.get()(proxy), method_name));
        }
    } catch (...) {
    }
    return real(proxy, method_name, parameters, flags, timeout_msec, cancellable, error);
}

__attribute__((visibility("default"))) void g_dbus_proxy_call(GDBusProxy* proxy, const gchar* method_name,
                                                              GVariant* parameters, GDBusCallFlags flags,
                                                              gint timeout_msec, GCancellable* cancellable,
                                                              GAsyncReadyCallback callback,
                                                              gpointer user_data)
{
    const auto real = real_g_dbus_proxy_call.get();
    if (!real)
        return;
    try {
        if (dropsProxyCall(proxy, method_name)) {
            consumeArgument(parameters);
            answerAtOnce(proxy, cancellable, callback, user_data,
                         acceptedReply(notificationPostOf(real_g_dbus_proxy_get_interface_name.get()(proxy),
                                                          method_name)));
            return;
        }
    } catch (...) {
    }
    real(proxy, method_name, parameters, flags, timeout_msec, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) GVariant* g_dbus_proxy_call_finish(GDBusProxy* proxy,
                                                                          GAsyncResult* res, GError** error)
{
    GVariant* reply = nullptr;
    if (finishAnswered(proxy, res, error, &reply))
        return reply;
    const auto real = real_g_dbus_proxy_call_finish.get();
    return real ? real(proxy, res, error) : nullptr;
}

__attribute__((visibility("default"))) GVariant*
g_dbus_connection_call_sync(GDBusConnection* connection, const gchar* bus_name, const gchar* object_path,
                            const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                            const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec,
                            GCancellable* cancellable, GError** error)
{
    const auto real = real_g_dbus_connection_call_sync.get();
    if (!real)
        return nullptr;
    try {
        if (available() && dropsNotification(interface_name, method_name)) {
            consumeArgument(parameters);
            return acceptedReply(notificationPostOf(interface_name, method_name));
        }
    } catch (...) {
    }
    return real(connection, bus_name, object_path, interface_name, method_name, parameters, reply_type, flags,
                timeout_msec, cancellable, error);
}

__attribute__((visibility("default"))) void
g_dbus_connection_call(GDBusConnection* connection, const gchar* bus_name, const gchar* object_path,
                       const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                       const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec,
                       GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_g_dbus_connection_call.get();
    if (!real)
        return;
    try {
        if (available() && dropsNotification(interface_name, method_name)) {
            consumeArgument(parameters);
            answerAtOnce(connection, cancellable, callback, user_data,
                         acceptedReply(notificationPostOf(interface_name, method_name)));
            return;
        }
    } catch (...) {
    }
    real(connection, bus_name, object_path, interface_name, method_name, parameters, reply_type, flags,
         timeout_msec, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) GVariant*
g_dbus_connection_call_finish(GDBusConnection* connection, GAsyncResult* res, GError** error)
{
    GVariant* reply = nullptr;
    if (finishAnswered(connection, res, error, &reply))
        return reply;
    const auto real = real_g_dbus_connection_call_finish.get();
    return real ? real(connection, res, error) : nullptr;
}

// GLib sends GNotification through its own internal calls, so it is caught here.
__attribute__((visibility("default"))) void
g_application_send_notification(GApplication* application, const gchar* id, GNotification* notification)
{
    const auto real = real_g_application_send_notification.get();
    if (!real)
        return;
    try {
        if (dropsNotification("org.freedesktop.Notifications", "Notify"))
            return;
    } catch (...) {
    }
    real(application, id, notification);
}

} // extern "C"

// Notification muting for GLib programs: libnotify and any other GDBusProxy user,
// direct GDBus calls, and GNotification. A dropped notification looks delivered to the
// app: the call succeeds with the answer a server gives, id 0 for Notify. A freedesktop
// notification that goes out carries the Space in its app name (see NotificationPost.h).

#include "GLibCalls.h"
#include "NotificationPost.h"
#include "RealGio.h"
#include "RealGLib.h"
#include "ShimState.h"

#include <string>
#include <string_view>
#include <vector>

using namespace ovl::shim;
using namespace ovl::shim::glib;

namespace ovl::shim {
// The copy's single-instance bus names on calls (GioBusNames.cpp).
const gchar* gioBusNameForCopy(const gchar* busName, std::string& storage, GDBusConnection* connection);
// Returns either `parameters` itself or a replacement; when it replaces them, it has already
// released the app's value, so callers use only what comes back.
GVariant* gioBusParametersForCopy(GDBusConnection* connection, const gchar* busName, const gchar* method,
                                  GVariant* parameters);
bool gioListsBusNames(const gchar* busName, const gchar* method);
GVariant* gioNamesForCopy(GDBusConnection* connection, GVariant* reply);
// Swaps `callback` and `userData` in place, so it has to run before they are handed to the real
// call.
void gioMarkListing(const gchar* busName, const gchar* method, GAsyncReadyCallback& callback,
                    gpointer& userData);
GVariant* gioFinishListing(GDBusConnection* connection, GAsyncResult* result, GVariant* reply);
} // namespace ovl::shim

namespace {

// The answer of a server that accepted the notification; owned by the caller.
GVariant* acceptedReply(NotificationPost post)
{
    // Only the freedesktop form returns an id; any other post is answered with an empty tuple.
    GVariant* reply = post == NotificationPost::Freedesktop ? real_g_variant_new.get()("(u)", 0u)
                                                            : real_g_variant_new.get()("()");
    // g_variant_new gives a floating value. Sinking it makes a full reference, which is what an
    // app expects to unref after a real call.
    return real_g_variant_ref_sink.get()(reply);
}

// Tested before any argument is taken apart, so that labelled and hintsNaming can call these
// functions without checking each one.
bool canRelabel()
{
    return real_g_variant_is_of_type && real_g_variant_n_children && real_g_variant_get_child_value &&
           real_g_variant_get_string && real_g_variant_new_string && real_g_variant_new_variant &&
           real_g_variant_new_dict_entry && real_g_variant_new_array && real_g_variant_new_tuple &&
           real_g_variant_unref;
}

const GVariantType* typeOf(const char* text)
{
    // A variant type is its type string (G_VARIANT_TYPE would call into GLib to check it).
    return reinterpret_cast<const GVariantType*>(text);
}

// The hints with the copy's desktop entry in place of any the app gave; owned.
GVariant* hintsNaming(GVariant* hints, const std::string& desktopEntry)
{
    // Each kept entry is a reference owned by this function until the new array has taken its own.
    const gsize count = real_g_variant_n_children.get()(hints);
    std::vector<GVariant*> entries;
    for (gsize i = 0; i < count; ++i) {
        GVariant* entry = real_g_variant_get_child_value.get()(hints, i);
        GVariant* key = real_g_variant_get_child_value.get()(entry, 0);
        // The comparison reads text inside `key`, so the key is released only afterwards. Every
        // matching entry is left out, so the result has exactly one desktop entry even if the app
        // gave several.
        const bool replaced =
            std::string_view(real_g_variant_get_string.get()(key, nullptr)) == kDesktopEntryHint;
        real_g_variant_unref.get()(key);
        if (replaced)
            real_g_variant_unref.get()(entry);
        else
            entries.push_back(entry);
    }
    // Marks where the owned entries end. The entry added next is floating and is taken over by the
    // array, so it must not be released below. With three hints, one of them a desktop entry, two
    // are kept and `owned` is 2: the array gets three entries and the loop releases indices 0 and
    // 1.
    const std::size_t owned = entries.size();
    entries.push_back(real_g_variant_new_dict_entry.get()(
        real_g_variant_new_string.get()(kDesktopEntryHint),
        real_g_variant_new_variant.get()(real_g_variant_new_string.get()(desktopEntry.c_str()))));
    // The type given is that of one entry, not of the array. The result is sunk so that the caller
    // can store and release it like any other child.
    GVariant* result = real_g_variant_ref_sink.get()(
        real_g_variant_new_array.get()(typeOf("{sv}"), entries.data(), entries.size()));
    for (std::size_t i = 0; i < owned; ++i)
        real_g_variant_unref.get()(entries[i]);
    return result;
}

// The arguments of a freedesktop Notify call carrying the copy's label, as a new
// floating value; nothing when they go out as the app made them.
GVariant* labelled(const gchar* interfaceName, const gchar* method, GVariant* parameters)
{
    // The exact type check is what makes the fixed indices below valid: child 0 is the app name
    // string and child 6 the hints dictionary. A null body or any other signature is left alone.
    if (!parameters || !canRelabel() || !real_g_variant_new_string ||
        !real_g_variant_is_of_type.get()(parameters, typeOf("(susssasa{sv}i)")))
        return nullptr;
    constexpr gsize kCount = 8;
    GVariant* children[kCount];
    // Each child comes back as an owned reference, and the loop at the end releases every slot
    // once. Whatever is put in a slot must therefore be owned too.
    for (gsize i = 0; i < kCount; ++i)
        children[i] = real_g_variant_get_child_value.get()(parameters, i);
    // The app's own name is passed in because the label is made from it; no label means the call
    // goes out unchanged.
    const auto label =
        notificationLabel(interfaceName, method, real_g_variant_get_string.get()(children[0], nullptr));
    GVariant* result = nullptr;
    if (label) {
        real_g_variant_unref.get()(children[0]);
        // Sunk, not left floating: the tuple would otherwise take over the only reference and the
        // closing loop would release it a second time.
        children[0] = real_g_variant_ref_sink.get()(real_g_variant_new_string.get()(label->appName.c_str()));
        if (label->desktopEntry) {
            // The old hints are read while building the new ones, so they are released only after
            // this call. Without a desktop entry in the label, the app's hints stay as they are.
            GVariant* hints = hintsNaming(children[6], *label->desktopEntry);
            real_g_variant_unref.get()(children[6]);
            children[6] = hints;
        }
        // The tuple takes its own references to the children and is itself left floating, so that
        // the call or message it is given to takes it over.
        result = real_g_variant_new_tuple.get()(children, kCount);
    }
    for (GVariant* child : children)
        real_g_variant_unref.get()(child);
    return result;
}

// The arguments to send in place of `parameters`: labelled ones (and the app's given
// up as the real call would), or the app's own.
GVariant* parametersToSend(const gchar* interfaceName, const gchar* method, GVariant* parameters)
{
    // An exception must not reach the C caller; if labelling throws, the app's arguments have not
    // been released yet and go out as they are.
    try {
        if (GVariant* relabelled = labelled(interfaceName, method, parameters)) {
            // Released only once the replacement exists, since labelled reads from these
            // arguments. The app gave them up to the call, and the real function will now see only
            // the new value.
            consumeArgument(parameters);
            return relabelled;
        }
    } catch (...) {
    }
    return parameters;
}

// Key of the mark left on a connection that already has the filter.
constexpr const char* kLabellingFilter = "ovl-notification-label";

// GLib's own GNotification calls go out through the application's connection where
// no entry point of the library sees them; a filter on that connection gives their
// freedesktop Notify messages the copy's label on the way out. Called by GDBus on its
// worker thread: nothing may leave it.
GDBusMessage* labelOutgoingNotify(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer)
{
    // A filter owns the message it is given and must hand back one reference: either this message
    // or a replacement.
    try {
        // Replies, signals and everything received pass through untouched; only outgoing method
        // calls can be a Notify.
        if (incoming ||
            real_g_dbus_message_get_message_type.get()(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        const gchar* interfaceName = real_g_dbus_message_get_interface.get()(message);
        const gchar* member = real_g_dbus_message_get_member.get()(message);
        // The body still belongs to the message. labelled only reads it, so it must not be given
        // to consumeArgument here.
        GVariant* relabelled = labelled(interfaceName, member, real_g_dbus_message_get_body.get()(message));
        if (!relabelled)
            return message;
        // An outgoing message is already locked against changes when filters see it, so the new
        // body goes on a copy.
        GDBusMessage* copy = real_g_dbus_message_copy.get()(message, nullptr);
        if (!copy) {
            // Nothing has taken the floating arguments yet, so they are released here and the
            // original message goes out unlabelled.
            consumeArgument(relabelled);
            return message;
        }
        // The copy takes over the floating arguments, so they need no release here.
        real_g_dbus_message_set_body.get()(copy, relabelled);
        // The copy is returned in place of the original, so the filter's reference to the original
        // has to be dropped.
        real_g_object_unref.get()(message);
        return copy;
    } catch (...) {
    }
    return message;
}

// Puts the labelling filter on the application's connection, once.
void labelGNotifications(GApplication* application)
{
    // The filter calls these functions without testing them, so all must be found before it is
    // installed. A function added to the filter needs a test here as well.
    if ((!gActive && !gHelper) || !real_g_application_get_dbus_connection ||
        !real_g_dbus_connection_add_filter || !real_g_dbus_message_get_message_type ||
        !real_g_dbus_message_get_interface || !real_g_dbus_message_get_member ||
        !real_g_dbus_message_get_body || !real_g_dbus_message_set_body || !real_g_dbus_message_copy ||
        !real_g_object_get_data || !real_g_object_set_data || !available() || !canRelabel())
        return;
    // The connection is borrowed from the application and is null while the application has none,
    // for example before it is registered. A later notification then tries again.
    GDBusConnection* connection = real_g_application_get_dbus_connection.get()(application);
    // This runs for every notification sent; without the mark each one would add another filter.
    if (!connection || real_g_object_get_data.get()(reinterpret_cast<GObject*>(connection), kLabellingFilter))
        return;
    real_g_dbus_connection_add_filter.get()(connection, labelOutgoingNotify, nullptr, nullptr);
    // The value only has to be non-null, as the check above looks for nothing else.
    real_g_object_set_data.get()(reinterpret_cast<GObject*>(connection), kLabellingFilter,
                                 reinterpret_cast<gpointer>(1));
}

// Null when the getter can't be found; the name then goes on to the labelling as null.
const gchar* interfaceOf(GDBusProxy* proxy)
{
    const auto interfaceName = real_g_dbus_proxy_get_interface_name.get();
    return interfaceName ? interfaceName(proxy) : nullptr;
}

// The order matters: a call is judged only when the getter exists and the functions needed to
// answer in its place are there.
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
    // Without the real function there is nothing to forward to, so the call returns null and
    // leaves `error` unset.
    const auto real = real_g_dbus_proxy_call_sync.get();
    if (!real)
        return nullptr;
    // No exception may cross into the app's C code; if the decision itself throws, the call goes
    // to the real function.
    try {
        if (dropsProxyCall(proxy, method_name)) {
            // The real call would have taken a floating argument, so a dropped call has to do the
            // same or it would leak.
            consumeArgument(parameters);
            return acceptedReply(
                notificationPostOf(real_g_dbus_proxy_get_interface_name.get()(proxy), method_name));
        }
    } catch (...) {
    }
    return real(proxy, method_name, parametersToSend(interfaceOf(proxy), method_name, parameters), flags,
                timeout_msec, cancellable, error);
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
            // The reply passes to answerAtOnce, which also releases it when the app gave no
            // callback. The app's callback then calls g_dbus_proxy_call_finish, where the task is
            // recognised.
            answerAtOnce(proxy, cancellable, callback, user_data,
                         acceptedReply(notificationPostOf(real_g_dbus_proxy_get_interface_name.get()(proxy),
                                                          method_name)));
            return;
        }
    } catch (...) {
    }
    real(proxy, method_name, parametersToSend(interfaceOf(proxy), method_name, parameters), flags,
         timeout_msec, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) GVariant* g_dbus_proxy_call_finish(GDBusProxy* proxy,
                                                                          GAsyncResult* res, GError** error)
{
    GVariant* reply = nullptr;
    // Results made by answerAtOnce never went through the real call, so they are collected here
    // and must not reach the real finish function.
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
        // Decided before any bus name is looked at, so a dropped notification causes no traffic on
        // the bus.
        if (available() && dropsNotification(interface_name, method_name)) {
            consumeArgument(parameters);
            return acceptedReply(notificationPostOf(interface_name, method_name));
        }
    } catch (...) {
    }
    // May hold the text behind the name passed below, so it has to live until the real call
    // returns.
    std::string busName;
    // The arguments pass through two steps, each returning its input or a replacement. Labelling
    // comes first and affects only Notify; the name step then acts only on calls addressed to the
    // bus itself, so one call is changed by at most one of them.
    GVariant* reply = real(connection, gioBusNameForCopy(bus_name, busName, connection), object_path,
                           interface_name, method_name,
                           gioBusParametersForCopy(connection, bus_name, method_name,
                                                   parametersToSend(interface_name, method_name, parameters)),
                           reply_type, flags, timeout_msec, cancellable, error);
    // Tested with the name the app gave, not the one sent. A failed call passes its null reply
    // through unchanged.
    return gioListsBusNames(bus_name, method_name) ? gioNamesForCopy(connection, reply) : reply;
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
        // Comes before gioMarkListing, so a call answered here completes with the app's own
        // callback and data.
        if (available() && dropsNotification(interface_name, method_name)) {
            consumeArgument(parameters);
            answerAtOnce(connection, cancellable, callback, user_data,
                         acceptedReply(notificationPostOf(interface_name, method_name)));
            return;
        }
    } catch (...) {
    }
    // Has to precede the real call, which receives the replaced callback and data. For anything
    // but ListNames both stay the app's own.
    gioMarkListing(bus_name, method_name, callback, user_data);
    // Lives only until this function returns, which is enough because GDBus builds the message
    // before g_dbus_connection_call returns.
    std::string busName;
    real(connection, gioBusNameForCopy(bus_name, busName, connection), object_path, interface_name,
         method_name,
         gioBusParametersForCopy(connection, bus_name, method_name,
                                 parametersToSend(interface_name, method_name, parameters)),
         reply_type, flags, timeout_msec, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) GVariant*
g_dbus_connection_call_finish(GDBusConnection* connection, GAsyncResult* res, GError** error)
{
    GVariant* reply = nullptr;
    // Checked first, as on the proxy side: a task tagged by answerAtOnce holds its reply itself
    // and has no real call behind it.
    if (finishAnswered(connection, res, error, &reply))
        return reply;
    const auto real = real_g_dbus_connection_call_finish.get();
    // Only a result marked on its way to the app's callback has its list edited; other replies,
    // and null after an error, come back as they are.
    return real ? gioFinishListing(connection, res, real(connection, res, error)) : nullptr;
}

// GLib sends GNotification through its own internal calls, so it is caught here.
__attribute__((visibility("default"))) void
g_application_send_notification(GApplication* application, const gchar* id, GNotification* notification)
{
    const auto real = real_g_application_send_notification.get();
    if (!real)
        return;
    try {
        // A GNotification carries no interface or method, so it is judged as if it were a
        // freedesktop Notify. The function returns nothing and takes no reference to its
        // arguments, so a dropped one needs neither an answer nor a release.
        if (dropsNotification("org.freedesktop.Notifications", "Notify"))
            return;
        // Must run before the real call below, so that the filter is in place when this very
        // notification goes out.
        labelGNotifications(application);
    } catch (...) {
    }
    // Also reached when adding the filter threw: the notification is then still sent, though it
    // may lack the label.
    real(application, id, notification);
}

} // extern "C"

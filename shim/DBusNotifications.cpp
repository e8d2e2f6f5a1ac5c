// Notification muting for programs that speak D-Bus through libdbus (Qt's D-Bus module,
// Chromium-engine programs). A dropped notification looks delivered to the app.
//
// An asynchronous call must complete through libdbus's own pending call, so the
// library sends a harmless Ping to the bus in its place and hands the app the
// server's usual answer when it collects the reply.

#include "NotificationPost.h"
#include "RealFunction.h"

#include <dbus/dbus.h>

#include <mutex>

using namespace ovl::shim;

namespace {

OVL_REAL_FUNCTION(dbus_connection_send, kDBus);
OVL_REAL_FUNCTION(dbus_connection_send_with_reply, kDBus);
OVL_REAL_FUNCTION(dbus_connection_send_with_reply_and_block, kDBus);
OVL_REAL_FUNCTION(dbus_pending_call_steal_reply, kDBus);
OVL_REAL_FUNCTION(dbus_pending_call_allocate_data_slot, kDBus);
OVL_REAL_FUNCTION(dbus_pending_call_set_data, kDBus);
OVL_REAL_FUNCTION(dbus_pending_call_get_data, kDBus);
OVL_REAL_FUNCTION(dbus_message_get_type, kDBus);
OVL_REAL_FUNCTION(dbus_message_get_interface, kDBus);
OVL_REAL_FUNCTION(dbus_message_get_member, kDBus);
OVL_REAL_FUNCTION(dbus_message_get_serial, kDBus);
OVL_REAL_FUNCTION(dbus_message_get_sender, kDBus);
OVL_REAL_FUNCTION(dbus_message_new, kDBus);
OVL_REAL_FUNCTION(dbus_message_new_method_call, kDBus);
OVL_REAL_FUNCTION(dbus_message_set_reply_serial, kDBus);
OVL_REAL_FUNCTION(dbus_message_set_sender, kDBus);
OVL_REAL_FUNCTION(dbus_message_append_args, kDBus);
OVL_REAL_FUNCTION(dbus_message_unref, kDBus);

bool available()
{
    return real_dbus_message_get_type && real_dbus_message_get_interface && real_dbus_message_get_member &&
           real_dbus_message_get_serial && real_dbus_message_get_sender && real_dbus_message_new &&
           real_dbus_message_new_method_call && real_dbus_message_set_reply_serial &&
           real_dbus_message_set_sender && real_dbus_message_append_args && real_dbus_message_unref &&
           real_dbus_pending_call_allocate_data_slot && real_dbus_pending_call_set_data &&
           real_dbus_pending_call_get_data;
}

NotificationPost droppedPost(DBusMessage* message)
{
    if (!message || !available() ||
        real_dbus_message_get_type.get()(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return NotificationPost::None;
    const char* interfaceName = real_dbus_message_get_interface.get()(message);
    const char* member = real_dbus_message_get_member.get()(message);
    return dropsNotification(interfaceName, member) ? notificationPostOf(interfaceName, member)
                                                    : NotificationPost::None;
}

// The answer a notification server gives, as the reply to `call` (when it was sent).
DBusMessage* acceptedReply(DBusMessage* call, NotificationPost post)
{
    DBusMessage* reply = real_dbus_message_new.get()(DBUS_MESSAGE_TYPE_METHOD_RETURN);
    if (!reply)
        return nullptr;
    if (const dbus_uint32_t serial = real_dbus_message_get_serial.get()(call))
        real_dbus_message_set_reply_serial.get()(reply, serial);
    if (post == NotificationPost::Freedesktop) {
        const dbus_uint32_t noID = 0;
        real_dbus_message_append_args.get()(reply, DBUS_TYPE_UINT32, &noID, DBUS_TYPE_INVALID);
    }
    return reply;
}

// What a pending call standing in for a dropped notification remembers.
struct StandIn {
    DBusMessage* ping;
    NotificationPost post;
};

void freeStandIn(void* data)
{
    auto* standIn = static_cast<StandIn*>(data);
    real_dbus_message_unref.get()(standIn->ping);
    delete standIn;
}

dbus_int32_t standInSlot()
{
    static dbus_int32_t slot = -1;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!real_dbus_pending_call_allocate_data_slot.get()(&slot))
            slot = -1;
    });
    return slot;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) dbus_bool_t
dbus_connection_send(DBusConnection* connection, DBusMessage* message, dbus_uint32_t* client_serial)
{
    const auto real = real_dbus_connection_send.get();
    if (!real)
        return FALSE;
    try {
        if (droppedPost(message) != NotificationPost::None)
            return TRUE;
    } catch (...) {
    }
    return real(connection, message, client_serial);
}

__attribute__((visibility("default"))) DBusMessage*
dbus_connection_send_with_reply_and_block(DBusConnection* connection, DBusMessage* message,
                                          int timeout_milliseconds, DBusError* error)
{
    const auto real = real_dbus_connection_send_with_reply_and_block.get();
    if (!real)
        return nullptr;
    try {
        if (const NotificationPost post = droppedPost(message); post != NotificationPost::None)
            if (DBusMessage* reply = acceptedReply(message, post))
                return reply;
    } catch (...) {
    }
    return real(connection, message, timeout_milliseconds, error);
}

__attribute__((visibility("default"))) dbus_bool_t
dbus_connection_send_with_reply(DBusConnection* connection, DBusMessage* message,
                                DBusPendingCall** pending_return, int timeout_milliseconds)
{
    const auto real = real_dbus_connection_send_with_reply.get();
    if (!real)
        return FALSE;
    try {
        const NotificationPost post = droppedPost(message);
        const dbus_int32_t slot = post == NotificationPost::None ? -1 : standInSlot();
        if (slot >= 0) {
            if (!pending_return)
                return TRUE;
            DBusMessage* ping = real_dbus_message_new_method_call.get()(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                                        "org.freedesktop.DBus.Peer", "Ping");
            if (ping) {
                const dbus_bool_t sent = real(connection, ping, pending_return, timeout_milliseconds);
                if (sent && *pending_return &&
                    real_dbus_pending_call_set_data.get()(*pending_return, slot, new StandIn{ping, post},
                                                          freeStandIn))
                    return sent;
                real_dbus_message_unref.get()(ping);
                return sent;
            }
        }
    } catch (...) {
    }
    return real(connection, message, pending_return, timeout_milliseconds);
}

__attribute__((visibility("default"))) DBusMessage* dbus_pending_call_steal_reply(DBusPendingCall* pending)
{
    const auto real = real_dbus_pending_call_steal_reply.get();
    if (!real)
        return nullptr;
    DBusMessage* reply = real(pending);
    try {
        const dbus_int32_t slot = available() ? standInSlot() : -1;
        auto* standIn = slot >= 0 && pending
                            ? static_cast<StandIn*>(real_dbus_pending_call_get_data.get()(pending, slot))
                            : nullptr;
        if (standIn && reply) {
            if (DBusMessage* accepted = acceptedReply(standIn->ping, standIn->post)) {
                if (const char* sender = real_dbus_message_get_sender.get()(reply))
                    real_dbus_message_set_sender.get()(accepted, sender);
                real_dbus_message_unref.get()(reply);
                return accepted;
            }
        }
    } catch (...) {
    }
    return reply;
}

} // extern "C"

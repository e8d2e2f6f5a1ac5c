// Notification muting for programs that speak D-Bus through libdbus (Qt's D-Bus module,
// Chromium-engine programs). A dropped notification looks delivered to the app.
//
// An asynchronous call must complete through libdbus's own pending call, so the
// library sends a harmless Ping to the bus in its place and hands the app the
// server's usual answer when it collects the reply.
//
// A freedesktop notification that goes out is sent as a copy carrying the Space in its
// app name (see NotificationPost.h); libdbus cannot change a message's arguments.

#include "BusNames.h"
#include "NotificationPost.h"
#include "RealDBus.h"

#include <dbus/dbus.h>

#include <cstring>
#include <mutex>
#include <string>

using namespace ovl::shim;

namespace {

// Tests a group of functions that copying a call uses, before any copy is begun. If one was not
// found, relabelled() makes no copy.
bool canRelabel()
{
    return real_dbus_message_get_destination && real_dbus_message_get_path &&
           real_dbus_message_get_no_reply && real_dbus_message_set_no_reply &&
           real_dbus_message_get_auto_start && real_dbus_message_set_auto_start &&
           real_dbus_message_has_signature && real_dbus_message_iter_init &&
           real_dbus_message_iter_init_append && real_dbus_message_iter_get_arg_type &&
           real_dbus_message_iter_get_basic && real_dbus_message_iter_next &&
           real_dbus_message_iter_recurse && real_dbus_message_iter_get_signature &&
           real_dbus_message_iter_append_basic && real_dbus_message_iter_open_container &&
           real_dbus_message_iter_close_container && real_dbus_free;
}

// The types copyValue() reads and appends as one plain value. DBUS_TYPE_UNIX_FD is not among them,
// so copyValue() reports failure for it.
bool isBasic(int type)
{
    switch (type) {
    case DBUS_TYPE_BYTE:
    case DBUS_TYPE_BOOLEAN:
    case DBUS_TYPE_INT16:
    case DBUS_TYPE_UINT16:
    case DBUS_TYPE_INT32:
    case DBUS_TYPE_UINT32:
    case DBUS_TYPE_INT64:
    case DBUS_TYPE_UINT64:
    case DBUS_TYPE_DOUBLE:
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH:
    case DBUS_TYPE_SIGNATURE:
        return true;
    default:
        return false;
    }
}

bool appendString(DBusMessageIter* to, const char* text)
{
    // libdbus takes the address of the value, so a string is passed as a pointer to the char
    // pointer. The text itself is copied into the message.
    return real_dbus_message_iter_append_basic.get()(to, DBUS_TYPE_STRING, &text);
}

// Copies the value under `from` to `to`, containers with all they hold.
bool copyValue(DBusMessageIter* from, DBusMessageIter* to)
{
    const int type = real_dbus_message_iter_get_arg_type.get()(from);
    if (isBasic(type)) {
        // A union with room for any basic type. For a string it holds a pointer into the source
        // message, which need only last until the append has copied the text.
        DBusBasicValue value;
        real_dbus_message_iter_get_basic.get()(from, &value);
        return real_dbus_message_iter_append_basic.get()(to, type, &value);
    }
    if (type != DBUS_TYPE_ARRAY && type != DBUS_TYPE_VARIANT && type != DBUS_TYPE_STRUCT &&
        type != DBUS_TYPE_DICT_ENTRY)
        return false; // a file descriptor, which no notification carries
    DBusMessageIter inside;
    real_dbus_message_iter_recurse.get()(from, &inside);
    // An array or a variant is opened with the signature of what it holds, read from the iterator
    // inside it: "s" for an array of strings. Structs and dict entries must be opened with null,
    // since their content follows from what is appended.
    char* signature = type == DBUS_TYPE_ARRAY || type == DBUS_TYPE_VARIANT
                          ? real_dbus_message_iter_get_signature.get()(&inside)
                          : nullptr;
    DBusMessageIter out;
    bool copied = real_dbus_message_iter_open_container.get()(to, type, signature, &out);
    if (signature)
        real_dbus_free.get()(signature);
    // Recursion handles the nesting: for a hint, the dict entry is opened, its key copied as a
    // basic value, and its variant opened in turn. DBUS_TYPE_INVALID marks the end of the
    // container, and the first failure ends the loop.
    while (copied && real_dbus_message_iter_get_arg_type.get()(&inside) != DBUS_TYPE_INVALID) {
        copied = copyValue(&inside, &out);
        real_dbus_message_iter_next.get()(&inside);
    }
    return real_dbus_message_iter_close_container.get()(to, &out) && copied;
}

// Copies the hints, leaving out the app's desktop entry, and adds the copy's.
bool copyHints(DBusMessageIter* from, DBusMessageIter* to, const std::string& desktopEntry)
{
    DBusMessageIter entries;
    real_dbus_message_iter_recurse.get()(from, &entries);
    DBusMessageIter out;
    // This is the signature of one element; DBUS_TYPE_ARRAY already stands for the leading "a".
    if (!real_dbus_message_iter_open_container.get()(to, DBUS_TYPE_ARRAY, "{sv}", &out))
        return false;
    bool copied = true;
    for (; copied && real_dbus_message_iter_get_arg_type.get()(&entries) == DBUS_TYPE_DICT_ENTRY;
         real_dbus_message_iter_next.get()(&entries)) {
        DBusMessageIter key;
        real_dbus_message_iter_recurse.get()(&entries, &key);
        const char* name = nullptr;
        real_dbus_message_iter_get_basic.get()(&key, &name);
        // An entry with this key is skipped, so the dictionary ends up with one desktop entry, the
        // one appended after the loop. Two would leave the choice to the server.
        if (name && std::strcmp(name, kDesktopEntryHint) != 0)
            copied = copyValue(&entries, &out);
    }
    DBusMessageIter entry;
    DBusMessageIter value;
    // Containers close in the reverse order of opening: the variant, then the dict entry, then the
    // array. The chain stops at the first failure, and relabelled() then discards the message.
    copied = copied &&
             real_dbus_message_iter_open_container.get()(&out, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
             appendString(&entry, kDesktopEntryHint) &&
             real_dbus_message_iter_open_container.get()(&entry, DBUS_TYPE_VARIANT, "s", &value) &&
             appendString(&value, desktopEntry.c_str()) &&
             real_dbus_message_iter_close_container.get()(&entry, &value) &&
             real_dbus_message_iter_close_container.get()(&out, &entry);
    return real_dbus_message_iter_close_container.get()(to, &out) && copied;
}

// A copy of a freedesktop Notify call carrying the copy's label, owned by the caller;
// nothing when the call goes out as the app made it.
DBusMessage* relabelled(DBusMessage* message)
{
    // The signature check protects the reads that follow, which take argument 0 to be a string and
    // argument 6 to be the dictionary of hints.
    if (!message || !canRelabel() || !real_dbus_message_get_type ||
        real_dbus_message_get_type.get()(message) != DBUS_MESSAGE_TYPE_METHOD_CALL ||
        !real_dbus_message_has_signature.get()(message, "susssasa{sv}i"))
        return nullptr;
    DBusMessageIter from;
    real_dbus_message_iter_init.get()(message, &from);
    const char* given = nullptr;
    real_dbus_message_iter_get_basic.get()(&from, &given);
    const auto label = notificationLabel(real_dbus_message_get_interface.get()(message),
                                         real_dbus_message_get_member.get()(message), given);
    if (!label)
        return nullptr;
    DBusMessage* copy = real_dbus_message_new_method_call.get()(
        real_dbus_message_get_destination.get()(message), real_dbus_message_get_path.get()(message),
        real_dbus_message_get_interface.get()(message), real_dbus_message_get_member.get()(message));
    if (!copy)
        return nullptr;
    // A new method call starts with default flags, so both are carried over. Without the no-reply
    // flag the server would answer a call whose sender asked for no answer.
    real_dbus_message_set_no_reply.get()(copy, real_dbus_message_get_no_reply.get()(message));
    real_dbus_message_set_auto_start.get()(copy, real_dbus_message_get_auto_start.get()(message));
    DBusMessageIter to;
    real_dbus_message_iter_init_append.get()(copy, &to);
    bool copied = appendString(&to, label->appName.c_str());
    // Argument 0 has been replaced by the label's app name, so counting starts at 1. In
    // "susssasa{sv}i" index 1 is the "u", 5 the "as", 6 the "a{sv}" and 7 the final "i", after
    // which the iterator has no next argument. The hints are rewritten only when the label has a
    // desktop entry.
    for (int index = 1; copied && real_dbus_message_iter_next.get()(&from); ++index)
        copied = index == 6 && label->desktopEntry ? copyHints(&from, &to, *label->desktopEntry)
                                                   : copyValue(&from, &to);
    // A half-filled copy must not go out. It is released here, and outgoing() carries on with the
    // app's message.
    if (!copied) {
        real_dbus_message_unref.get()(copy);
        return nullptr;
    }
    return copy;
}

// The message to send in place of `message`: a labelled copy, one naming the Space's
// bus names, or the message itself.
struct Outgoing {
    // What is handed to libdbus. `owned` is set only when this is a copy made for the occasion,
    // and its reference is dropped at the end of the scope. The app's own message is never
    // released here. The struct must not be copied, since each copy would drop the same reference.
    DBusMessage* message;
    DBusMessage* owned = nullptr;
    ~Outgoing()
    {
        if (owned)
            real_dbus_message_unref.get()(owned);
    }
};
Outgoing outgoing(DBusConnection* connection, DBusMessage* message)
{
    // Exceptions stop here because the callers are entered from the app's C calls; after one, the
    // app's message is sent as it is. A relabelled notification returns at once and does not go
    // through withSpaceBusNames().
    try {
        if (DBusMessage* copy = relabelled(message))
            return {copy, copy};
        if (DBusMessage* copy = withSpaceBusNames(connection, message))
            return {copy, copy};
    } catch (...) {
    }
    return {message};
}

void unrefConnection(void* connection)
{
    real_dbus_connection_unref.get()(static_cast<DBusConnection*>(connection));
}

// The pending calls that list the bus's names keep their connection here, to ask the
// bus about the names when the app collects the reply.
dbus_int32_t listingSlot()
{
    // libdbus expects -1 before the first allocation. One slot serves every pending call, and a
    // negative result tells callers to do without it.
    static dbus_int32_t slot = -1;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!real_dbus_pending_call_allocate_data_slot || !real_dbus_connection_ref ||
            !real_dbus_connection_unref || !real_dbus_pending_call_allocate_data_slot.get()(&slot))
            slot = -1;
    });
    return slot;
}

void rememberListing(DBusConnection* connection, DBusMessage* message, DBusPendingCall* pending)
{
    if (!pending || !listsBusNames(message))
        return;
    // The pending call takes over the added connection reference and drops it through
    // unrefConnection() when it is freed. If the data cannot be stored, libdbus has not taken the
    // reference, so it is dropped here.
    if (const dbus_int32_t slot = listingSlot(); slot >= 0)
        if (!real_dbus_pending_call_set_data.get()(pending, slot, real_dbus_connection_ref.get()(connection),
                                                   unrefConnection))
            real_dbus_connection_unref.get()(connection);
}

bool available()
{
    // droppedPost() answers None when any of these is missing, so a notification is dropped only
    // where a reply can be made up for it. acceptedReply() and standInSlot() rely on this check
    // and do not repeat it.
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
    // None means that the message takes the normal sending path, whether it is no notification or
    // one that may go out.
    return dropsNotification(interfaceName, member) ? notificationPostOf(interfaceName, member)
                                                    : NotificationPost::None;
}

// The answer a notification server gives, as the reply to `call` (when it was sent).
DBusMessage* acceptedReply(DBusMessage* call, NotificationPost post)
{
    DBusMessage* reply = real_dbus_message_new.get()(DBUS_MESSAGE_TYPE_METHOD_RETURN);
    if (!reply)
        return nullptr;
    // A serial of 0 means the call was never sent, as with a dropped blocking call, and libdbus
    // does not accept 0 as a reply serial. A Ping that was sent has a serial, so its made-up reply
    // refers to it.
    if (const dbus_uint32_t serial = real_dbus_message_get_serial.get()(call))
        real_dbus_message_set_reply_serial.get()(reply, serial);
    if (post == NotificationPost::Freedesktop) {
        // Notify returns the notification's id as a UINT32, and an app that reads the reply's
        // arguments expects one. Other kinds of post get a reply without arguments.
        const dbus_uint32_t noID = 0;
        real_dbus_message_append_args.get()(reply, DBUS_TYPE_UINT32, &noID, DBUS_TYPE_INVALID);
    }
    return reply;
}

// What a pending call standing in for a dropped notification remembers.
struct StandIn {
    // Keeps the reference from the Ping's creation, because acceptedReply() reads its serial when
    // the app collects the reply. freeStandIn() drops it when libdbus discards the slot's data.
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
        // Called without a test for the function: both users of this slot have passed available()
        // first.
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
    // The copy, if there is one, is released on return. libdbus holds its own reference to a
    // queued message, so that does not cut the sending short.
    const Outgoing sent = outgoing(connection, message);
    return real(connection, sent.message, client_serial);
}

__attribute__((visibility("default"))) DBusMessage*
dbus_connection_send_with_reply_and_block(DBusConnection* connection, DBusMessage* message,
                                          int timeout_milliseconds, DBusError* error)
{
    const auto real = real_dbus_connection_send_with_reply_and_block.get();
    if (!real)
        return nullptr;
    try {
        // A dropped call returns without touching the connection or `error`. The caller owns this
        // reply just as it would own one from the bus.
        if (const NotificationPost post = droppedPost(message); post != NotificationPost::None)
            if (DBusMessage* reply = acceptedReply(message, post))
                return reply;
    } catch (...) {
    }
    const Outgoing sent = outgoing(connection, message);
    DBusMessage* reply = real(connection, sent.message, timeout_milliseconds, error);
    try {
        // Tests the message that was really sent, which may be a copy, not the one the app passed.
        if (listsBusNames(sent.message))
            return namesForCopy(connection, reply);
    } catch (...) {
    }
    return reply;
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
            // Without pending_return the app wants no reply, so no Ping is needed.
            if (!pending_return)
                return TRUE;
            DBusMessage* ping = real_dbus_message_new_method_call.get()(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                                        "org.freedesktop.DBus.Peer", "Ping");
            if (ping) {
                // This gives the app a genuine pending call, so its notify function, blocking and
                // cancelling work as libdbus implements them.
                const dbus_bool_t sent = real(connection, ping, pending_return, timeout_milliseconds);
                // On success the StandIn takes over the reference to the Ping; otherwise it is
                // released below. The pointer is tested because libdbus reports success with a
                // null pending call when the connection is closed.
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
    const Outgoing sent = outgoing(connection, message);
    const dbus_bool_t queued = real(connection, sent.message, pending_return, timeout_milliseconds);
    try {
        // The pending call exists only if the message was queued and the app asked for one. A list
        // of names is not changed now but when the reply is collected.
        if (queued && pending_return)
            rememberListing(connection, sent.message, *pending_return);
    } catch (...) {
    }
    return queued;
}

// Takes the real reply first, then looks at what the two slots of the pending call remember. A
// StandIn replaces the reply with the made-up one, a remembered connection sends it through
// namesForCopy(), and with neither it is returned unchanged.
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
        // The content of the Ping's reply is not looked at, so an error such as a timeout is
        // replaced too. A null reply stays null.
        if (standIn && reply) {
            if (DBusMessage* accepted = acceptedReply(standIn->ping, standIn->post)) {
                // A message made locally has no sender, so it takes over that of the Ping's reply.
                // An error that libdbus made itself may have none.
                if (const char* sender = real_dbus_message_get_sender.get()(reply))
                    real_dbus_message_set_sender.get()(accepted, sender);
                // Stealing the reply made this function its owner, so it must be released when
                // another message is returned in its place.
                real_dbus_message_unref.get()(reply);
                return accepted;
            }
        }
        const dbus_int32_t listing = pending && reply ? listingSlot() : -1;
        // The slot holds a reference to the connection, which keeps the pointer valid here. It is
        // empty for pending calls that rememberListing() passed over.
        if (listing >= 0)
            if (auto* connection =
                    static_cast<DBusConnection*>(real_dbus_pending_call_get_data.get()(pending, listing)))
                return namesForCopy(connection, reply);
    } catch (...) {
    }
    return reply;
}

} // extern "C"

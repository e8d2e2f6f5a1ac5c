/*
 * Declares a table of libdbus function pointers built from one macro list. The list is expanded
 * twice: here with a macro that turns each name into a member, and in dbusCalls() with one that
 * looks the same name up, so the table and the lookup cannot drift apart. Callers get the table
 * from dbusCalls() and must check it for null first; a table that is returned has every member
 * set.
 */
#pragma once

// The libdbus functions the library calls on its own connections, found at run time.
// The library exports dbus_connection_send and its siblings itself (to mute the app's
// notifications), so its own calls go to libdbus's definitions through this table.

#include <dbus/dbus.h>

namespace ovl::shim {

// Applies X to each name in turn. A name added here gets both its member and its lookup, but it
// also becomes a requirement: dbusCalls() returns nothing when any one of these functions cannot
// be found.
#define OVL_DBUS_FUNCTIONS(X)                                                                                \
    X(dbus_error_init)                                                                                       \
    X(dbus_error_free)                                                                                       \
    X(dbus_error_is_set)                                                                                     \
    X(dbus_bus_get_private)                                                                                  \
    X(dbus_bus_add_match)                                                                                    \
    X(dbus_connection_set_exit_on_disconnect)                                                                \
    X(dbus_connection_get_unix_fd)                                                                           \
    X(dbus_connection_read_write)                                                                            \
    X(dbus_connection_pop_message)                                                                           \
    X(dbus_connection_send)                                                                                  \
    X(dbus_connection_send_with_reply_and_block)                                                             \
    X(dbus_connection_flush)                                                                                 \
    X(dbus_message_new_signal)                                                                               \
    X(dbus_message_new_method_call)                                                                          \
    X(dbus_message_append_args)                                                                              \
    X(dbus_message_get_args)                                                                                 \
    X(dbus_message_is_signal)                                                                                \
    X(dbus_message_get_path)                                                                                 \
    X(dbus_message_get_sender)                                                                               \
    X(dbus_message_iter_init)                                                                                \
    X(dbus_message_iter_get_arg_type)                                                                        \
    X(dbus_message_iter_recurse)                                                                             \
    X(dbus_message_iter_get_basic)                                                                           \
    X(dbus_message_iter_next)                                                                                \
    X(dbus_message_unref)

struct DBusCalls {
// The pointer type comes from libdbus's own header, so dbus_error_init becomes a void
// (*)(DBusError*). The :: picks the global function rather than the member of the same name, and
// decltype does not evaluate it, so no link-time reference to libdbus arises here.
#define OVL_DBUS_MEMBER(name) decltype(&::name) name = nullptr;
    OVL_DBUS_FUNCTIONS(OVL_DBUS_MEMBER)
#undef OVL_DBUS_MEMBER
};

// libdbus's functions, or nothing when libdbus cannot be opened. Found once.
const DBusCalls* dbusCalls();

} // namespace ovl::shim

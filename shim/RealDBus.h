/*
 * Defines typed handles through which wrappers reach libdbus itself instead of the library's own
 * exported names. The macro takes only the function's type from the prototype in dbus.h, so a
 * declaration alone needs no libdbus at link time and looks nothing up. The first get() passes the
 * name and kDBus to resolveRealFunction and keeps a non-null answer; a null one is asked for again
 * on the next call, and must be tested before calling.
 */
#pragma once

// The real libdbus functions the library's wrappers call: one definition for every file,
// each looked up once (see RealFunction.h).

#include "RealFunction.h"

#include <dbus/dbus.h>

namespace ovl::shim {

OVL_SHARED_REAL_FUNCTION(dbus_connection_ref, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_connection_send, kDBus);
// A true result can still leave the pending call null, when the connection is already
// disconnected, so both need a test.
OVL_SHARED_REAL_FUNCTION(dbus_connection_send_with_reply, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_connection_send_with_reply_and_block, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_connection_unref, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_error_free, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_error_init, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_free, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_append_args, kDBus);
// The copy starts unlocked and with serial 0, so it can be changed where a message already sent
// cannot.
OVL_SHARED_REAL_FUNCTION(dbus_message_copy, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_args, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_auto_start, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_destination, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_interface, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_member, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_no_reply, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_path, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_reply_serial, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_sender, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_serial, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_get_type, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_has_signature, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_append_basic, kDBus);
// Takes the same sub-iterator that the open call filled; the parent must not be appended to in
// between.
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_close_container, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_get_arg_type, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_get_basic, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_get_signature, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_init, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_init_append, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_next, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_open_container, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_iter_recurse, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_new, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_new_method_call, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_set_auto_start, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_set_destination, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_set_no_reply, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_set_reply_serial, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_set_sender, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_message_unref, kDBus);
// The slot variable must hold -1 before its first allocation.
OVL_SHARED_REAL_FUNCTION(dbus_pending_call_allocate_data_slot, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_pending_call_get_data, kDBus);
OVL_SHARED_REAL_FUNCTION(dbus_pending_call_set_data, kDBus);
// Gives the reply up once; the caller then owns that reference and drops it with
// real_dbus_message_unref.
OVL_SHARED_REAL_FUNCTION(dbus_pending_call_steal_reply, kDBus);

} // namespace ovl::shim

/*
 * Holds the handles for GApplication, bus names, D-Bus connections, messages and proxies, all
 * resolved on first use against kGio. A process that never loaded libgio gets null from get(),
 * because the lookup opens no library that is not already there.
 */
#pragma once

// The real libgio functions the library's wrappers call: one definition for every file,
// each looked up once (see RealFunction.h).

#include "RealFunction.h"

#include <gio/gio.h>

namespace ovl::shim {

OVL_SHARED_REAL_FUNCTION(g_application_get_application_id, kGio);
// Null until the application is registered, and also afterwards when there is no session bus.
OVL_SHARED_REAL_FUNCTION(g_application_get_dbus_connection, kGio);
OVL_SHARED_REAL_FUNCTION(g_application_get_is_registered, kGio);
OVL_SHARED_REAL_FUNCTION(g_application_id_is_valid, kGio);
OVL_SHARED_REAL_FUNCTION(g_application_new, kGio);
OVL_SHARED_REAL_FUNCTION(g_application_register, kGio);
OVL_SHARED_REAL_FUNCTION(g_application_run, kGio);
OVL_SHARED_REAL_FUNCTION(g_application_send_notification, kGio);
// GLib refuses a changed id once the application is registered, so this has to come before
// real_g_application_register.
OVL_SHARED_REAL_FUNCTION(g_application_set_application_id, kGio);
OVL_SHARED_REAL_FUNCTION(g_bus_own_name, kGio);
OVL_SHARED_REAL_FUNCTION(g_bus_own_name_on_connection, kGio);
OVL_SHARED_REAL_FUNCTION(g_bus_own_name_on_connection_with_closures, kGio);
OVL_SHARED_REAL_FUNCTION(g_bus_own_name_with_closures, kGio);
// Filters run in GDBus's worker thread, so whatever they share with other threads needs its own
// protection.
OVL_SHARED_REAL_FUNCTION(g_dbus_connection_add_filter, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_connection_call, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_connection_call_finish, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_connection_call_sync, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_message_copy, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_message_get_body, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_message_get_interface, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_message_get_member, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_message_get_message_type, kGio);
// A locked message cannot take a new body; a filter changes a copy from real_g_dbus_message_copy
// instead.
OVL_SHARED_REAL_FUNCTION(g_dbus_message_set_body, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_call, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_call_finish, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_call_sync, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_get_interface_name, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_new, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_new_for_bus, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_new_for_bus_sync, kGio);
OVL_SHARED_REAL_FUNCTION(g_dbus_proxy_new_sync, kGio);

} // namespace ovl::shim

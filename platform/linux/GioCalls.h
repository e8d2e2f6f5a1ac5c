#pragma once

#include "platform/linux/LazyLibrary.h"

// GLib's headers use the word "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace ovl::platform {

// libgio, opened the first time a GNOME setting or the desktop's default application
// for a type is wanted (see LazyLibrary.h): all of that happens after the first frame
// or on the user's action, and libgio brings libgobject, libgmodule, libffi, libmount,
// libblkid and libselinux with it. Its libgobject and libglib calls are found through
// it too, as the libraries it was opened with.
//
// The GObject macros that call into libgobject are not used with it: g_signal_connect
// is `g_signal_connect_data`, and a pointer known to be of its type is cast plainly
// rather than checked with G_OBJECT() or G_APP_INFO().
// One function a line; the formatter would fold the list into a staircase.
// clang-format off
#define OVL_GIO_FUNCTIONS(X) \
    X(g_app_info_get_all_for_type) \
    X(g_app_info_get_default_for_type) \
    X(g_app_info_get_id) \
    X(g_free) \
    X(g_list_free_full) \
    X(g_object_unref) \
    X(g_settings_get_boolean) \
    X(g_settings_get_string) \
    X(g_settings_get_strv) \
    X(g_settings_new) \
    X(g_settings_new_with_path) \
    X(g_settings_reset) \
    X(g_settings_schema_has_key) \
    X(g_settings_schema_source_get_default) \
    X(g_settings_schema_source_lookup) \
    X(g_settings_schema_unref) \
    X(g_settings_set_string) \
    X(g_settings_set_strv) \
    X(g_settings_sync) \
    X(g_signal_connect_data) \
    X(g_signal_handler_disconnect) \
    X(g_strfreev)
// clang-format on

struct GioCalls {
    static constexpr const char* kLibrary = "libgio-2.0.so.0";

    OVL_LAZY_CALLS(OVL_GIO_FUNCTIONS)
};

// libgio's calls; nothing when it cannot be opened, and the features that use it then
// behave as they do where GNOME's settings are not installed.
inline const GioCalls* gio()
{
    return lazyCalls<GioCalls>();
}

// The installed schema `id`, or nothing; the caller unrefs it.
inline GSettingsSchema* installedSchema(const GioCalls& calls, const char* id)
{
    GSettingsSchemaSource* source = calls.g_settings_schema_source_get_default();
    return source ? calls.g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

} // namespace ovl::platform

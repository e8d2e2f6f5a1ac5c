#pragma once

// The real GLib and GObject functions the library's wrappers call: one definition for every file,
// each looked up once (see RealFunction.h).

#include "RealFunction.h"

#include <glib-object.h>

namespace ovl::shim {

OVL_SHARED_REAL_FUNCTION(g_object_get_data, kGObject);
OVL_SHARED_REAL_FUNCTION(g_object_set_data, kGObject);
OVL_SHARED_REAL_FUNCTION(g_object_set_data_full, kGObject);
OVL_SHARED_REAL_FUNCTION(g_variant_get_boolean, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_get_child_value, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_get_string, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_get_uint32, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_is_of_type, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_n_children, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_new_array, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_new_dict_entry, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_new_string, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_new_strv, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_new_tuple, kGLib);
OVL_SHARED_REAL_FUNCTION(g_variant_new_variant, kGLib);

} // namespace ovl::shim

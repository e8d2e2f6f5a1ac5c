#pragma once

// The GLib functions the library calls itself. The library links nothing but libc,
// so it reaches them through the already loaded GLib of the app; every caller of
// these runs inside a call the app made into GLib, so GLib is there.

#include <gio/gio.h>

#include "RealFunction.h"

namespace ovl::shim::glib {

inline OVL_REAL_FUNCTION(g_hash_table_new_full, kGLib);
inline OVL_REAL_FUNCTION(g_hash_table_insert, kGLib);
inline OVL_REAL_FUNCTION(g_hash_table_lookup, kGLib);
inline OVL_REAL_FUNCTION(g_hash_table_contains, kGLib);
inline OVL_REAL_FUNCTION(g_hash_table_iter_init, kGLib);
inline OVL_REAL_FUNCTION(g_hash_table_iter_next, kGLib);
inline OVL_REAL_FUNCTION(g_hash_table_unref, kGLib);
inline OVL_REAL_FUNCTION(g_str_hash, kGLib);
inline OVL_REAL_FUNCTION(g_str_equal, kGLib);
inline OVL_REAL_FUNCTION(g_strdup, kGLib);
inline OVL_REAL_FUNCTION(g_free, kGLib);
// Spelled out: the declaration carries an attribute a template argument cannot.
inline constinit RealFunction<GList* (*)(GList*, GList*)> real_g_list_delete_link{"g_list_delete_link",
                                                                                  kGLib};
inline OVL_REAL_FUNCTION(g_error_free, kGLib);
inline OVL_REAL_FUNCTION(g_variant_new, kGLib);
inline OVL_REAL_FUNCTION(g_variant_ref_sink, kGLib);
inline OVL_REAL_FUNCTION(g_variant_unref, kGLib);
inline OVL_REAL_FUNCTION(g_object_ref, kGObject);
inline OVL_REAL_FUNCTION(g_object_unref, kGObject);
inline OVL_REAL_FUNCTION(g_task_new, kGio);
inline OVL_REAL_FUNCTION(g_task_set_source_tag, kGio);
inline OVL_REAL_FUNCTION(g_task_get_source_tag, kGio);
inline OVL_REAL_FUNCTION(g_task_is_valid, kGio);
inline OVL_REAL_FUNCTION(g_task_return_pointer, kGio);
inline OVL_REAL_FUNCTION(g_task_propagate_pointer, kGio);

// Whether the GLib functions above can all be reached in this process.
bool available();

// A new table of text keys and values owning copies of the source's entries.
GHashTable* copyTextTable(GHashTable* source);
GHashTable* newTextTable();
void insertText(GHashTable* table, const char* key, const char* value);

// Releases a floating or owned variant argument the way the real call would have.
void consumeArgument(GVariant* value);

// Completes an asynchronous call at once with the given reply, in the caller's main
// context, as a task that finishAnswered recognises.
void answerAtOnce(gpointer sourceObject, GCancellable* cancellable, GAsyncReadyCallback callback,
                  gpointer userData, GVariant* reply);
// When `result` was made by answerAtOnce: true, with the reply (or nothing) stored.
bool finishAnswered(gpointer sourceObject, GAsyncResult* result, GError** error, GVariant** reply);

} // namespace ovl::shim::glib

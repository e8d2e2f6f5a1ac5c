/*
 * Helper calls into GLib through looked-up function pointers: text tables that own their strings,
 * the release of variant arguments, and a pair that fakes an asynchronous call. answerAtOnce tags
 * its task with the address of answeredTag, and finishAnswered later compares that address to tell
 * such a result from one made by a real call.
 */
#include "GLibCalls.h"

namespace ovl::shim::glib {

namespace {
// The address alone marks the tasks the library completed itself.
constinit char answeredTag = 0;
} // namespace

bool available()
{
    return real_g_hash_table_new_full && real_g_hash_table_insert && real_g_hash_table_lookup &&
           real_g_hash_table_contains && real_g_hash_table_iter_init && real_g_hash_table_iter_next &&
           real_g_hash_table_unref && real_g_str_hash && real_g_str_equal && real_g_strdup && real_g_free &&
           real_g_list_delete_link && real_g_error_free && real_g_object_ref && real_g_object_unref;
}

GHashTable* newTextTable()
{
    // Both keys and values are freed with g_free, so whatever enters the table must come from
    // g_strdup, as in insertText.
    return real_g_hash_table_new_full.get()(real_g_str_hash.get(), real_g_str_equal.get(), real_g_free.get(),
                                            real_g_free.get());
}

void insertText(GHashTable* table, const char* key, const char* value)
{
    // For a key already present, GLib frees the old value and the new key copy, so duplicates
    // don't leak.
    real_g_hash_table_insert.get()(table, real_g_strdup.get()(key), real_g_strdup.get()(value));
}

GHashTable* copyTextTable(GHashTable* source)
{
    GHashTable* copy = newTextTable();
    // A null source gives an empty table, not null.
    if (!source)
        return copy;
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    real_g_hash_table_iter_init.get()(&iter, source);
    while (real_g_hash_table_iter_next.get()(&iter, &key, &value))
        insertText(copy, static_cast<const char*>(key), static_cast<const char*>(value));
    return copy;
}

void consumeArgument(GVariant* value)
{
    // A floating value is sunk and freed; for one already owned, the added reference is dropped
    // again and the caller's stays.
    if (value)
        real_g_variant_unref.get()(real_g_variant_ref_sink.get()(value));
}

void answerAtOnce(gpointer sourceObject, GCancellable* cancellable, GAsyncReadyCallback callback,
                  gpointer userData, GVariant* reply)
{
    // Without a callback nobody will call finish, so the reply is released here.
    if (!callback) {
        if (reply)
            real_g_variant_unref.get()(reply);
        return;
    }
    GTask* task = real_g_task_new.get()(sourceObject, cancellable, callback, userData);
    real_g_task_set_source_tag.get()(task, &answeredTag);
    // The task now owns the reply and unrefs it if no finish call ever collects it.
    real_g_task_return_pointer.get()(task, reply,
                                     reinterpret_cast<GDestroyNotify>(real_g_variant_unref.get()));
    real_g_object_unref.get()(task);
}

bool finishAnswered(gpointer sourceObject, GAsyncResult* result, GError** error, GVariant** reply)
{
    // This must come before the casts below: it proves that the result is a GTask made for this
    // source object.
    if (!real_g_task_is_valid || !real_g_task_is_valid.get()(result, sourceObject))
        return false;
    if (real_g_task_get_source_tag.get()(reinterpret_cast<GTask*>(result)) != &answeredTag)
        return false;
    *reply =
        static_cast<GVariant*>(real_g_task_propagate_pointer.get()(reinterpret_cast<GTask*>(result), error));
    // Still true when the task was cancelled: the reply is then null and `error` is set.
    return true;
}

} // namespace ovl::shim::glib

/*
 * Lets the keychain wrappers make their own searches, stores and removals without passing through
 * their own entry points again. Asynchronous calls and their finish functions are used in pairs
 * from the same layer, password or service, as the call object's service decides.
 */
#pragma once

// The real libsecret functions the library's wrappers call: one definition for every file,
// each looked up once (see RealFunction.h).

#include "RealFunction.h"

#include <libsecret/secret.h>

namespace ovl::shim {

OVL_SHARED_REAL_FUNCTION(secret_item_create, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_item_delete_sync, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_item_get_attributes, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_item_get_label, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_item_get_secret, kSecret);
// Has to run before real_secret_item_get_secret in the move to the present form, because that
// search does not ask for secrets to be loaded.
OVL_SHARED_REAL_FUNCTION(secret_item_load_secret_sync, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_item_set_attributes, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_item_set_attributes_sync, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_clear_finish, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_clearv, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_lookupv, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_search_finish, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_searchv, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_storev, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_password_storev_binary, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_retrievable_get_attributes, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_clear, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_clear_finish, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_lookup, kSecret);
// Null without an error means nothing matched; only then does the wrapper try the earlier form.
OVL_SHARED_REAL_FUNCTION(secret_service_lookup_finish, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_search, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_search_finish, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_search_sync, kSecret);
OVL_SHARED_REAL_FUNCTION(secret_service_store, kSecret);
// Its success is the condition for deleting the old item, so a failed store loses no secret.
OVL_SHARED_REAL_FUNCTION(secret_service_store_sync, kSecret);

} // namespace ovl::shim

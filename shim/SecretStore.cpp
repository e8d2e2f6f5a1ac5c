// Keychain separation on the Secret Service. Every password the copy stores gets the
// Space's suffix on each of its attributes and on its schema's name, so no lookup of
// the original app or of another Space finds it by the attributes the app uses; every
// lookup, search and removal of the copy reaches only the copy's own items; attributes
// handed back to the app lose the suffix again. The original app's items are never
// seen or touched by the copy.
//
// The entry points are libsecret's vector functions: its variadic and synchronous
// forms call them through the library's own linkage table, so one replacement serves
// them all, also in apps that open libsecret at run time.

#include "GLibCalls.h"
#include "RealGLib.h"
#include "RealSecret.h"
#include "ShimState.h"
#include "ShimText.h"

#include <libsecret/secret.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace ovl::shim;
using namespace ovl::shim::glib;

namespace {

constexpr const char* kServiceAttribute = "service";
constexpr const char* kServerAttribute = "server";
constexpr const char* kSchemaAttribute = "xdg:schema";

// Set while the library reads an item's attributes itself: libsecret reads them
// through its own exported functions, which must then hand over the stored values.
thread_local bool tReadingStoredAttributes = false;

GHashTable* storedAttributes(SecretRetrievable* item)
{
    const bool previous = tReadingStoredAttributes;
    tReadingStoredAttributes = true;
    GHashTable* attributes = real_secret_retrievable_get_attributes.get()(item);
    tReadingStoredAttributes = previous;
    return attributes;
}

// Set while the library moves an item stored in the earlier form: its own calls then
// go out exactly as written.
thread_local bool tOwnCalls = false;

bool suffixRulesApply()
{
    return !tOwnCalls && gActive && gKeychain && available();
}

bool isEmpty(GHashTable* attributes)
{
    GHashTableIter iter;
    real_g_hash_table_iter_init.get()(&iter, attributes);
    return !real_g_hash_table_iter_next.get()(&iter, nullptr, nullptr);
}

// An item of the copy: every attribute it has, its schema's name included, ends with
// the Space's suffix.
bool isOwnItem(GHashTable* attributes)
{
    if (!attributes || isEmpty(attributes))
        return false;
    GHashTableIter iter;
    gpointer value = nullptr;
    real_g_hash_table_iter_init.get()(&iter, attributes);
    while (real_g_hash_table_iter_next.get()(&iter, nullptr, &value))
        if (!endsWith(static_cast<const char*>(value), gSuffix))
            return false;
    return true;
}

// The value with the Space's suffix, never twice.
std::string OVLAddSuffix(std::string_view value)
{
    return addSuffix(value, gSuffix);
}

std::mutex& schemaCopiesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, SecretSchema*>* suffixedCopies()
{
    static auto* copies = new std::map<std::string, SecretSchema*>();
    return copies;
}

// Each suffixed schema's original: libsecret hands a suffixed schema on to its
// service-level calls, where the app's own form is needed again.
std::map<const SecretSchema*, const SecretSchema*>* appSchemas()
{
    static auto* originals = new std::map<const SecretSchema*, const SecretSchema*>();
    return originals;
}

// libsecret keeps the schema of a pending call by address, so a suffixed schema must
// outlive every call; one copy per distinct schema is made and kept for good. Its
// name takes part in every match, and every attribute is a text, as the suffixed
// values of numbers and Booleans are.
const SecretSchema* suffixedSchema(const SecretSchema* schema)
{
    std::string key = OVLAddSuffix(schema->name ? schema->name : "");
    key.push_back('\n');
    key += std::to_string(schema->flags);
    for (const auto& entry : schema->attributes) {
        if (!entry.name)
            break;
        key.append("\n").append(entry.name);
    }
    std::lock_guard lock(schemaCopiesMutex());
    auto& copy = (*suffixedCopies())[key];
    if (!copy) {
        copy = new SecretSchema(*schema);
        copy->name = (new std::string(OVLAddSuffix(schema->name ? schema->name : "")))->c_str();
        copy->flags = static_cast<SecretSchemaFlags>(copy->flags & ~SECRET_SCHEMA_DONT_MATCH_NAME);
        for (auto& entry : copy->attributes)
            entry.type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        copy->reserved = 0; // a static schema for libsecret: never reference-counted
        auto* original = new SecretSchema(*schema);
        original->name = schema->name ? (new std::string(schema->name))->c_str() : nullptr;
        original->reserved = 0;
        (*appSchemas())[copy] = original;
    }
    return copy;
}

// The schema as the app gave it, for one the library suffixed.
const SecretSchema* appSchemaOf(const SecretSchema* schema)
{
    std::lock_guard lock(schemaCopiesMutex());
    const auto found = appSchemas()->find(schema);
    return found == appSchemas()->end() ? schema : found->second;
}

// The schema and attributes of a call as the copy makes it: every value, and the
// schema's name, carry the Space's suffix. So an item of the copy matches no query of
// the original app or of another Space by any of the attributes the app uses, and a
// query of the copy matches only the copy's items.
class SuffixedCall {
public:
    SuffixedCall(const SecretSchema* schema, GHashTable* attributes, bool storing)
        : m_schema(schema ? suffixedSchema(schema) : nullptr), m_attributes(newTextTable())
    {
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        real_g_hash_table_iter_init.get()(&iter, attributes);
        while (real_g_hash_table_iter_next.get()(&iter, &key, &value))
            insertText(m_attributes, static_cast<const char*>(key),
                       OVLAddSuffix(static_cast<const char*>(value)).c_str());
        // An item stored with nothing to tell it apart is stored under the suffix alone.
        if (storing && !m_schema && isEmpty(m_attributes))
            insertText(m_attributes, kServiceAttribute, std::string(gSuffix).c_str());
    }
    ~SuffixedCall() { real_g_hash_table_unref.get()(m_attributes); }
    SuffixedCall(const SuffixedCall&) = delete;
    SuffixedCall& operator=(const SuffixedCall&) = delete;

    const SecretSchema* schema() const { return m_schema; }
    GHashTable* attributes() const { return m_attributes; }

private:
    const SecretSchema* m_schema;
    GHashTable* m_attributes;
};

// A query no item can answer: no item carries an attribute named by the suffix.
GHashTable* unanswerableQuery()
{
    GHashTable* query = newTextTable();
    insertText(query, std::string(gSuffix).c_str(), "");
    return query;
}

GList* keepOwnItems(GList* items)
{
    GList* link = items;
    while (link) {
        GList* next = link->next;
        auto* item = static_cast<SecretRetrievable*>(link->data);
        GHashTable* attributes = storedAttributes(item);
        const bool own = isOwnItem(attributes);
        if (attributes)
            real_g_hash_table_unref.get()(attributes);
        if (!own) {
            real_g_object_unref.get()(item);
            items = real_g_list_delete_link.get()(items, link);
        }
        link = next;
    }
    return items;
}

// Attributes as the app may see them: the suffix taken off every value; a service,
// server or schema name that was the suffix alone is left out.
GHashTable* OVLCleanAttributes(GHashTable* attributes)
{
    if (!attributes || tReadingStoredAttributes || !isOwnItem(attributes))
        return attributes;
    // The table may be shared with the item itself, so the cleaned one is a copy.
    GHashTable* cleaned = newTextTable();
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    real_g_hash_table_iter_init.get()(&iter, attributes);
    while (real_g_hash_table_iter_next.get()(&iter, &key, &value)) {
        const auto* name = static_cast<const char*>(key);
        const std::string_view kept = withoutSuffix(static_cast<const char*>(value), gSuffix);
        const bool serviceKey = std::strcmp(name, kServiceAttribute) == 0 ||
                                std::strcmp(name, kServerAttribute) == 0 ||
                                std::strcmp(name, kSchemaAttribute) == 0;
        if (serviceKey && kept.empty())
            continue;
        insertText(cleaned, name, std::string(kept).c_str());
    }
    real_g_hash_table_unref.get()(attributes);
    return cleaned;
}

// A call without a service works on the copy's own items: they are searched first,
// then the call is made on each by its full attributes, which match no other item
// than one of the copy's. The work goes through the layer the app called: the
// password functions, or those of a SecretService when one is given.
class OwnItemsCall {
public:
    OwnItemsCall(SecretService* service, GCancellable* cancellable, GAsyncReadyCallback callback,
                 gpointer userData)
        : m_service(service ? static_cast<SecretService*>(real_g_object_ref.get()(service)) : nullptr),
          m_cancellable(cancellable ? static_cast<GCancellable*>(real_g_object_ref.get()(cancellable))
                                    : nullptr),
          m_callback(callback), m_userData(userData)
    {
    }
    ~OwnItemsCall()
    {
        for (std::size_t i = m_next; i < m_items.size(); ++i)
            real_g_hash_table_unref.get()(m_items[i]);
        if (m_service)
            real_g_object_unref.get()(m_service);
        if (m_cancellable)
            real_g_object_unref.get()(m_cancellable);
    }
    OwnItemsCall(const OwnItemsCall&) = delete;
    OwnItemsCall& operator=(const OwnItemsCall&) = delete;

    void search(const SecretSchema* schema, GHashTable* attributes, GAsyncReadyCallback next)
    {
        const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
        if (m_service)
            real_secret_service_search.get()(m_service, schema, attributes, flags, m_cancellable, next, this);
        else
            real_secret_password_searchv.get()(schema, attributes, flags, m_cancellable, next, this);
    }

    // Collects the attributes of the own items found; a failed search finds none.
    void takeResult(GAsyncResult* result, bool firstOnly)
    {
        GError* error = nullptr;
        GList* found = m_service ? real_secret_service_search_finish.get()(m_service, result, &error)
                                 : real_secret_password_search_finish.get()(result, &error);
        if (error)
            real_g_error_free.get()(error);
        found = keepOwnItems(found);
        for (GList* link = found; link; link = link->next) {
            auto* item = static_cast<SecretRetrievable*>(link->data);
            if (!firstOnly || m_items.empty())
                if (GHashTable* attributes = storedAttributes(item))
                    m_items.push_back(attributes);
            real_g_object_unref.get()(item);
        }
        while (found)
            found = real_g_list_delete_link.get()(found, found);
    }

    // The caller hears of a lookup of the first own item, or of one that finds nothing.
    void lookUpFirst()
    {
        GHashTable* query = m_items.empty() ? unanswerableQuery() : m_items.front();
        m_next = m_items.size();
        if (m_service)
            real_secret_service_lookup.get()(m_service, nullptr, query, m_cancellable, m_callback,
                                             m_userData);
        else
            real_secret_password_lookupv.get()(nullptr, query, m_cancellable, m_callback, m_userData);
        real_g_hash_table_unref.get()(query);
    }

    // Removes the next own item; the caller hears of the last removal. True when done.
    bool clearNext(GAsyncReadyCallback next)
    {
        const bool last = m_items.empty() || m_next + 1 == m_items.size();
        GHashTable* query = m_items.empty() ? unanswerableQuery() : m_items[m_next++];
        const GAsyncReadyCallback callback = last ? m_callback : next;
        const gpointer userData = last ? m_userData : this;
        if (m_service)
            real_secret_service_clear.get()(m_service, nullptr, query, m_cancellable, callback, userData);
        else
            real_secret_password_clearv.get()(nullptr, query, m_cancellable, callback, userData);
        real_g_hash_table_unref.get()(query);
        return last;
    }

    void finishClear(GAsyncResult* result)
    {
        GError* error = nullptr;
        if (m_service)
            real_secret_service_clear_finish.get()(m_service, result, &error);
        else
            real_secret_password_clear_finish.get()(result, &error);
        if (error)
            real_g_error_free.get()(error);
    }

private:
    SecretService* m_service;
    GCancellable* m_cancellable;
    GAsyncReadyCallback m_callback;
    gpointer m_userData;
    std::vector<GHashTable*> m_items;
    std::size_t m_next = 0;
};

// Called by GLib: nothing may leave these.
void lookUpFirstOwnItem(GObject*, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<OwnItemsCall*>(data);
    try {
        call->takeResult(result, /*firstOnly=*/true);
        call->lookUpFirst();
    } catch (...) {
    }
    delete call;
}

void clearNextOwnItem(GObject*, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<OwnItemsCall*>(data);
    try {
        call->finishClear(result);
        if (!call->clearNext(clearNextOwnItem))
            return;
    } catch (...) {
    }
    delete call;
}

void clearOwnItems(GObject*, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<OwnItemsCall*>(data);
    try {
        call->takeResult(result, /*firstOnly=*/false);
        if (!call->clearNext(clearNextOwnItem))
            return;
    } catch (...) {
    }
    delete call;
}

// Makes a call of the app in the copy's own form when the suffix rules apply. A
// query that names nothing (no attribute, no schema) would match every item in the
// keyring: it goes to `overAllItems` instead, which reaches the copy's items alone.
template <typename Call, typename OverAllItems>
void callInSpace(const SecretSchema* schema, GHashTable* attributes, bool storing, Call call,
                 OverAllItems overAllItems)
{
    try {
        if (suffixRulesApply() && attributes) {
            if (!storing && !schema && isEmpty(attributes)) {
                overAllItems();
            } else {
                SuffixedCall suffixed(schema, attributes, storing);
                call(suffixed.schema(), suffixed.attributes());
            }
            return;
        }
    } catch (...) {
        // Never let a call through unchanged that the copy meant for its own items.
        return;
    }
    call(schema, attributes);
}

constexpr auto kAlwaysNamed = [] {};

// A lookup or removal: with a service, of the copy's item of that service; without,
// of the copy's own items, which are searched first and then handled by `onOwnItems`.
template <typename Call>
void callOnItems(Call real, GAsyncReadyCallback onOwnItems, SecretService* service,
                 const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                 GAsyncReadyCallback callback, gpointer userData)
{
    callInSpace(schema, attributes, /*storing=*/false, real, [&] {
        (new OwnItemsCall(service, cancellable, callback, userData))->search(schema, attributes, onOwnItems);
    });
}

// The items of a search as the app may see them: the copy's own alone.
GList* ownItemsForApp(GList* items)
{
    try {
        if (suffixRulesApply())
            return keepOwnItems(items);
    } catch (...) {
    }
    return items;
}

template <typename Item> GHashTable* attributesForApp(GHashTable* (*real)(Item*), Item* item)
{
    if (!real)
        return nullptr;
    GHashTable* attributes = real(item);
    try {
        if (suffixRulesApply())
            return OVLCleanAttributes(attributes);
    } catch (...) {
    }
    return attributes;
}

// Copies made before every attribute carried the suffix kept their items in an earlier
// form: only the service carried it (the `service` or `server` attribute, or for a
// schema with neither, the schema's name; an item stored with none of them got a
// `service` of the suffix alone), every other attribute as the app gave it. A lookup
// of the copy that finds nothing looks for its item in that form too, and moves it
// into the present one, so the copy keeps its sign-in and the original app and other
// Spaces lose sight of it. Nothing of this runs before such a lookup misses.

class OwnCalls {
public:
    OwnCalls() : m_previous(tOwnCalls) { tOwnCalls = true; }
    ~OwnCalls() { tOwnCalls = m_previous; }
    OwnCalls(const OwnCalls&) = delete;
    OwnCalls& operator=(const OwnCalls&) = delete;

private:
    bool m_previous;
};

const char* attributeValue(GHashTable* attributes, const char* name)
{
    return static_cast<const char*>(real_g_hash_table_lookup.get()(attributes, name));
}

const char* declaredServiceKey(const SecretSchema* schema)
{
    for (const char* name : {kServiceAttribute, kServerAttribute})
        for (const auto& entry : schema->attributes) {
            if (!entry.name)
                break;
            if (std::strcmp(entry.name, name) == 0 && entry.type == SECRET_SCHEMA_ATTRIBUTE_STRING)
                return name;
        }
    return nullptr;
}

// The copy's query in the earlier form, from the schema and attributes as the app gave
// them. It names the schema itself: the search that takes it goes out without one.
GHashTable* earlierFormQuery(const SecretSchema* schema, GHashTable* attributes)
{
    GHashTable* query = copyTextTable(attributes);
    const char* serviceKey = nullptr;
    if (schema) {
        serviceKey = declaredServiceKey(schema);
        const bool nameIsService = !serviceKey;
        if (schema->name && (nameIsService || !(schema->flags & SECRET_SCHEMA_DONT_MATCH_NAME)))
            insertText(query, kSchemaAttribute,
                       nameIsService ? OVLAddSuffix(schema->name).c_str() : schema->name);
    } else {
        for (const char* name : {kServiceAttribute, kServerAttribute})
            if (!serviceKey && attributeValue(attributes, name))
                serviceKey = name;
    }
    if (serviceKey)
        if (const char* service = attributeValue(attributes, serviceKey))
            insertText(query, serviceKey, OVLAddSuffix(service).c_str());
    return query;
}

// An item of the copy in the earlier form: its service carries the suffix, not every
// other attribute does.
bool isEarlierFormItem(GHashTable* attributes)
{
    if (!attributes || isOwnItem(attributes))
        return false;
    for (const char* name : {kServiceAttribute, kServerAttribute, kSchemaAttribute})
        if (const char* value = attributeValue(attributes, name))
            return endsWith(value, gSuffix);
    return false;
}

// Stores the item's secret anew with every attribute suffixed, then removes the item;
// an item whose secret could not be stored anew stays for the next lookup. Its secret.
SecretValue* moveIntoPresentForm(SecretItem* item, GHashTable* attributes)
{
    GError* loadError = nullptr;
    const bool loaded = real_secret_item_load_secret_sync.get()(item, nullptr, &loadError);
    if (loadError)
        real_g_error_free.get()(loadError);
    SecretValue* secret = loaded ? real_secret_item_get_secret.get()(item) : nullptr;
    if (!secret)
        return nullptr;
    GHashTable* present = newTextTable();
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    real_g_hash_table_iter_init.get()(&iter, attributes);
    while (real_g_hash_table_iter_next.get()(&iter, &key, &value))
        insertText(present, static_cast<const char*>(key),
                   OVLAddSuffix(static_cast<const char*>(value)).c_str());
    gchar* label = real_secret_item_get_label.get()(item);
    GError* error = nullptr;
    const bool stored = real_secret_service_store_sync.get()(
        nullptr, nullptr, present, SECRET_COLLECTION_DEFAULT, label ? label : "", secret, nullptr, &error);
    if (stored)
        real_secret_item_delete_sync.get()(item, nullptr, &error);
    if (error)
        real_g_error_free.get()(error);
    real_g_free.get()(label);
    real_g_hash_table_unref.get()(present);
    return secret;
}

// The first item of the copy in the earlier form that `query` finds, moved into the
// present form; its secret, or nothing.
SecretValue* moveEarlierFormItem(GHashTable* query)
{
    const OwnCalls own;
    // Only the item moved has its secret loaded: the query may also find the original
    // app's items and other Spaces', whose secrets have no business in this process.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    GError* error = nullptr;
    GList* items = real_secret_service_search_sync.get()(nullptr, nullptr, query, flags, nullptr, &error);
    if (error)
        real_g_error_free.get()(error);
    SecretValue* secret = nullptr;
    while (items) {
        auto* item = static_cast<SecretItem*>(items->data);
        if (!secret) {
            GHashTable* attributes = real_secret_item_get_attributes.get()(item);
            if (isEarlierFormItem(attributes))
                secret = moveIntoPresentForm(item, attributes);
            if (attributes)
                real_g_hash_table_unref.get()(attributes);
        }
        real_g_object_unref.get()(item);
        items = real_g_list_delete_link.get()(items, items);
    }
    return secret;
}

constexpr const char* kEarlierFormQuery = "ovl-earlier-form-query";

// A lookup of the copy on its way: its result is marked with the query in the earlier
// form before the caller hears of it, so that its finish can turn to that form.
struct MarkedLookup {
    GAsyncReadyCallback callback;
    gpointer userData;
    GHashTable* earlierQuery;
};

// Called by GLib: nothing may leave it.
void markLookupResult(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* lookup = static_cast<MarkedLookup*>(data);
    real_g_object_set_data_full.get()(reinterpret_cast<GObject*>(result), kEarlierFormQuery,
                                      lookup->earlierQuery,
                                      reinterpret_cast<GDestroyNotify>(real_g_hash_table_unref.get()));
    const GAsyncReadyCallback callback = lookup->callback;
    const gpointer userData = lookup->userData;
    delete lookup;
    if (callback)
        callback(source, result, userData);
}

// The app's attributes from ones the library suffixed (libsecret hands the password
// functions' suffixed calls on to the service-level ones).
GHashTable* appAttributesOf(GHashTable* attributes)
{
    GHashTable* plain = newTextTable();
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    real_g_hash_table_iter_init.get()(&iter, attributes);
    while (real_g_hash_table_iter_next.get()(&iter, &key, &value))
        insertText(plain, static_cast<const char*>(key),
                   std::string(withoutSuffix(static_cast<const char*>(value), gSuffix)).c_str());
    return plain;
}

MarkedLookup* markedLookup(const SecretSchema* schema, GHashTable* attributes, GAsyncReadyCallback callback,
                           gpointer userData)
{
    if (!real_g_object_set_data_full || !real_g_object_get_data)
        return nullptr;
    GHashTable* plain = appAttributesOf(attributes);
    GHashTable* query = earlierFormQuery(schema ? appSchemaOf(schema) : nullptr, plain);
    real_g_hash_table_unref.get()(plain);
    return new MarkedLookup{callback, userData, query};
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void
secret_password_storev(const SecretSchema* schema, GHashTable* attributes, const gchar* collection,
                       const gchar* label, const gchar* password, GCancellable* cancellable,
                       GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_password_storev.get();
    if (!real)
        return;
    callInSpace(
        schema, attributes, /*storing=*/true,
        [&](const SecretSchema* s, GHashTable* a) {
            real(s, a, collection, label, password, cancellable, callback, user_data);
        },
        kAlwaysNamed);
}

__attribute__((visibility("default"))) void
secret_password_storev_binary(const SecretSchema* schema, GHashTable* attributes, const gchar* collection,
                              const gchar* label, SecretValue* value, GCancellable* cancellable,
                              GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_password_storev_binary.get();
    if (!real)
        return;
    callInSpace(
        schema, attributes, /*storing=*/true,
        [&](const SecretSchema* s, GHashTable* a) {
            real(s, a, collection, label, value, cancellable, callback, user_data);
        },
        kAlwaysNamed);
}

__attribute__((visibility("default"))) void
secret_password_lookupv(const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                        GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_password_lookupv.get();
    if (!real)
        return;
    callOnItems([&](const SecretSchema* s, GHashTable* a) { real(s, a, cancellable, callback, user_data); },
                lookUpFirstOwnItem, nullptr, schema, attributes, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) void
secret_password_clearv(const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                       GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_password_clearv.get();
    if (!real)
        return;
    callOnItems([&](const SecretSchema* s, GHashTable* a) { real(s, a, cancellable, callback, user_data); },
                clearOwnItems, nullptr, schema, attributes, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) void
secret_password_searchv(const SecretSchema* schema, GHashTable* attributes, SecretSearchFlags flags,
                        GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_password_searchv.get();
    if (!real)
        return;
    // A search over all items goes out as asked; its finish keeps only the copy's own.
    callInSpace(
        schema, attributes, /*storing=*/false,
        [&](const SecretSchema* s, GHashTable* a) { real(s, a, flags, cancellable, callback, user_data); },
        [&] { real(schema, attributes, flags, cancellable, callback, user_data); });
}

__attribute__((visibility("default"))) GList* secret_password_search_finish(GAsyncResult* result,
                                                                            GError** error)
{
    const auto real = real_secret_password_search_finish.get();
    return real ? ownItemsForApp(real(result, error)) : nullptr;
}

__attribute__((visibility("default"))) GHashTable* secret_retrievable_get_attributes(SecretRetrievable* self)
{
    return attributesForApp(real_secret_retrievable_get_attributes.get(), self);
}

__attribute__((visibility("default"))) GHashTable* secret_item_get_attributes(SecretItem* self)
{
    return attributesForApp(real_secret_item_get_attributes.get(), self);
}

// The same rules for apps that use a SecretService and its items directly.

__attribute__((visibility("default"))) void
secret_service_store(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                     const gchar* collection, const gchar* label, SecretValue* value,
                     GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_service_store.get();
    if (!real)
        return;
    callInSpace(
        schema, attributes, /*storing=*/true,
        [&](const SecretSchema* s, GHashTable* a) {
            real(service, s, a, collection, label, value, cancellable, callback, user_data);
        },
        kAlwaysNamed);
}

__attribute__((visibility("default"))) void
secret_item_create(SecretCollection* collection, const SecretSchema* schema, GHashTable* attributes,
                   const gchar* label, SecretValue* value, SecretItemCreateFlags flags,
                   GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_item_create.get();
    if (!real)
        return;
    callInSpace(
        schema, attributes, /*storing=*/true,
        [&](const SecretSchema* s, GHashTable* a) {
            real(collection, s, a, label, value, flags, cancellable, callback, user_data);
        },
        kAlwaysNamed);
}

// New attributes replace all old ones, so an item of the copy keeps its suffix.
__attribute__((visibility("default"))) void
secret_item_set_attributes(SecretItem* self, const SecretSchema* schema, GHashTable* attributes,
                           GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_item_set_attributes.get();
    if (!real)
        return;
    callInSpace(
        schema, attributes, /*storing=*/true,
        [&](const SecretSchema* s, GHashTable* a) { real(self, s, a, cancellable, callback, user_data); },
        kAlwaysNamed);
}

// The synchronous form does not go through the asynchronous one.
__attribute__((visibility("default"))) gboolean
secret_item_set_attributes_sync(SecretItem* self, const SecretSchema* schema, GHashTable* attributes,
                                GCancellable* cancellable, GError** error)
{
    const auto real = real_secret_item_set_attributes_sync.get();
    if (!real)
        return FALSE;
    gboolean done = FALSE;
    callInSpace(
        schema, attributes, /*storing=*/true,
        [&](const SecretSchema* s, GHashTable* a) { done = real(self, s, a, cancellable, error); },
        kAlwaysNamed);
    return done;
}

__attribute__((visibility("default"))) void
secret_service_lookup(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_service_lookup.get();
    if (!real)
        return;
    callOnItems(
        [&](const SecretSchema* s, GHashTable* a) {
            MarkedLookup* marked =
                a && suffixRulesApply() ? markedLookup(s, a, callback, user_data) : nullptr;
            if (marked)
                real(service, s, a, cancellable, markLookupResult, marked);
            else
                real(service, s, a, cancellable, callback, user_data);
        },
        lookUpFirstOwnItem, service, schema, attributes, cancellable, callback, user_data);
}

// A lookup of the copy that found nothing turns to the item's earlier form.
__attribute__((visibility("default"))) SecretValue*
secret_service_lookup_finish(SecretService* service, GAsyncResult* result, GError** error)
{
    const auto real = real_secret_service_lookup_finish.get();
    if (!real)
        return nullptr;
    GError* failure = nullptr;
    SecretValue* value = real(service, result, &failure);
    if (failure) {
        if (error)
            *error = failure;
        else
            real_g_error_free.get()(failure);
        return value;
    }
    try {
        if (!value && suffixRulesApply() && real_g_object_get_data)
            if (auto* query = static_cast<GHashTable*>(
                    real_g_object_get_data.get()(reinterpret_cast<GObject*>(result), kEarlierFormQuery)))
                value = moveEarlierFormItem(query);
    } catch (...) {
    }
    return value;
}

__attribute__((visibility("default"))) void
secret_service_clear(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                     GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    const auto real = real_secret_service_clear.get();
    if (!real)
        return;
    callOnItems(
        [&](const SecretSchema* s, GHashTable* a) { real(service, s, a, cancellable, callback, user_data); },
        clearOwnItems, service, schema, attributes, cancellable, callback, user_data);
}

__attribute__((visibility("default"))) void
secret_service_search(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                      SecretSearchFlags flags, GCancellable* cancellable, GAsyncReadyCallback callback,
                      gpointer user_data)
{
    const auto real = real_secret_service_search.get();
    if (!real)
        return;
    callInSpace(
        schema, attributes, /*storing=*/false,
        [&](const SecretSchema* s, GHashTable* a) {
            real(service, s, a, flags, cancellable, callback, user_data);
        },
        [&] { real(service, schema, attributes, flags, cancellable, callback, user_data); });
}

__attribute__((visibility("default"))) GList*
secret_service_search_finish(SecretService* service, GAsyncResult* result, GError** error)
{
    const auto real = real_secret_service_search_finish.get();
    return real ? ownItemsForApp(real(service, result, error)) : nullptr;
}

// Searches without going through the asynchronous form, so it is filtered here too.
__attribute__((visibility("default"))) GList*
secret_service_search_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                           SecretSearchFlags flags, GCancellable* cancellable, GError** error)
{
    const auto real = real_secret_service_search_sync.get();
    if (!real)
        return nullptr;
    GList* items = nullptr;
    callInSpace(
        schema, attributes, /*storing=*/false,
        [&](const SecretSchema* s, GHashTable* a) { items = real(service, s, a, flags, cancellable, error); },
        [&] { items = real(service, schema, attributes, flags, cancellable, error); });
    return ownItemsForApp(items);
}

} // extern "C"

// Single-instance bus names of a copy that speaks D-Bus through GLib outside its
// application class: names claimed with g_bus_own_name, and the app's calls, proxies
// and questions to the bus about them, follow the Space's form as on the libdbus side
// (see BusNames.h).

#include "BusNames.h"
#include "GLibCalls.h"
#include "ProcessGate.h"
#include "RealGio.h"
#include "RealGLib.h"
#include "ShimState.h"
#include "ShimText.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ovl::shim;
using namespace ovl::shim::glib;

namespace {

constexpr const char* kBus = "org.freedesktop.DBus";

const GVariantType* typeOf(const char* text)
{
    // A variant type is its type string (G_VARIANT_TYPE would call into GLib to check it).
    return reinterpret_cast<const GVariantType*>(text);
}

bool canEditBusCalls()
{
    return glib::available() && real_g_dbus_connection_call_sync && real_g_variant_is_of_type &&
           real_g_variant_get_child_value && real_g_variant_get_string && real_g_variant_get_uint32 &&
           real_g_variant_get_boolean && real_g_variant_new && real_g_variant_unref;
}

// The name a copy claims in place of `name`, remembered as the app's own.
std::optional<std::string> claimedName(const gchar* name)
{
    if (!name || !separatesBusNames())
        return std::nullopt;
    std::string spaced = spaceBusName(name, gShortID);
    if (spaced.empty())
        return std::nullopt;
    rememberAppBusName(name);
    return spaced;
}

// The name a copy calls in place of `name`: the Space's form of the app's own names.
std::optional<std::string> calledName(const gchar* name)
{
    if (!name || !separatesBusNames() || !isAppBusName(name))
        return std::nullopt;
    std::string spaced = spaceBusName(name, gShortID);
    return spaced.empty() ? std::nullopt : std::optional(spaced);
}

const gchar* nameToUse(const gchar* name, const std::optional<std::string>& spaced)
{
    return spaced ? spaced->c_str() : name;
}

// The first value of the bus's reply to a question about `name`; owned, or nothing.
GVariant* askBus(GDBusConnection* connection, const char* method, const std::string& name,
                 const char* replyType)
{
    GError* error = nullptr;
    GVariant* reply = real_g_dbus_connection_call_sync.get()(
        connection, kBus, "/org/freedesktop/DBus", kBus, method,
        real_g_variant_new.get()("(s)", name.c_str()), typeOf(replyType), G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, &error);
    if (error)
        real_g_error_free.get()(error);
    if (!reply)
        return nullptr;
    GVariant* value = real_g_variant_get_child_value.get()(reply, 0);
    real_g_variant_unref.get()(reply);
    return value;
}

bool hasOwner(GDBusConnection* connection, const std::string& name)
{
    GVariant* owned = askBus(connection, "NameHasOwner", name, "(b)");
    const bool answer = owned && real_g_variant_get_boolean.get()(owned);
    if (owned)
        real_g_variant_unref.get()(owned);
    return answer;
}

// Whether another process of the same program holds `name` outside the Space (not a
// program the copy's app started).
bool heldBySameProgram(GDBusConnection* connection, const std::string& name)
{
    GVariant* owner = askBus(connection, "GetConnectionUnixProcessID", name, "(u)");
    if (!owner)
        return false;
    const auto pid = static_cast<pid_t>(real_g_variant_get_uint32.get()(owner));
    real_g_variant_unref.get()(owner);
    static const std::string ownProgram = programName(getpid());
    return pid > 0 && pid != getpid() && !ownProgram.empty() && programName(pid) == ownProgram &&
           !isStartedByThisApp(pid);
}

bool isOneOf(const gchar* method, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (std::strcmp(method, name) == 0)
            return true;
    return false;
}

// The Space's form of the name a call to the bus is about, when it is the app's.
std::optional<std::string> busQuestionName(GDBusConnection* connection, const gchar* method, const char* name)
{
    const std::string given(name);
    const std::string spaced = spaceBusName(given, gShortID);
    if (spaced.empty())
        return std::nullopt;
    if (isOneOf(method, {"RequestName", "ReleaseName"})) {
        rememberAppBusName(given);
        return spaced;
    }
    if (!isOneOf(method, {"NameHasOwner", "GetNameOwner", "StartServiceByName", "GetConnectionUnixProcessID",
                          "GetConnectionUnixUser", "GetConnectionCredentials"}))
        return std::nullopt;
    if (isAppBusName(given))
        return spaced;
    if (isRecentlySharedBusName(given))
        return std::nullopt;
    if (hasOwner(connection, spaced) || heldBySameProgram(connection, given)) {
        rememberAppBusName(given);
        return spaced;
    }
    rememberSharedBusName(given);
    return std::nullopt;
}

constexpr const char* kListingConnection = "ovl-listing-connection";

// A list of the bus's names on its way: its result is marked with the connection
// before the caller hears of it, so that its finish can edit the list.
struct MarkedListing {
    GAsyncReadyCallback callback;
    gpointer userData;
};

// Called by GLib: nothing may leave it.
void markListingResult(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* listing = static_cast<MarkedListing*>(data);
    real_g_object_set_data.get()(reinterpret_cast<GObject*>(result), kListingConnection, source);
    const GAsyncReadyCallback callback = listing->callback;
    const gpointer userData = listing->userData;
    delete listing;
    if (callback)
        callback(source, result, userData);
}

} // namespace

namespace ovl::shim {

bool gioListsBusNames(const gchar* busName, const gchar* method)
{
    return busName && method && std::strcmp(busName, kBus) == 0 && std::strcmp(method, "ListNames") == 0 &&
           separatesBusNames() && canEditBusCalls() && real_g_variant_n_children && real_g_variant_new_strv &&
           real_g_variant_new_tuple && real_g_object_set_data && real_g_object_get_data;
}

// The list of names as the copy sees it (as on the libdbus side); takes `reply`.
GVariant* gioNamesForCopy(GDBusConnection* connection, GVariant* reply)
{
    try {
        if (!reply || !connection || !real_g_variant_is_of_type.get()(reply, typeOf("(as)")))
            return reply;
        GVariant* list = real_g_variant_get_child_value.get()(reply, 0);
        const gsize count = real_g_variant_n_children.get()(list);
        std::vector<std::string> names;
        for (gsize i = 0; i < count; ++i) {
            GVariant* item = real_g_variant_get_child_value.get()(list, i);
            const std::string text = real_g_variant_get_string.get()(item, nullptr);
            real_g_variant_unref.get()(item);
            const BusNameReading reading = readBusName(text, gShortID);
            if (reading.space == BusNameSpace::Other)
                continue;
            std::string name(reading.appName);
            if (reading.space == BusNameSpace::This) {
                rememberAppBusName(name);
            } else if (!spaceBusName(name, gShortID).empty() && !isRecentlySharedBusName(name)) {
                if (heldBySameProgram(connection, name))
                    continue;
                rememberSharedBusName(name);
            }
            names.push_back(std::move(name));
        }
        real_g_variant_unref.get()(list);
        std::vector<const gchar*> texts;
        for (const std::string& name : names)
            texts.push_back(name.c_str());
        GVariant* array = real_g_variant_new_strv.get()(texts.data(), static_cast<gssize>(texts.size()));
        GVariant* edited = real_g_variant_ref_sink.get()(real_g_variant_new_tuple.get()(&array, 1));
        real_g_variant_unref.get()(reply);
        return edited;
    } catch (...) {
    }
    return reply;
}

// The callback and data an asynchronous ListNames call is made with, so that its
// result is marked; the caller's own when the call is none.
void gioMarkListing(const gchar* busName, const gchar* method, GAsyncReadyCallback& callback,
                    gpointer& userData)
{
    try {
        if (!gioListsBusNames(busName, method))
            return;
        userData = new MarkedListing{callback, userData};
        callback = markListingResult;
    } catch (...) {
    }
}

GVariant* gioFinishListing(GDBusConnection* connection, GAsyncResult* result, GVariant* reply)
{
    try {
        if (reply && real_g_object_get_data &&
            real_g_object_get_data.get()(reinterpret_cast<GObject*>(result), kListingConnection))
            return gioNamesForCopy(connection, reply);
    } catch (...) {
    }
    return reply;
}

// Used by the GDBus call entry points (GioNotifications.cpp). With a connection, a
// name the app calls before it claims or asks about it is looked into as a question.
const gchar* gioBusNameForCopy(const gchar* busName, std::string& storage, GDBusConnection* connection)
{
    try {
        if (auto spaced = calledName(busName)) {
            storage = std::move(*spaced);
            return storage.c_str();
        }
        if (!connection || !busName || !separatesBusNames() || !canEditBusCalls() ||
            spaceBusName(busName, gShortID).empty() || isRecentlySharedBusName(busName))
            return busName;
        if (auto spaced = busQuestionName(connection, "NameHasOwner", busName)) {
            storage = std::move(*spaced);
            return storage.c_str();
        }
    } catch (...) {
    }
    return busName;
}

GVariant* gioBusParametersForCopy(GDBusConnection* connection, const gchar* busName, const gchar* method,
                                  GVariant* parameters)
{
    try {
        if (!parameters || !busName || !method || std::strcmp(busName, kBus) != 0 || !separatesBusNames() ||
            !canEditBusCalls())
            return parameters;
        const bool withFlags = real_g_variant_is_of_type.get()(parameters, typeOf("(su)"));
        if (!withFlags && !real_g_variant_is_of_type.get()(parameters, typeOf("(s)")))
            return parameters;
        GVariant* first = real_g_variant_get_child_value.get()(parameters, 0);
        const std::string name = real_g_variant_get_string.get()(first, nullptr);
        real_g_variant_unref.get()(first);
        const auto spaced = busQuestionName(connection, method, name.c_str());
        if (!spaced)
            return parameters;
        GVariant* edited = nullptr;
        if (withFlags) {
            GVariant* flags = real_g_variant_get_child_value.get()(parameters, 1);
            edited =
                real_g_variant_new.get()("(su)", spaced->c_str(), real_g_variant_get_uint32.get()(flags));
            real_g_variant_unref.get()(flags);
        } else {
            edited = real_g_variant_new.get()("(s)", spaced->c_str());
        }
        consumeArgument(parameters);
        return edited;
    } catch (...) {
    }
    return parameters;
}

} // namespace ovl::shim

namespace {

// The four ways to own a bus name: each claims the Space's form of the app's name.
template <typename Function, typename Call>
guint ownName(const RealFunction<Function>& real, const gchar* name, Call call)
{
    const auto function = real.get();
    if (!function)
        return 0;
    std::optional<std::string> spaced;
    try {
        spaced = claimedName(name);
    } catch (...) {
    }
    return call(function, nameToUse(name, spaced));
}

// The four ways to make a proxy: a proxy of the app's own name reaches the instance of
// the Space.
template <typename Function, typename Call>
auto proxyFor(const RealFunction<Function>& real, const gchar* name, GDBusConnection* connection, Call call)
{
    const auto function = real.get();
    using Result = decltype(call(function, name));
    if (!function)
        return Result();
    std::string storage;
    return call(function, gioBusNameForCopy(name, storage, connection));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) guint
g_bus_own_name(GBusType bus_type, const gchar* name, GBusNameOwnerFlags flags,
               GBusAcquiredCallback bus_acquired, GBusNameAcquiredCallback name_acquired,
               GBusNameLostCallback name_lost, gpointer user_data, GDestroyNotify user_data_free_func)
{
    return ownName(real_g_bus_own_name, name, [&](auto real, const gchar* owned) {
        return real(bus_type, owned, flags, bus_acquired, name_acquired, name_lost, user_data,
                    user_data_free_func);
    });
}

__attribute__((visibility("default"))) guint
g_bus_own_name_on_connection(GDBusConnection* connection, const gchar* name, GBusNameOwnerFlags flags,
                             GBusNameAcquiredCallback name_acquired, GBusNameLostCallback name_lost,
                             gpointer user_data, GDestroyNotify user_data_free_func)
{
    return ownName(real_g_bus_own_name_on_connection, name, [&](auto real, const gchar* owned) {
        return real(connection, owned, flags, name_acquired, name_lost, user_data, user_data_free_func);
    });
}

__attribute__((visibility("default"))) guint
g_bus_own_name_with_closures(GBusType bus_type, const gchar* name, GBusNameOwnerFlags flags,
                             GClosure* bus_acquired_closure, GClosure* name_acquired_closure,
                             GClosure* name_lost_closure)
{
    return ownName(real_g_bus_own_name_with_closures, name, [&](auto real, const gchar* owned) {
        return real(bus_type, owned, flags, bus_acquired_closure, name_acquired_closure, name_lost_closure);
    });
}

__attribute__((visibility("default"))) guint
g_bus_own_name_on_connection_with_closures(GDBusConnection* connection, const gchar* name,
                                           GBusNameOwnerFlags flags, GClosure* name_acquired_closure,
                                           GClosure* name_lost_closure)
{
    return ownName(real_g_bus_own_name_on_connection_with_closures, name, [&](auto real, const gchar* owned) {
        return real(connection, owned, flags, name_acquired_closure, name_lost_closure);
    });
}

__attribute__((visibility("default"))) void
g_dbus_proxy_new(GDBusConnection* connection, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                 const gchar* name, const gchar* object_path, const gchar* interface_name,
                 GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    proxyFor(real_g_dbus_proxy_new, name, connection, [&](auto real, const gchar* used) {
        real(connection, flags, info, used, object_path, interface_name, cancellable, callback, user_data);
    });
}

__attribute__((visibility("default"))) GDBusProxy*
g_dbus_proxy_new_sync(GDBusConnection* connection, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                      const gchar* name, const gchar* object_path, const gchar* interface_name,
                      GCancellable* cancellable, GError** error)
{
    return proxyFor(real_g_dbus_proxy_new_sync, name, connection, [&](auto real, const gchar* used) {
        return real(connection, flags, info, used, object_path, interface_name, cancellable, error);
    });
}

__attribute__((visibility("default"))) void
g_dbus_proxy_new_for_bus(GBusType bus_type, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                         const gchar* name, const gchar* object_path, const gchar* interface_name,
                         GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    proxyFor(real_g_dbus_proxy_new_for_bus, name, nullptr, [&](auto real, const gchar* used) {
        real(bus_type, flags, info, used, object_path, interface_name, cancellable, callback, user_data);
    });
}

__attribute__((visibility("default"))) GDBusProxy*
g_dbus_proxy_new_for_bus_sync(GBusType bus_type, GDBusProxyFlags flags, GDBusInterfaceInfo* info,
                              const gchar* name, const gchar* object_path, const gchar* interface_name,
                              GCancellable* cancellable, GError** error)
{
    return proxyFor(real_g_dbus_proxy_new_for_bus_sync, name, nullptr, [&](auto real, const gchar* used) {
        return real(bus_type, flags, info, used, object_path, interface_name, cancellable, error);
    });
}

} // extern "C"

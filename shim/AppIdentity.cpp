// Single-instance identity of a copy. A GApplication that finds its application id
// already taken on the session bus hands its work to the process holding it, so a copy
// would open the original app's window instead of its own. Each copy's id carries the
// Space's short id, giving the original and every copy an identity of its own.

#include "GLibCalls.h"
#include "RealFunction.h"
#include "RealGio.h"
#include "ShimState.h"
#include "ShimText.h"

#include <optional>
#include <string>

using namespace ovl::shim;

extern "C" {
// Toolkit constructors that build their GApplication without g_application_new.
GApplication* gtk_application_new(const gchar* application_id, GApplicationFlags flags);
GApplication* adw_application_new(const gchar* application_id, GApplicationFlags flags);
}

namespace {

OVL_REAL_FUNCTION(gtk_application_new, kGtk3);
OVL_REAL_FUNCTION(adw_application_new, kAdwaita);

// The id this copy uses in place of `applicationID`, or nothing to keep it.
std::optional<std::string> spaceID(const gchar* applicationID)
{
    if (!gActive || !gNative || !applicationID || !*applicationID)
        return std::nullopt;
    std::string id = spaceApplicationID(applicationID, gShortID);
    const auto isValid = real_g_application_id_is_valid.get();
    if (id == applicationID || !isValid || !isValid(id.c_str()))
        return std::nullopt;
    return id;
}

// For ids set another way (a property at construction): moved into the Space before
// the application claims its name on the bus.
void claimSpaceIdentity(GApplication* application)
{
    const auto getID = real_g_application_get_application_id.get();
    const auto isRegistered = real_g_application_get_is_registered.get();
    const auto setID = real_g_application_set_application_id.get();
    if (!application || !getID || !isRegistered || !setID || isRegistered(application))
        return;
    if (auto id = spaceID(getID(application)))
        setID(application, id->c_str());
}

template <typename Constructor>
GApplication* constructInSpace(Constructor real, const gchar* applicationID, GApplicationFlags flags)
{
    if (!real)
        return nullptr;
    try {
        if (auto id = spaceID(applicationID))
            return real(id->c_str(), flags);
    } catch (...) {
    }
    return real(applicationID, flags);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) GApplication* g_application_new(const gchar* application_id,
                                                                       GApplicationFlags flags)
{
    return constructInSpace(real_g_application_new.get(), application_id, flags);
}

__attribute__((visibility("default"))) GApplication* gtk_application_new(const gchar* application_id,
                                                                         GApplicationFlags flags)
{
    return constructInSpace(real_gtk_application_new.get(), application_id, flags);
}

__attribute__((visibility("default"))) GApplication* adw_application_new(const gchar* application_id,
                                                                         GApplicationFlags flags)
{
    return constructInSpace(real_adw_application_new.get(), application_id, flags);
}

__attribute__((visibility("default"))) void g_application_set_application_id(GApplication* application,
                                                                             const gchar* application_id)
{
    const auto real = real_g_application_set_application_id.get();
    if (!real)
        return;
    try {
        if (auto id = spaceID(application_id)) {
            real(application, id->c_str());
            return;
        }
    } catch (...) {
    }
    real(application, application_id);
}

__attribute__((visibility("default"))) gboolean
g_application_register(GApplication* application, GCancellable* cancellable, GError** error)
{
    const auto real = real_g_application_register.get();
    if (!real)
        return FALSE;
    try {
        claimSpaceIdentity(application);
    } catch (...) {
    }
    return real(application, cancellable, error);
}

__attribute__((visibility("default"))) int g_application_run(GApplication* application, int argc, char** argv)
{
    const auto real = real_g_application_run.get();
    if (!real)
        return 1;
    try {
        claimSpaceIdentity(application);
    } catch (...) {
    }
    return real(application, argc, argv);
}

} // extern "C"

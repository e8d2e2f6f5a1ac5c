/*
 * Finds and sets the application that opens a URL scheme, translating between application bundles
 * and the desktop entries that stand for them. Lookups go from a scheme or bundle identifier to a
 * desktop entry, and on to the bundle registered for it, if there is one. Setting goes the other
 * way: desktopIdOf turns the application into an entry's file name, registering a bundle first
 * where needed, and DefaultHandlers records that name under a lock.
 */
#include "platform/SchemeDefaults.h"

#include "platform/AppRegistration.h"
#include "platform/DefaultHandlers.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"

#include <mutex>
#include <stdexcept>

namespace ovl::platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDesktopSuffix = ".desktop";

// Asks for a regular file as well as the suffix, so a bundle folder whose name ends in .desktop is
// not taken for an entry.
bool isDesktopEntryFile(const fs::path& application)
{
    std::error_code error;
    return application.extension() == kDesktopSuffix && fs::is_regular_file(application, error);
}

// Compares resolved paths, so a link and its target count as the same application. If either
// cannot be resolved, the spelling decides, and /a/./b still equals /a/b.
bool samePath(const fs::path& a, const fs::path& b)
{
    std::error_code errorA, errorB;
    auto canonicalA = fs::weakly_canonical(a, errorA);
    auto canonicalB = fs::weakly_canonical(b, errorB);
    if (errorA || errorB)
        return a.lexically_normal() == b.lexically_normal();
    return canonicalA == canonicalB;
}

// The application a desktop entry stands for.
fs::path applicationOfEntry(const fs::path& entry)
{
    auto bundle = registeredBundlePath(entry);
    return bundle ? *bundle : entry;
}

// The user's list is read, changed and written whole; two changes at once from
// two threads would each lose the other's line.
std::mutex& listChanges()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::optional<fs::path> SchemeDefaults::applicationWithBundleIdentifier(const std::string& bundleID)
{
    auto entry = DefaultHandlers::findDesktopEntry(bundleID + std::string(kDesktopSuffix));
    if (!entry)
        return std::nullopt;
    // An entry with no bundle behind it comes back as itself and passes over the folder check
    // below.
    auto application = applicationOfEntry(*entry);
    std::error_code error;
    if (application != *entry && !fs::is_directory(application, error))
        return std::nullopt; // the bundle was removed; its entry is a leftover
    return application;
}

std::optional<fs::path> SchemeDefaults::applicationToOpenScheme(std::string_view scheme)
{
    auto desktopId = DefaultHandlers::handlerForScheme(scheme);
    if (!desktopId)
        return std::nullopt;
    auto entry = DefaultHandlers::findDesktopEntry(*desktopId);
    if (!entry)
        return std::nullopt;
    return applicationOfEntry(*entry);
}

std::optional<std::string> SchemeDefaults::bundleIdentifierOf(const fs::path& application)
{
    // An entry for a bundle answers with the bundle's identifier, another one with its file name
    // less the suffix: org.example.Viewer.desktop gives org.example.Viewer.
    if (isDesktopEntryFile(application)) {
        if (auto bundle = registeredBundlePath(application))
            return bundleIdentifierOf(*bundle);
        return application.stem().string();
    }
    try {
        auto id = readInfoPlist(application).stringValue("CFBundleIdentifier");
        if (!id || id->empty())
            return std::nullopt;
        return id;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string SchemeDefaults::desktopIdOf(const fs::path& application)
{
    if (isDesktopEntryFile(application))
        return application.filename().string();
    auto id = bundleIdentifierOf(application);
    if (!id)
        throw std::invalid_argument("\u201c" + application.string() + "\u201d is not an application.");
    // The desktop knows a bundle by the entry registration writes for it.
    auto entry = desktopEntryFileFor(*id);
    auto named = registeredBundlePath(entry);
    // Registers again when the entry names no bundle or a different one, such as a second copy
    // with the same identifier; otherwise the scheme would open that other copy.
    if (!named || !samePath(*named, application)) {
        if (int status = registerApplication(application); status != 0)
            throw FileError(status, "Couldn\u2019t register the app", application);
    }
    return entry.filename().string();
}

void SchemeDefaults::setDefaultApplication(const fs::path& application, std::string_view scheme)
{
    if (!DefaultHandlers::isValidScheme(scheme))
        throw std::invalid_argument("\u201c" + std::string(scheme) + "\u201d is not a URL scheme.");
    const std::string desktopId = desktopIdOf(application);
    std::lock_guard lock(listChanges());
    DefaultHandlers::setHandlerForScheme(scheme, desktopId);
}

} // namespace ovl::platform

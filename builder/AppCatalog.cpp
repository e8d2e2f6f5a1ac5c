/*
 * Finds the app bundles in a set of folders and keeps them as a sorted list without duplicates.
 * refresh() hands a copy of the locations to a pool thread, where scan() walks the folders with a
 * Scanner, drops repeated bundle IDs and sorts; finishScan() then stores the result back on the
 * main thread and signals what changed. The loading flag spans that whole path and keeps a second
 * scan from starting meanwhile. Lookups read the last finished list, so they find nothing until a
 * first scan is done.
 */
#include "builder/AppCatalog.h"

#include "model/Folders.h"

#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "platform/Environment.h"
#include "platform/LocalizedCompare.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <map>
#include <set>

namespace ovl {
namespace {

namespace fs = std::filesystem;

// Absolute, without "." and ".." parts and without a trailing separator; links are
// left as they are.
std::string standardisedText(const fs::path& path)
{
    // On failure the path comes back empty instead of an exception being thrown, and so does the
    // text.
    std::error_code error;
    fs::path out = fs::absolute(path, error).lexically_normal();
    std::string text = out.string();
    // Normalising keeps a final separator, so "/Applications/" would not equal "/Applications".
    // The root "/" stays whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Gathers bundles over several folder() calls. The paths seen are shared between them because
// roots may overlap: /Applications/Utilities is a root of its own and also a subfolder reached
// from /Applications, yet its apps are inspected once.
class Scanner {
public:
    explicit Scanner(const AppCatalog::Locations& locations)
        : m_skipped(standardisedText(locations.skippedPrefix))
    {
    }

    // `depth` is how many levels of plain subfolders may still be entered. With 1, Suite/Tool.app
    // below a root is found, but Suite/More/Tool.app is not.
    void folder(const fs::path& folder, int depth)
    {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // A folder that is absent or cannot be read adds nothing and does not stop the scan.
        if (error)
            return;
        for (const fs::directory_iterator end; it != end; it.increment(error)) {
            if (error)
                return;
            const fs::path entry = it->path();
            const std::string name = entry.filename().string();
            if (name.starts_with("."))
                continue;
            const std::string path = standardisedText(entry);
            // An empty prefix has to be ruled out, since every string starts with it and no app
            // would be left.
            if (!m_skipped.empty() && path.starts_with(m_skipped))
                continue;
            // Only entries that are not bundles are entered, so an app nested inside another app's
            // bundle is not listed.
            if (!name.ends_with(".app") || name.size() == 4) {
                if (depth < 1)
                    continue;
                std::error_code statusError;
                // The link itself is examined, not its target, so linked folders are not entered.
                // A linked bundle is still taken, as its name is tested first.
                const auto status = it->symlink_status(statusError);
                if (!statusError && fs::is_directory(status))
                    this->folder(entry, depth - 1);
                continue;
            }
            // Noted before the inspection, so a bundle that fails is not tried again from another
            // root.
            if (!m_seen.insert(path).second)
                continue;
            try {
                AppInfo app = AppInspector::inspect(entry);
                // The bundle ID is the key for duplicates; apps without one would all collapse
                // into a single entry.
                if (!app.bundleID.empty())
                    m_found.push_back(std::move(app));
            } catch (const AppInspector::InspectError&) {
            }
        }
    }

    // Empties the scanner, so it is called once, after the last folder.
    std::vector<AppInfo> found() { return std::move(m_found); }

private:
    std::string m_skipped;
    std::set<std::string> m_seen;
    std::vector<AppInfo> m_found;
};

// Keeps one app per bundle ID, in the place where the ID first turned up. A later copy replaces
// the kept one unless that one lies in the system folder; so a system copy wins wherever it is
// found, and otherwise the last copy does. For IDs a, b, a the third app takes over position 0.
std::vector<AppInfo> withoutDuplicates(std::vector<AppInfo> found, const fs::path& systemApplications)
{
    // The final separator keeps a sibling such as "/Apps2" from counting as inside "/Apps".
    const std::string systemPrefix = standardisedText(systemApplications) + "/";
    std::vector<AppInfo> kept;
    std::map<std::string, size_t> positions;
    for (auto& app : found) {
        const auto [at, isNew] = positions.emplace(app.bundleID, kept.size());
        if (isNew)
            kept.push_back(std::move(app));
        else if (!kept[at->second].url.string().starts_with(systemPrefix))
            kept[at->second] = std::move(app);
    }
    return kept;
}

int levelRank(const SupportLevel& level)
{
    switch (level.kind()) {
    case SupportLevel::Kind::ready:
        return 0;
    case SupportLevel::Kind::beta:
        return 1;
    case SupportLevel::Kind::unsupported:
        return 2;
    }
    // A value outside the three kinds sorts with the unsupported apps.
    return 2;
}

} // namespace

AppCatalog::Locations AppCatalog::Locations::standard()
{
    Locations locations;
    // The order matters: later roots win over earlier ones for the same bundle ID, so a copy in
    // the user's own folder replaces one in /Applications.
    locations.roots = {"/Applications", "/Applications/Utilities", platform::homeFolder() / "Applications"};
    locations.skippedPrefix = applicationsFolderURL();
    locations.desktopSources = DesktopApps::sourcesFolder();
    return locations;
}

AppCatalog::AppCatalog(QObject* parent)
    : AppCatalog(
          Locations::standard(), [] { return std::chrono::system_clock::now(); }, parent)
{
}

// No scan starts here; the list stays empty until refresh() is called. The clock is passed in, so
// the age of a scan can be judged by a time other than the system's.
AppCatalog::AppCatalog(Locations locations, Clock clock, QObject* parent)
    : QObject(parent), m_locations(std::move(locations)), m_clock(std::move(clock))
{
}

void AppCatalog::refresh()
{
    // A request during a scan is dropped, not queued.
    if (m_isLoading)
        return;
    setIsLoading(true);
    QPointer<AppCatalog> self(this);
    // The task works on its own copy of the locations, as the catalogue may be destroyed while the
    // scan runs.
    QThreadPool::globalInstance()->start([self, locations = m_locations] {
        std::vector<AppInfo> apps = scan(locations);
        // Back on the main thread, and only while the catalogue still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, apps = std::move(apps)]() mutable {
                if (self)
                    self->finishScan(std::move(apps));
            },
            Qt::QueuedConnection);
    });
}

void AppCatalog::refreshIfStale()
{
    // An empty list counts as stale at any age, so where no app is found each call scans again.
    if (!m_lastScan || m_clock() - *m_lastScan >= kStaleAfter || m_apps.empty())
        refresh();
}

void AppCatalog::finishScan(std::vector<AppInfo> apps)
{
    // An unchanged result sends no signal, so listeners do no work for it.
    if (apps != m_apps) {
        m_apps = std::move(apps);
        emit appsChanged();
    }
    const TimePoint now = m_clock();
    // Before the first scan there is no time to compare, which counts as different, so the first
    // one is always recorded.
    if (m_lastScan != now) {
        m_lastScan = now;
        emit lastScanChanged();
    }
    // Last, so that listeners to the flag find the new list and time in place. Until then a
    // refresh() called from one of the signals above is ignored.
    setIsLoading(false);
}

void AppCatalog::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

std::vector<AppInfo> AppCatalog::popular() const
{
    // Views and pointers into m_apps, valid only because the list does not change during this
    // call.
    std::map<std::string_view, const AppInfo*> byID;
    for (const auto& app : m_apps)
        byID.emplace(app.bundleID, &app);
    std::vector<AppInfo> out;
    // The result follows the order of the popular IDs, not that of the catalogue. Beta apps are
    // included.
    for (const auto id : kPopularBundleIDs) {
        const auto found = byID.find(id);
        if (found != byID.end() && found->second->support.kind() != SupportLevel::Kind::unsupported)
            out.push_back(*found->second);
    }
    return out;
}

std::optional<AppInfo> AppCatalog::appWithBundleID(const std::string& bundleID) const
{
    const auto found = std::find_if(m_apps.begin(), m_apps.end(),
                                    [&](const AppInfo& app) { return app.bundleID == bundleID; });
    if (found == m_apps.end())
        return std::nullopt;
    // A copy, so it stays valid when the next scan replaces the list.
    return *found;
}

// Runs on a pool thread and works from its argument alone.
std::vector<AppInfo> AppCatalog::scan(const Locations& locations)
{
    Scanner scanner(locations);
    for (const auto& root : locations.roots)
        scanner.folder(root, 1);
    if (locations.desktopSources) {
        // The bundles have to be brought up to date before the folder is walked, or the walk would
        // find the previous set. Depth 0 takes only those directly inside it.
        DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), *locations.desktopSources);
        scanner.folder(*locations.desktopSources, 0);
    }
    std::vector<AppInfo> apps = withoutDuplicates(scanner.found(), locations.systemApplications);

    // Finder's order: by the user's language, ignoring case, numbers by value. The C
    // locale brings no collation rules (and no numeric order), so English rules,
    // which are the language-neutral ones, stand in for it.
    const QCollator collator = platform::localizedStandardCollator();
    // Ready apps come first, then beta, then unsupported, each group by name. Being stable, the
    // sort leaves apps of equal rank and name in the order they were found.
    std::stable_sort(apps.begin(), apps.end(), [&](const AppInfo& a, const AppInfo& b) {
        const int rankA = levelRank(a.support), rankB = levelRank(b.support);
        if (rankA != rankB)
            return rankA < rankB;
        return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
    return apps;
}

} // namespace ovl

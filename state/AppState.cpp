#include "state/AppState.h"

#include "builder/AppCatalog.h"
#include "builder/CopyRelocation.h"
#include "data/AppLookup.h"
#include "data/BackupManager.h"
#include "data/CommandLineTool.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "platform/AtomicFile.h"
#include "platform/FileContents.h"
#include "platform/ProcessWorkspace.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "services/UpdateChecker.h"
#include "state/BuildCommands.h"
#include "state/DataCommands.h"
#include "state/LockCommands.h"
#include "state/Registry.h"
#include "state/RegistryPreload.h"
#include "state/RegistryWriter.h"
#include "state/SetCommands.h"
#include "state/SpaceCommands.h"
#include "state/SpaceOrdering.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <QThreadPool>
#include <QTimer>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// A folder name or command-line slug from the registry names a folder inside its root
// as it stands; one that is not a plain name there would take the Space's files, its
// home and its logins elsewhere. Such a name is never used: the Space gets a fresh one
// from its name. Whether any was replaced.
bool renewUnusableNames(std::vector<Space>& spaces)
{
    bool renewed = false;
    for (Space& space : spaces) {
        if (!isPlainFolderName(space.folderName)) {
            space.folderName = BackupManager::makeFolderName(space, spaces);
            renewed = true;
        }
        if (!isPlainFolderName(space.cliSlug)) {
            space.cliSlug = BackupManager::makeCLISlug(space.name, spaces, space.id);
            renewed = true;
        }
    }
    return renewed;
}

// Copies moved out of the folder earlier versions installed them in are found at
// their new place; true when any was.
bool followMovedCopies(std::vector<Space>& spaces)
{
    bool followed = false;
    for (Space& space : spaces)
        if (space.build)
            if (const auto moved = CopyRelocation::movedCopy(space.build->bundlePath, space.id)) {
                space.build->bundlePath = moved->string();
                followed = true;
            }
    return followed;
}

template <class T> bool assignIfChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

// The ids of the Spaces added, removed or changed from `before` to `after`, each once.
std::vector<Uuid> changedSpaceIDs(const std::vector<Space>& before, const std::vector<Space>& after)
{
    std::map<Uuid, const Space*> old;
    for (const Space& space : before)
        old.emplace(space.id, &space);
    std::vector<Uuid> changed;
    std::set<Uuid> seen;
    for (const Space& space : after) {
        if (!seen.insert(space.id).second)
            continue;
        const auto found = old.find(space.id);
        if (found == old.end() || !(*found->second == space))
            changed.push_back(space.id);
    }
    for (const Space& space : before)
        if (seen.insert(space.id).second)
            changed.push_back(space.id);
    return changed;
}

} // namespace

AppState& AppState::shared()
{
    static AppState* instance = new AppState();
    return *instance;
}

AppState::AppState(QObject* parent)
    : QObject(parent),
      m_prefs(std::make_unique<Preferences>(platform::DefaultsStore(Preferences::kDefaultsDomain))),
      m_catalog(std::make_unique<AppCatalog>()),
      m_workspace(std::make_unique<platform::ProcessWorkspace>(nullptr, std::chrono::seconds(1),
                                                               launchNotesFolderURL())),
      m_running(std::make_unique<RunningMonitor>(*m_workspace)), m_links(std::make_unique<LinkRouter>()),
      m_updates(std::make_unique<UpdateChecker>()), m_setCommands(std::make_unique<SetCommands>(*this)),
      m_dataCommands(std::make_unique<DataCommands>(*this)),
      m_lockCommands(std::make_unique<LockCommands>(*this)),
      m_spaceCommands(std::make_unique<SpaceCommands>(*this)),
      m_commandLineRefreshes(std::make_unique<QThreadPool>()),
      m_buildCommands(std::make_unique<BuildCommands>(*this))
{
    setRegistryWriter(std::make_unique<RegistryWriter>());
    CopyRelocation::moveEarlierCopies();
    load();
    // Copies opened from the app menu or at login read their lock without Ombrivel:
    // each file is put back as the registry has it once Ombrivel runs.
    m_lockCommands->rewriteLockFiles();
    followSaves();
    QPointer<AppState> self(this);
    m_running->setCopyTest([this](const platform::SpaceProcess& process) { return isOwnCopy(process); });
    // A Space added or removed changes which of the processes are its copies.
    connect(this, &AppState::spacesChanged, m_running.get(), &RunningMonitor::refresh);
    m_commandLineRefreshes->setMaxThreadCount(1);
    m_workspace->setFollowedCopies(
        [this](const platform::SpaceProcess& process) { return isOwnCopy(process); });
    m_running->setOnLaunch([self](const std::string& bundleID) {
        if (self)
            self->spaceDidLaunch(bundleID);
    });
    m_running->setOnTerminate([self](const std::string& bundleID) {
        if (self)
            self->spaceDidTerminate(bundleID);
    });
    m_lockCommands->observeLockState();
    for (const auto& [bundleID, processes] : m_running->running())
        if (const auto space = spaceWithBundleID(bundleID))
            m_lockCommands->expectLibraryAnswer(space->id);
}

AppState::~AppState()
{
    m_commandLineRefreshes->waitForDone();
    m_registryWriter.reset();
}

void AppState::followSaves()
{
    // Connected before anyone else can listen, so whoever hears of a save finds these
    // already done.
    connect(this, &AppState::saved, this, &AppState::refreshCommandLine);
    connect(this, &AppState::saved, this, &AppState::registerHotKeys);
    connect(this, &AppState::saved, this, &AppState::syncLoginItem);
    connect(this, &AppState::saved, this, &AppState::syncRunningMonitor);
    connect(this, &AppState::saved, this, [this] { m_lockCommands->rewriteStaleLockFiles(); });
}

void AppState::refreshCommandLine()
{
    m_commandLineRefreshes->start([spaces = m_spaces] { CommandLineTool::refresh(spaces); });
}

void AppState::setSpaces(std::vector<Space> spaces)
{
    if (m_spaces == spaces)
        return;
    const std::vector<Uuid> changed = changedSpaceIDs(m_spaces, spaces);
    m_spaces = std::move(spaces);
    for (const Uuid& id : changed)
        emit spaceChanged(id);
    emit spacesChanged();
}

void AppState::setSets(std::vector<SpaceSet> sets)
{
    if (assignIfChanged(m_sets, std::move(sets)))
        emit setsChanged();
}

void AppState::setSetFocus(std::optional<SetFocus> focus)
{
    if (assignIfChanged(m_setFocus, std::move(focus)))
        emit setFocusChanged();
    if (!m_isLoading)
        save();
}

void AppState::setSourceStamps(std::map<std::string, std::string> stamps)
{
    if (assignIfChanged(m_sourceStamps, std::move(stamps)))
        emit sourceStampsChanged();
}

void AppState::setMissingSources(std::set<Uuid> missing)
{
    if (assignIfChanged(m_missingSources, std::move(missing)))
        emit missingSourcesChanged();
}

void AppState::setStorage(std::map<Uuid, StorageReport> storage)
{
    if (assignIfChanged(m_storage, std::move(storage)))
        emit storageChanged();
}

void AppState::setAlert(std::optional<AlertMessage> alert)
{
    if (assignIfChanged(m_alert, std::move(alert)))
        emit alertChanged();
}

void AppState::showAlert(std::string title, std::string message, std::optional<std::string> details)
{
    setAlert(AlertMessage{Uuid::random(), std::move(title), std::move(message), std::move(details)});
}

Space* AppState::findSpace(const Uuid& id)
{
    for (auto& space : m_spaces)
        if (space.id == id)
            return &space;
    return nullptr;
}

std::optional<Space> AppState::spaceWithID(const Uuid& id) const
{
    for (const auto& space : m_spaces)
        if (space.id == id)
            return space;
    return std::nullopt;
}

bool AppState::isOwnCopy(const platform::SpaceProcess& process) const
{
    const auto id = Uuid::parse(process.spaceId);
    const auto space = id ? spaceWithID(*id) : std::nullopt;
    return space && !process.spaceRoot.empty() &&
           process.spaceRoot.lexically_normal() == spaceFolderURL(*space).lexically_normal();
}

std::optional<Space> AppState::spaceWithBundleID(const std::string& bundleID) const
{
    for (const auto& space : m_spaces)
        if (space.copyBundleID() == bundleID)
            return space;
    return std::nullopt;
}

void AppState::replaceSpace(const Space& space)
{
    if (Space* stored = findSpace(space.id)) {
        *stored = space;
        emit spaceChanged(space.id);
        emit spacesChanged();
    }
}

void AppState::load()
{
    m_isLoading = true;
    // Saves this process made a moment ago count, also those of another state.
    RegistryWriter::flushAll();
    const fs::path file = registryFile();
    bool renewed = false;
    try {
        // Read on a thread while the program started, when it was; else read now.
        std::optional<Registry> registry = RegistryPreload::take(file);
        if (!registry)
            if (const auto text = platform::readFileContents(file))
                registry = decodeRegistry(*text);
        if (registry) {
            renewed = renewUnusableNames(registry->spaces);
            renewed = followMovedCopies(registry->spaces) || renewed;
            setSpaces(std::move(registry->spaces));
            setSets(std::move(registry->sets));
            setSetFocus(std::move(registry->focus));
        }
    } catch (const std::exception&) {
        // The state stays empty, and the file goes aside at once so no later save
        // can overwrite what the user may still want back.
        moveAsideUnreadable(file);
    }
    m_isLoading = false;
    if (renewed)
        writeRegistry();
}

void AppState::moveAsideUnreadable(const fs::path& file)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path aside = file.parent_path() / ("spaces-unreadable-" + std::string(stamp) + ".json");
    for (int n = 2; fs::exists(aside); ++n)
        aside = file.parent_path() /
                ("spaces-unreadable-" + std::string(stamp) + "-" + std::to_string(n) + ".json");
    std::error_code error;
    fs::rename(file, aside, error);
    if (error)
        qWarning("Ombrivel: couldn\u2019t keep the unreadable Spaces file aside: %s",
                 error.message().c_str());
}

void AppState::writeRegistry()
{
    // A copy: the writer encodes it on its own thread while the state changes on.
    m_registryWriter->write(registryFile(), Registry{1, m_spaces, m_sets, m_setFocus});
}

void AppState::save()
{
    writeRegistry();
    emit saved();
}

void AppState::flushSaves()
{
    m_registryWriter->flush();
}

void AppState::whenSavesWritten(QObject* context, std::function<void()> then)
{
    const std::uint64_t number = m_registryWriter->asked();
    if (m_registryWriter->ended() >= number) {
        then();
        return;
    }
    m_saveWaiters.push_back({number, context, std::move(then)});
}

void AppState::setRegistryWriter(std::unique_ptr<RegistryWriter> writer)
{
    // Whatever the old writer was asked for reaches the disk (its end waits for it)
    // before the new one starts, and whoever waited for it is answered.
    m_registryWriter = std::move(writer);
    const RegistryWriter* current = m_registryWriter.get();
    connect(
        current, &RegistryWriter::writesEnded, this,
        [this, current](std::uint64_t number) {
            // Queued: a writer replaced meanwhile no longer speaks for the file.
            if (current == m_registryWriter.get())
                registryWritesEnded(number);
        },
        Qt::QueuedConnection);
    connect(
        current, &RegistryWriter::writeFailed, this,
        [](const QString& message) {
            qWarning("Ombrivel: couldn\u2019t save Spaces: %s", qPrintable(message));
        },
        Qt::QueuedConnection);
    for (SaveWaiter& waiter : m_saveWaiters)
        waiter.number = 0;
    registryWritesEnded(current->ended());
}

void AppState::registryWritesEnded(std::uint64_t number)
{
    std::vector<SaveWaiter> due;
    std::erase_if(m_saveWaiters, [&](SaveWaiter& waiter) {
        if (waiter.number > number)
            return false;
        due.push_back(std::move(waiter));
        return true;
    });
    for (SaveWaiter& waiter : due)
        if (waiter.context)
            waiter.then();
}

void AppState::syncRunningMonitor()
{
    RunningMonitor::BundlePaths paths;
    for (const auto& space : m_spaces)
        if (space.build)
            paths.try_emplace(space.copyBundleID(), space.build->bundlePath);
    const bool shown = m_mainWindowVisible || m_menuBarPanelOpen;
    const bool watch = shown && !m_running->running().empty();
    m_running->setMemoryWatching(watch, std::move(paths));
}

void AppState::setMainWindowVisible(bool visible)
{
    m_mainWindowVisible = visible;
    syncRunningMonitor();
}

void AppState::setMenuBarPanelOpen(bool open)
{
    m_menuBarPanelOpen = open;
    syncRunningMonitor();
}

bool AppState::setSortComparator(const SpaceSet& a, const SpaceSet& b)
{
    return setDisplayedBefore(a, b);
}

std::optional<SpaceSet> AppState::setWithID(const Uuid& id) const
{
    for (const SpaceSet& set : m_sets)
        if (set.id == id)
            return set;
    return std::nullopt;
}

std::optional<SpaceSet> AppState::findSet(const std::string& text) const
{
    return findSetIn(m_sets, text);
}

std::optional<SpaceSet> AppState::findSetIn(const std::vector<SpaceSet>& sets, const std::string& text)
{
    // Letter case is folded the same way for every user, whatever their language.
    const QString lowered = QString::fromStdString(text).toLower();
    for (const SpaceSet& set : sets) {
        if (QString::fromStdString(set.id.toString()).toLower() == lowered ||
            QString::fromStdString(slug(set.name)) == lowered ||
            QString::fromStdString(set.name).toLower() == lowered)
            return set;
    }
    return std::nullopt;
}

std::vector<Space> AppState::spacesInSet(const SpaceSet& set) const
{
    std::vector<Space> members;
    for (const Uuid& id : set.spaceIDs)
        if (auto space = spaceWithID(id))
            members.push_back(std::move(*space));
    return members;
}

std::vector<SpaceSet> AppState::setsContaining(const Uuid& spaceID) const
{
    std::vector<SpaceSet> containing;
    // Asked once per row at every refresh of the Set editor: a look through each Set's
    // list, without working out every Space's Sets.
    for (const SpaceSet* set : orderedSets(m_sets))
        if (std::find(set->spaceIDs.begin(), set->spaceIDs.end(), spaceID) != set->spaceIDs.end())
            containing.push_back(*set);
    return containing;
}

std::optional<KeyCombo> AppState::hotKeyOfSet(const SpaceSet& set) const
{
    return set.hotKey;
}

Uuid AppState::freshSpaceID() const
{
    for (;;) {
        const Uuid id = Uuid::random();
        const std::string shortID = Space::shortIDOf(id);
        const bool taken = std::any_of(m_spaces.begin(), m_spaces.end(),
                                       [&](const Space& space) { return space.shortID() == shortID; });
        if (!taken)
            return id;
    }
}

std::optional<std::filesystem::path> AppState::appURLForBundleID(const std::string& bundleID) const
{
    return ovl::appURLForBundleID(bundleID);
}

} // namespace ovl

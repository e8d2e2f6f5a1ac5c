#include "platform/AppRegistration.h"

#include "platform/AtomicFile.h"
#include "platform/ChildStarts.h"
#include "platform/ContainedName.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopRegistration.h"
#include "platform/Environment.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"
#include "platform/ShownName.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBundlePathKey = "X-Ombrivel-BundlePath";

fs::path applicationsFolder()
{
    return xdgDataHome() / "applications";
}
fs::path iconsFolder()
{
    return xdgDataHome() / "icons" / "ombrivel";
}
// In the support root unless OVL_ROOT moves that, and private like it.
fs::path launchersFolder()
{
    return xdgDataHome() / "Ombrivel" / "Launchers";
}
fs::path launcherFileFor(const std::string& bundleIdentifier)
{
    return launchersFolder() / bundleIdentifier;
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A path every launcher takes as one word without quoting: the simplest ones split
// Exec at blanks, expand "*" and "?" in it, or read "\" and quotes as the shell does.
bool isPlainProgramPath(const std::string& path)
{
    return !path.empty() && shownName(path) == path && std::all_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalnum(byte) ||
               std::string_view("/._-+,@=").find(c) != std::string_view::npos;
    });
}

std::optional<PropertyDictionary> readInfo(const fs::path& bundle)
{
    try {
        return readInfoPlist(bundle).dictionary();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string stringValue(const PropertyDictionary& info, const std::string& key)
{
    auto it = info.find(key);
    if (it == info.end() || !it->second.as<std::string>())
        return {};
    return *it->second.as<std::string>();
}

std::vector<std::string> urlSchemes(const PropertyDictionary& info)
{
    std::vector<std::string> schemes;
    auto types = info.find("CFBundleURLTypes");
    if (types == info.end() || !types->second.as<PropertyArray>())
        return schemes;
    for (const auto& type : *types->second.as<PropertyArray>()) {
        const auto* dict = type.as<PropertyDictionary>();
        auto list = dict ? dict->find("CFBundleURLSchemes") : PropertyDictionary::const_iterator{};
        if (!dict || list == dict->end() || !list->second.as<PropertyArray>())
            continue;
        for (const auto& scheme : *list->second.as<PropertyArray>())
            if (const auto* s = scheme.as<std::string>();
                s && !s->empty() && s->find_first_of(";/\n\r\t ") == std::string::npos)
                schemes.push_back(*s);
    }
    return schemes;
}

// A Space's copy: its Info.plist names the Space it belongs to.
bool isCopyOfAnApp(const PropertyDictionary& info)
{
    return info.contains("OVLSpaceID");
}

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The largest PNG image held in an ICNS container; desktops cannot read ICNS.
std::optional<std::string> largestPngInIcns(const fs::path& icns)
{
    const auto contents = readFileContents(icns);
    if (!contents)
        return std::nullopt;
    const std::string& bytes = *contents;
    if (bytes.size() < 8 || bytes.compare(0, 4, "icns") != 0)
        return std::nullopt;
    std::optional<std::string> best;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian32(bytes, at + 4);
        if (length < 8 || at + length > bytes.size())
            break;
        std::string data = bytes.substr(at + 8, length - 8);
        if (data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && (!best || data.size() > best->size()))
            best = std::move(data);
        at += length;
    }
    return best;
}

// The desktop's database of the entries, refreshed by one thread at a time and in
// the order asked: two runs side by side could leave the one that began first, which
// has not seen the other's entry, as the last word. Asks that come while a run is
// going are served together by the next one.
class DesktopDatabase {
public:
    // Never destroyed: its thread may still run as the process ends.
    static DesktopDatabase& shared()
    {
        static auto* database = new DesktopDatabase;
        return *database;
    }

    // Returns at once; the run follows in the background.
    std::uint64_t refreshLater(const std::string& folder)
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_pending.begin(), m_pending.end(), folder) == m_pending.end())
            m_pending.push_back(folder);
        const std::uint64_t ask = ++m_asked;
        if (!m_running) {
            // Marked only once the thread exists: when it cannot be made, the next ask
            // tries again and serves this one too, and no one waits for a run that
            // never began.
            std::thread worker([this] { work(); });
            m_running = true;
            worker.detach();
        }
        return ask;
    }

    // Returns once a run that began after this ask has ended.
    void refreshNow(const std::string& folder)
    {
        const std::uint64_t ask = refreshLater(folder);
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_served >= ask; });
    }

    // Returns once every run asked so far has ended.
    void waitForPending()
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t asked = m_asked;
        m_done.wait(lock, [&] { return m_served >= asked; });
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        while (m_served < m_asked) {
            const std::uint64_t serving = m_asked;
            const std::vector<std::string> folders = std::exchange(m_pending, {});
            lock.unlock();
            for (const std::string& folder : folders)
                // Optional: desktops without the tool read the folder directly.
                runDesktopTool({"update-desktop-database", "-q", folder});
            lock.lock();
            m_served = serving;
            m_done.notify_all();
        }
        m_running = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::string> m_pending;
    std::uint64_t m_asked = 0;
    std::uint64_t m_served = 0;
    bool m_running = false;
};

// The name the desktop shows: the first of the bundle's names that is something once
// control characters and direction marks are left out.
std::string shownBundleName(const fs::path& bundle, const PropertyDictionary& info)
{
    for (const std::string& candidate : {stringValue(info, "CFBundleDisplayName"),
                                         stringValue(info, "CFBundleName"), bundle.stem().string()}) {
        std::string name = shownName(candidate);
        if (name.find_first_not_of(' ') != std::string::npos)
            return name;
    }
    return "App";
}

// The program a desktop entry starts for the bundle. Copies live in folders with
// blanks ("Slack · Work.app"), which the simplest launchers cannot start (the generic
// mode of xdg-open, menus that hand Exec to a shell); such a bundle is started
// through a small script of its own at a plain path, which replaces itself with the
// bundle's executable.
fs::path startingProgram(const std::string& id, const fs::path& executable)
{
    const fs::path launcher = launcherFileFor(id);
    std::error_code ignored;
    if (isPlainProgramPath(executable.string())) {
        fs::remove(launcher, ignored);
        return executable;
    }
    for (const fs::path& folder : {launchersFolder().parent_path(), launchersFolder()})
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            throw FileError(errno, "Couldn\u2019t create the folder", folder);
    writeFileAtomicallyWithMode(
        launcher,
        "#!/bin/sh\n"
        "# Starts an Ombrivel copy for the desktop; rewritten whenever the copy is registered.\n"
        "exec " +
            shellQuoted(executable.string()) + " \"$@\"\n",
        0755);
    return launcher;
}

std::string entryText(const fs::path& bundle, const PropertyDictionary& info, const fs::path& program,
                      const fs::path& icon)
{
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\n";
    text += "Name=" + DesktopEntry::escapeValue(shownBundleName(bundle, info)) + "\n";
    text += "Exec=" + DesktopEntry::execValue({program.string()}, "%U") + "\n";
    if (!icon.empty())
        text += "Icon=" + DesktopEntry::escapeValue(icon.string()) + "\n";
    // A copy declares no link or file type: the desktop would pick it, the newest entry,
    // as the handler of its original's links (a browser's web links, say) as soon as it
    // exists. It handles links only where the user sends them, as a default handler.
    std::string mime;
    if (!isCopyOfAnApp(info))
        for (const auto& scheme : urlSchemes(info))
            mime += "x-scheme-handler/" + scheme + ";";
    if (!mime.empty())
        text += "MimeType=" + DesktopEntry::escapeValue(mime) + "\n";
    text += "StartupNotify=true\n";
    // The runtime library gives the copy's windows its bundle identifier as their
    // class, so that taskbars show the copy apart from the original.
    text += "StartupWMClass=" + DesktopEntry::escapeValue(stringValue(info, "CFBundleIdentifier")) + "\n";
    text += std::string(kBundlePathKey) + "=" + DesktopEntry::escapeValue(bundle.string()) + "\n";
    return text;
}

fs::path comparable(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

} // namespace

fs::path desktopEntryFileFor(const std::string& bundleIdentifier)
{
    return applicationsFolder() / (bundleIdentifier + ".desktop");
}

std::optional<fs::path> registeredBundlePath(const fs::path& desktopEntryFile)
{
    auto entry = DesktopEntry::load(desktopEntryFile);
    if (!entry)
        return std::nullopt;
    auto value = entry->value("Desktop Entry", kBundlePathKey);
    if (!value || value->empty())
        return std::nullopt;
    return fs::path(*value);
}

int registerApplication(const fs::path& bundle)
{
    const auto info = readInfo(bundle);
    if (!info)
        return ENOENT;
    const std::string id = stringValue(*info, "CFBundleIdentifier");
    if (!isContainedFileName(id) || id.find_first_of("\n\r\t") != std::string::npos)
        return EINVAL;
    try {
        std::error_code error;
        fs::create_directories(applicationsFolder(), error);
        if (error)
            return error.value();
        fs::path icon;
        const std::string iconName = stringValue(*info, "CFBundleIconFile");
        if (!iconName.empty()) {
            fs::path icns = bundle / "Contents/Resources" / iconName;
            if (!icns.has_extension())
                icns += ".icns";
            if (auto png = largestPngInIcns(icns)) {
                fs::create_directories(iconsFolder(), error);
                icon = iconsFolder() / (id + ".png");
                if (error)
                    icon.clear();
                else
                    writeFileAtomically(icon, *png, 0644);
            }
        }
        const fs::path executable = bundle / "Contents/MacOS" / stringValue(*info, "CFBundleExecutable");
        const fs::path program = startingProgram(id, executable);
        writeFileAtomically(desktopEntryFileFor(id), entryText(bundle, *info, program, icon), 0644);
    } catch (const FileError& error) {
        return error.code();
    }
    // The entry is in place and read as it is; the database only speeds up the
    // desktop's look-ups, and a build need not wait for it.
    DesktopDatabase::shared().refreshLater(applicationsFolder().string());
    return 0;
}

void unregisterApplication(const fs::path& bundle)
{
    std::error_code error;
    std::vector<fs::path> naming;
    for (fs::directory_iterator it(applicationsFolder(), error), end; it != end; it.increment(error)) {
        if (it->path().extension() != ".desktop")
            continue;
        auto named = registeredBundlePath(it->path());
        if (named && comparable(*named) == comparable(bundle))
            naming.push_back(it->path());
    }
    for (const auto& file : naming) {
        std::error_code ignored;
        fs::remove(iconsFolder() / (file.stem().string() + ".png"), ignored);
        fs::remove(launcherFileFor(file.stem().string()), ignored);
        fs::remove(file, ignored);
    }
    if (!naming.empty()) {
        // The folders are made for the copies' icons and launchers; with the last one
        // they go too, and removing a folder that still holds something fails harmlessly.
        std::error_code ignored;
        fs::remove(iconsFolder(), ignored);
        fs::remove(launchersFolder(), ignored);
        DesktopDatabase::shared().refreshNow(applicationsFolder().string());
    }
}

void waitForDesktopDatabase()
{
    DesktopDatabase::shared().waitForPending();
}

} // namespace ovl::platform

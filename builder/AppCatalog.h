#pragma once

#include "builder/AppInfo.h"

#include <QObject>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// The installed apps a user can pick from when making a Space: the apps of the usual
// application folders, inspected, without duplicates, ready ones first. Lives on the
// main thread; scans run in the background and hand their result back to it. Each
// property notifies only when it changes.
class AppCatalog : public QObject {
    Q_OBJECT

public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // Where a scan looks.
    struct Locations {
        // Searched in order, each with one level of sub-folders.
        std::vector<std::filesystem::path> roots;
        // The applications folder of Spaces: nothing whose path begins with this text
        // is listed.
        std::filesystem::path skippedPrefix;
        // Of two apps with one bundle identifier, one in this folder stays listed.
        std::filesystem::path systemApplications = "/Applications";
        // Where the bundles of installed desktop apps are made before each scan
        // (and searched as one more root); none: desktop apps are not listed.
        std::optional<std::filesystem::path> desktopSources;

        // /Applications, /Applications/Utilities and the user's own Applications
        // folder, and the installed desktop apps.
        static Locations standard();
    };

    // The well-known apps shown first, in this order, when installed.
    static constexpr std::array<std::string_view, 23> kPopularBundleIDs = {
        "com.anthropic.claudefordesktop",
        "com.openai.codex",
        "com.openai.chat",
        "com.todesktop.230313mzl4w4u92",
        "com.microsoft.VSCode",
        "com.tinyspeck.slackmacgap",
        "net.whatsapp.WhatsApp",
        "ru.keepcoder.Telegram",
        "org.telegram.desktop",
        "com.hnc.Discord",
        "com.google.Chrome",
        "company.thebrowser.Browser",
        "com.brave.Browser",
        "com.microsoft.edgemac",
        "notion.id",
        "com.figma.Desktop",
        "com.linear",
        "com.spotify.client",
        "us.zoom.xos",
        "com.microsoft.teams2",
        "com.facebook.archon",
        "com.github.GitHubClient",
        "com.google.antigravity",
    };

    // A scan older than this is refreshed when a view asks.
    static constexpr std::chrono::seconds kStaleAfter{60};

    explicit AppCatalog(QObject* parent = nullptr);
    AppCatalog(Locations locations, Clock clock, QObject* parent = nullptr);

    const std::vector<AppInfo>& apps() const { return m_apps; }
    bool isLoading() const { return m_isLoading; }
    std::optional<TimePoint> lastScan() const { return m_lastScan; }

    // Starts a scan unless one is running; returns at once.
    void refresh();
    // Starts a scan when none has completed, the last is stale, or it found nothing.
    void refreshIfStale();

    // The installed popular apps in table order, without unsupported ones.
    std::vector<AppInfo> popular() const;
    // The first listed app with exactly this bundle identifier.
    std::optional<AppInfo> appWithBundleID(const std::string& bundleID) const;

    // The blocking scan: every app bundle of the roots and their first-level
    // sub-folders, inspected, de-duplicated by bundle identifier and sorted (ready,
    // beta, unsupported; by name within each). Runs off the main thread.
    static std::vector<AppInfo> scan(const Locations& locations);

signals:
    void appsChanged();
    void isLoadingChanged();
    void lastScanChanged();

private:
    void finishScan(std::vector<AppInfo> apps);
    void setIsLoading(bool loading);

    Locations m_locations;
    Clock m_clock;
    std::vector<AppInfo> m_apps;
    bool m_isLoading = false;
    std::optional<TimePoint> m_lastScan;
};

} // namespace ovl

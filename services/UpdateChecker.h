#pragma once

#include "services/AppRelease.h"
#include "services/WebRequest.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace ovl {

namespace platform {
class BundleInfo;
}

// Finds out whether a newer Ombrivel exists, asking the web site's "updates.json"
// and the web API's "/api/app/latest" at once; the newer of the two releases is
// offered when it is newer than the running version. Nothing is downloaded: the user
// is sent to the release's page. Lives on the main thread; one per run.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // The user-defaults key holding the time of the last successful check.
    static constexpr const char* kDefaultsKey = "updates.lastCheck";

    // Where a check asks; read at the start of every check.
    struct Sources {
        QUrl website;
        QUrl apiBase;
    };
    using SourceProvider = std::function<Sources()>;

    // Asks websiteURL() and apiBaseURL().
    explicit UpdateChecker(QObject* parent = nullptr);
    UpdateChecker(SourceProvider sources, std::chrono::milliseconds requestTimeout,
                  QObject* parent = nullptr);

    // The release offered to the user.
    const std::optional<AppRelease>& available() const { return m_available; }
    bool isChecking() const { return m_isChecking; }
    // The time of the last successful check.
    const std::optional<QDateTime>& lastChecked() const { return m_lastChecked; }
    // Why the last manual check failed.
    const std::optional<QString>& lastError() const { return m_lastError; }

    // What checkNow() calls to bring up the updates page of the main window.
    void setShowUpdatesPage(std::function<void()> show) { m_showUpdatesPage = std::move(show); }

    // The check at launch: runs only when `enabled` and the last successful check is
    // more than 20 hours old. Returns at once.
    void checkIfDue(bool enabled);
    // Shows the updates page and starts a manual check. Returns at once.
    void checkNow();
    // One check; a check asked for while one runs does nothing. Never fails.
    QCoro::Task<> check(bool manual);
    // Opens the offered release's page, or the web site.
    void openDownload() const;

    // Whether the launch check is due at `now`: more than 72000 seconds after the
    // last successful check (always, when there was none).
    static bool isDue(const std::optional<QDateTime>& lastChecked, const QDateTime& now);

    // The product's web site: OVLWebsiteURL from Info.plist, else the built-in address.
    // Like the web API's address, it is taken only when it is https (or http to this
    // machine).
    static QUrl websiteURL();
    static QUrl websiteURL(const platform::BundleInfo& info);
    static QUrl builtInWebsiteURL();

    // The newer of the two sources' releases (the API's on equal versions); fails
    // with WebRequestError::Code::cannotConnectToHost when neither yields one.
    static QCoro::Task<AppRelease> fetchLatest(QUrl website, QUrl apiBase,
                                               std::chrono::milliseconds timeout = kWebRequestTimeout);
    static QCoro::Task<AppRelease> fetchFromWebsite(QUrl website,
                                                    std::chrono::milliseconds timeout = kWebRequestTimeout);
    // Nothing when the API speaks of another product.
    static QCoro::Task<std::optional<AppRelease>>
    fetchFromServer(QUrl apiBase, QUrl website, std::chrono::milliseconds timeout = kWebRequestTimeout);
    // The body of a GET that answered 200; fails on a transfer error or any other status.
    static QCoro::Task<QByteArray> fetchJSON(QUrl url,
                                             std::chrono::milliseconds timeout = kWebRequestTimeout);

signals:
    void availableChanged();
    void isCheckingChanged();
    void lastCheckedChanged();
    void lastErrorChanged();

private:
    void setAvailable(const std::optional<AppRelease>& release);
    void setChecking(bool checking);
    void setLastChecked(const std::optional<QDateTime>& date);
    void setLastError(const std::optional<QString>& error);

    SourceProvider m_sources;
    std::chrono::milliseconds m_requestTimeout;
    std::function<void()> m_showUpdatesPage;

    std::optional<AppRelease> m_available;
    bool m_isChecking = false;
    std::optional<QDateTime> m_lastChecked;
    std::optional<QString> m_lastError;
};

} // namespace ovl

/*
 * Runs one update check at a time as a coroutine and keeps its outcome in fields that signal their
 * changes. checkIfDue() and checkNow() both lead to check(), which hands copies of the source
 * addresses to the static fetch functions and touches the object again only after confirming that
 * it still exists. fetchLatest() starts both source requests, each going through fetchJSON() to
 * the shared transport, and compares what they yield. The time of a successful check also goes to
 * the defaults store, where the next construction reads it back. A failed check leaves that time
 * and any earlier offer as they were.
 */
#include "services/UpdateChecker.h"

#include "model/preferences/Preferences.h"
#include "platform/BundleInfo.h"
#include "platform/DefaultsStore.h"
#include "platform/FileError.h"
#include "services/AppIdentity.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrlQuery>

#include <vector>

namespace ovl {
namespace {

using platform::PropertyDate;

std::optional<QDateTime> storedLastCheck()
{
    auto value = platform::DefaultsStore(Preferences::kDefaultsDomain).value(UpdateChecker::kDefaultsKey);
    const auto* date = value ? value->as<PropertyDate>() : nullptr;
    if (!date)
        return std::nullopt;
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

void storeLastCheck(const QDateTime& date)
{
    const PropertyDate stored{std::chrono::milliseconds(date.toMSecsSinceEpoch())};
    try {
        platform::DefaultsStore(Preferences::kDefaultsDomain).setValue(UpdateChecker::kDefaultsKey, stored);
    } catch (const platform::FileError&) {
        // The next launch then checks once more than it needed to; nothing is lost.
    }
}

// A source that fails yields nothing; it never spoils the other source's answer.
template <class Release> QCoro::Task<std::optional<AppRelease>> nothingOnFailure(QCoro::Task<Release> fetch)
{
    try {
        // Awaiting the task rethrows what it failed with, so the await has to stand inside the
        // try.
        std::optional<AppRelease> release = co_await std::move(fetch);
        co_return release;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

UpdateChecker::UpdateChecker(QObject* parent)
    : UpdateChecker(
          [] {
              return Sources{websiteURL(), apiBaseURL()};
          },
          kWebRequestTimeout, parent)
{
}

UpdateChecker::UpdateChecker(SourceProvider sources, std::chrono::milliseconds requestTimeout,
                             QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_requestTimeout(requestTimeout),
      m_lastChecked(storedLastCheck())
{
}

void UpdateChecker::checkIfDue(bool enabled)
{
    if (!enabled || !isDue(m_lastChecked, QDateTime::currentDateTimeUtc()))
        return;
    // The coroutine runs at once up to its first wait and goes on without the returned task, so
    // dropping the task does not cancel the check.
    check(false);
}

void UpdateChecker::checkNow()
{
    if (m_showUpdatesPage)
        m_showUpdatesPage();
    check(true);
}

QCoro::Task<> UpdateChecker::check(bool manual)
{
    // The flag is set before the first wait and everything runs on one thread, so two checks
    // cannot overlap.
    if (m_isChecking)
        co_return;
    setChecking(true);
    // Cleared before the request, so the same failure twice in a row still signals: first the
    // change to nothing, then the message.
    if (manual)
        setLastError(std::nullopt);

    const Sources sources = m_sources();
    const auto timeout = m_requestTimeout;
    // The object can be destroyed while the request is under way; this pointer then turns null and
    // no member may be touched. What the fetch needs is copied into locals beforehand.
    QPointer<UpdateChecker> self(this);
    std::optional<AppRelease> release;
    try {
        release = co_await fetchLatest(sources.website, sources.apiBase, timeout);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;

    if (!release) {
        // Names the site this check asked, which is not the built-in one when the
        // program's settings point elsewhere.
        if (manual)
            setLastError(
                QStringLiteral("Couldn\u2019t reach %1. Check your internet connection and try again. "
                               "Ombrivel works fine offline.")
                    .arg(sources.website.host()));
    } else {
        // When the release found is not newer than the running version, an offer from an earlier
        // check is withdrawn.
        setAvailable(isNewerVersion(release->version, appVersion()) ? release : std::nullopt);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        setLastChecked(now);
        setLastError(std::nullopt);
        storeLastCheck(now);
    }
    // Comes last, so that whoever hears the check end finds its result already set.
    setChecking(false);
}

void UpdateChecker::openDownload() const
{
    // The link came from the network: only a web page goes to the browser; a file or
    // another program's scheme would start something on this machine.
    if (m_available && m_available->url.scheme() == QLatin1String("https") &&
        !m_available->url.host().isEmpty())
        QDesktopServices::openUrl(m_available->url);
    else
        QDesktopServices::openUrl(websiteURL());
}

bool UpdateChecker::isDue(const std::optional<QDateTime>& lastChecked, const QDateTime& now)
{
    if (!lastChecked)
        return true;
    // The product is 72,000,000 ms, or 20 hours, and the comparison is strict: at exactly 20 hours
    // the check is not due, one millisecond later it is.
    return lastChecked->msecsTo(now) > 72000 * 1000;
}

QUrl UpdateChecker::builtInWebsiteURL()
{
    return QUrl(QStringLiteral(OVL_BUILTIN_WEBSITE_URL));
}

QUrl UpdateChecker::websiteURL()
{
    return websiteURL(platform::BundleInfo::main());
}

QUrl UpdateChecker::websiteURL(const platform::BundleInfo& info)
{
    // An entry that is present but refused by secureWebAddress() falls through to the built-in
    // address, just as a missing one does.
    if (auto value = info.stringValue("OVLWebsiteURL")) {
        if (auto url = secureWebAddress(QString::fromStdString(*value)))
            return *url;
    }
    return builtInWebsiteURL();
}

QCoro::Task<AppRelease> UpdateChecker::fetchLatest(QUrl website, QUrl apiBase,
                                                   std::chrono::milliseconds timeout)
{
    // Both requests are under way before either is awaited.
    auto fromServer = nothingOnFailure(fetchFromServer(apiBase, website, timeout));
    // A task starts when its function is called, so the requests overlap: with the default 15,000
    // ms, two silent sources cost about 15 seconds rather than 30.
    auto fromWebsite = nothingOnFailure(fetchFromWebsite(website, timeout));
    // The API's release first: on equal versions it wins.
    // One wait per statement: g++ 12 frees the first result too early when both
    // waits share one initializer list.
    std::vector<std::optional<AppRelease>> candidates;
    candidates.push_back(co_await std::move(fromServer));
    candidates.push_back(co_await std::move(fromWebsite));
    std::optional<AppRelease> best;
    for (const auto& candidate : candidates) {
        // Only a strictly newer candidate replaces the best so far. With both sources at 2.1 the
        // API's release stays; with the web site at 2.2 the web site's takes over.
        if (candidate && (!best || isNewerVersion(candidate->version, best->version)))
            best = candidate;
    }
    if (!best)
        throw WebRequestError(WebRequestError::Code::cannotConnectToHost,
                              QStringLiteral("No update source answered."));
    co_return *best;
}

QCoro::Task<AppRelease> UpdateChecker::fetchFromWebsite(QUrl website, std::chrono::milliseconds timeout)
{
    const QByteArray body =
        co_await fetchJSON(appendingPath(website, QStringLiteral("updates.json")), timeout);
    auto answer = AppRelease::Website::decode(body);
    if (!answer)
        throw WebRequestError(WebRequestError::Code::badServerResponse,
                              QStringLiteral("The web site's updates.json is not readable."));
    co_return AppRelease::fromWebsite(*answer, website);
}

QCoro::Task<std::optional<AppRelease>> UpdateChecker::fetchFromServer(QUrl apiBase, QUrl website,
                                                                      std::chrono::milliseconds timeout)
{
    QUrl url = appendingPath(apiBase, QStringLiteral("/api/app/latest"));
    // Starts from the query the API address may already carry, so that setQuery() below extends it
    // instead of replacing it.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("product"), QStringLiteral("ombrivel"));
    url.setQuery(query);
    const QByteArray body = co_await fetchJSON(url, timeout);
    auto answer = AppRelease::Server::decode(body);
    if (!answer)
        throw WebRequestError(WebRequestError::Code::badServerResponse,
                              QStringLiteral("The web API's answer is not readable."));
    co_return AppRelease::fromServer(*answer, website);
}

QCoro::Task<QByteArray> UpdateChecker::fetchJSON(QUrl url, std::chrono::milliseconds timeout)
{
    WebTransport::Request request = webRequest(url, timeout);
    request.fromServerOnly = true;
    const WebResponse response = co_await sharedWebTransport().get(std::move(request));
    // The order of the tests matters. Without a status there is nothing to compare; an error
    // status such as 404 can bring a transfer error too, so the status is tested first and the
    // message names the number. The last test catches an answer that began with 200 and then broke
    // off.
    if (!response.status)
        throw WebRequestError(WebRequestError::Code::transfer, response.transferError.value_or(QString()));
    if (*response.status != 200)
        throw WebRequestError(WebRequestError::Code::badServerResponse,
                              QStringLiteral("The server answered with status %1.").arg(*response.status));
    if (response.transferError)
        throw WebRequestError(WebRequestError::Code::transfer, *response.transferError);
    co_return response.body;
}

void UpdateChecker::setAvailable(const std::optional<AppRelease>& release)
{
    // An unchanged value sends no signal. Here and in the setters below the field is set before
    // the signal, so that a slot reads the new value.
    if (m_available == release)
        return;
    m_available = release;
    emit availableChanged();
}

void UpdateChecker::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

void UpdateChecker::setLastChecked(const std::optional<QDateTime>& date)
{
    if (m_lastChecked == date)
        return;
    m_lastChecked = date;
    emit lastCheckedChanged();
}

void UpdateChecker::setLastError(const std::optional<QString>& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

} // namespace ovl

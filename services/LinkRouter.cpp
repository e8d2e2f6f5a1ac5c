#include "services/LinkRouter.h"

#include "builder/AppInfo.h"
#include "model/lock/Json.h"
#include "model/preferences/Preferences.h"
#include "model/Space.h"
#include "platform/DefaultHandlers.h"
#include "platform/SchemeDefaults.h"

#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace ovl {
namespace {

using platform::SchemeDefaults;

// Where the stored "until" counts from: 2001-01-01T00:00:00Z.
constexpr Date kReferenceDate{std::chrono::seconds{978307200}};
// Beyond this a stored time is no time at all (and would not fit the clock).
constexpr double kLargestStoredSeconds = 1e11;

constexpr std::chrono::milliseconds kShortestExpiry{1000};

// Hands the schemes to the original app when it can be found; a scheme that will
// not go back is left where it is and the next one follows.
void handBack(const std::string& sourceBundleID, const std::vector<std::string>& schemes)
{
    auto app = SchemeDefaults::applicationWithBundleIdentifier(sourceBundleID);
    if (!app)
        return;
    for (const auto& scheme : schemes) {
        try {
            SchemeDefaults::setDefaultApplication(*app, scheme);
        } catch (const std::exception& error) {
            qWarning("Couldn't give the \"%s\" links back: %s", scheme.c_str(), error.what());
        }
    }
}

} // namespace

std::string LinkRouter::Route::toJson() const
{
    nlohmann::json value;
    value["spaceID"] = spaceID.toString();
    value["schemes"] = schemes;
    value["sourceBundleID"] = sourceBundleID;
    value["until"] = std::chrono::duration<double>(until - kReferenceDate).count();
    return value.dump();
}

std::optional<LinkRouter::Route> LinkRouter::Route::fromJson(std::string_view text)
{
    auto value = parseJson(text);
    if (!value || !value->is_object())
        return std::nullopt;
    auto field = [&](const char* key) -> const Json* {
        auto it = value->find(key);
        return it == value->end() ? nullptr : &*it;
    };
    const Json* spaceID = field("spaceID");
    const Json* schemes = field("schemes");
    const Json* sourceBundleID = field("sourceBundleID");
    const Json* until = field("until");
    if (!spaceID || !spaceID->is_string() || !schemes || !schemes->is_array() || !sourceBundleID ||
        !sourceBundleID->is_string() || !until || !until->is_number())
        return std::nullopt;
    auto id = Uuid::parse(spaceID->get<std::string>());
    const double seconds = until->get<double>();
    if (!id || !std::isfinite(seconds) || std::abs(seconds) > kLargestStoredSeconds)
        return std::nullopt;
    Route route;
    route.spaceID = *id;
    for (const auto& scheme : *schemes) {
        if (!scheme.is_string())
            return std::nullopt;
        route.schemes.push_back(scheme.get<std::string>());
    }
    route.sourceBundleID = sourceBundleID->get<std::string>();
    route.until = kReferenceDate + std::chrono::microseconds(std::llround(seconds * 1e6));
    return route;
}

LinkRouter::LinkRouter(QObject* parent) : LinkRouter(currentDate, parent) {}

LinkRouter::LinkRouter(Clock clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_defaults(Preferences::kDefaultsDomain)
{
    auto stored = m_defaults.value(kDefaultsKey);
    const auto* data = stored ? stored->as<platform::PropertyData>() : nullptr;
    if (!data)
        return;
    // A value that does not read as a route is left alone; the router starts idle.
    auto route = Route::fromJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!route)
        return;
    m_route = std::move(route);
    if (m_route->until <= m_clock())
        QTimer::singleShot(0, this, &LinkRouter::giveBack);
    else
        scheduleExpiry(m_route->until);
}

LinkRouter::~LinkRouter() = default;

bool LinkRouter::isLending(const Uuid& spaceID) const
{
    return m_route && m_route->spaceID == spaceID;
}

void LinkRouter::lend(const Space& space, const std::vector<std::string>& schemes, std::int64_t minutes)
{
    if (schemes.empty() || !space.build)
        return;
    const std::filesystem::path copy = space.build->bundlePath;
    if (m_route)
        giveBack();

    for (std::size_t i = 0; i < schemes.size(); ++i) {
        try {
            SchemeDefaults::setDefaultApplication(copy, schemes[i]);
        } catch (...) {
            // No lending is recorded for a failure, so nothing would ever end it:
            // what the copy already took goes back now.
            handBack(space.source.bundleID,
                     {schemes.begin(), schemes.begin() + static_cast<std::ptrdiff_t>(i)});
            throw;
        }
    }

    const Date now = m_clock();
    // Kept inside what the clock can count; a lending of no time ends at the next chance.
    const std::int64_t room = std::chrono::duration_cast<std::chrono::minutes>(kDistantFuture - now).count();
    const Date until = now + std::chrono::minutes(std::clamp<std::int64_t>(minutes, 0, room));
    setRoute(Route{space.id, schemes, space.source.bundleID, until});
    persistRoute();
    scheduleExpiry(until);
}

void LinkRouter::prepareLending(const Space& space)
{
    if (space.build)
        SchemeDefaults::desktopIdOf(space.build->bundlePath);
}

void LinkRouter::giveBack()
{
    stopTimer();
    if (!m_route)
        return;
    handBack(m_route->sourceBundleID, m_route->schemes);
    setRoute(std::nullopt);
    persistRoute();
}

void LinkRouter::reclaimSchemes(const AppInfo& app)
{
    for (const auto& scheme : app.urlSchemes) {
        if (!platform::DefaultHandlers::isValidScheme(scheme))
            continue;
        auto handler = SchemeDefaults::applicationToOpenScheme(scheme);
        if (!handler)
            continue;
        auto handlerID = SchemeDefaults::bundleIdentifierOf(*handler);
        if (!handlerID || !handlerID->starts_with(kCopyBundleIDPrefix))
            continue;
        try {
            SchemeDefaults::setDefaultApplication(app.url, scheme);
        } catch (const std::exception& error) {
            qWarning("Couldn't take the \"%s\" links back: %s", scheme.c_str(), error.what());
        }
    }
}

void LinkRouter::persistRoute()
{
    std::optional<std::string> json;
    try {
        if (m_route)
            json = m_route->toJson();
    } catch (const nlohmann::json::exception&) {
        // Text that is not UTF-8 has no JSON form; stored as no lending at all.
    }
    try {
        if (json)
            m_defaults.setValue(kDefaultsKey, platform::PropertyData(json->begin(), json->end()));
        else
            m_defaults.removeValue(kDefaultsKey);
    } catch (const std::exception& error) {
        // The lending holds for this run; only its end after a restart is lost.
        qWarning("Couldn't store the sign-in link lending: %s", error.what());
    }
}

void LinkRouter::scheduleExpiry(Date until)
{
    auto interval =
        std::max(std::chrono::duration_cast<std::chrono::milliseconds>(until - m_clock()), kShortestExpiry);
    // A timer counts at most INT_MAX milliseconds (24 days); a longer lending is
    // re-armed for the rest when that runs out.
    stopTimer();
    m_expiry = until;
    m_timerShortened = interval.count() > INT_MAX;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(m_timerShortened ? std::chrono::milliseconds(INT_MAX) : interval);
    connect(m_timer.get(), &QTimer::timeout, this, &LinkRouter::expire);
    m_timer->start();
}

void LinkRouter::expire()
{
    if (m_timerShortened) {
        scheduleExpiry(m_expiry);
        return;
    }
    giveBack();
}

void LinkRouter::stopTimer()
{
    // May run inside the timer's own notice: the timer goes when that is done.
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
}

void LinkRouter::setRoute(std::optional<Route> route)
{
    if (route == m_route)
        return;
    m_route = std::move(route);
    emit routeChanged();
}

} // namespace ovl

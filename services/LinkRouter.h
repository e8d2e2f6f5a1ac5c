#pragma once

#include "model/lock/Date.h"
#include "model/lock/Uuid.h"
#include "platform/DefaultsStore.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

struct AppInfo;
struct Space;

// Lends the URL schemes of an app to one Space's copy for a few minutes, so that a
// sign-in finished in the web browser comes back to the copy instead of the
// original app; then gives them back. At most one Space holds them at a time. The
// lending is kept in the user defaults under "linkRoute", so one that outlives the
// program still ends: at the next start, or at its time. Main thread only.
class LinkRouter : public QObject {
    Q_OBJECT

public:
    struct Route {
        Uuid spaceID;
        std::vector<std::string> schemes; // as the app declares them, without "://"
        std::string sourceBundleID;       // the original app, which gets them back
        Date until;

        bool operator==(const Route&) const = default;

        // The stored form: compact JSON, "until" in seconds since 1 January 2001.
        std::string toJson() const;
        // Nothing unless all four keys are there with their types.
        static std::optional<Route> fromJson(std::string_view text);
    };

    using Clock = std::function<Date()>;

    static constexpr const char* kDefaultsKey = "linkRoute";

    // Reads the stored lending: one whose time has passed is given back right after
    // start, another ends at its time.
    explicit LinkRouter(QObject* parent = nullptr);
    LinkRouter(Clock clock, QObject* parent = nullptr);
    ~LinkRouter() override;

    const std::optional<Route>& route() const { return m_route; }
    bool isLending(const Uuid& spaceID) const;
    bool isExpiryArmed() const { return m_timer != nullptr; }

    // Makes the Space's copy the default handler of every scheme for `minutes`,
    // after giving back a current lending. Nothing happens without schemes or
    // without a build. Throws the platform's error when a scheme cannot be handed
    // over; the schemes already handed over then go back and no lending is recorded.
    void lend(const Space& space, const std::vector<std::string>& schemes, std::int64_t minutes);
    // The slow part of a lending, done ahead on any thread: the copy is made known to
    // the desktop, which waits for the desktop's database. Throws as lend.
    static void prepareLending(const Space& space);
    // Gives the schemes back to the original app and forgets the lending. When the
    // app is gone the schemes stay with the copy. Never fails.
    void giveBack();

    // After a build of the app: every scheme of it whose handler is a Space's copy
    // goes back to the app. Uses nothing of the router; any thread; never fails.
    static void reclaimSchemes(const AppInfo& app);

    void persistRoute();
    // Arms the end of the lending at `until`, but at least a second from now.
    void scheduleExpiry(Date until);

signals:
    void routeChanged();

private:
    void setRoute(std::optional<Route> route);
    void expire();
    void stopTimer();

    Clock m_clock;
    platform::DefaultsStore m_defaults;
    std::optional<Route> m_route;
    std::unique_ptr<QTimer> m_timer;
    Date m_expiry;
    bool m_timerShortened = false;
};

} // namespace ovl

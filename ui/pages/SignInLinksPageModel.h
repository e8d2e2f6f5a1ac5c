#pragma once

#include "model/Space.h"
#include "platform/CalendarDates.h"
#include "services/LinkRouter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;
enum class SpaceSort;

// What the Sign-in links page shows: the lending under way, the Spaces whose app has
// sign-in links to lend and a note naming those whose app has none.
namespace signin_links_page {

inline const QString kGiveBackNow = QStringLiteral("Give Back Now");
inline const QString kGiveBack = QStringLiteral("Give Back");
inline const QString kSendLinksHere = QStringLiteral("Send Links Here");
inline const QString kDurationTitle = QStringLiteral("Lend sign-in links for");
inline const QString kDurationDetail = QStringLiteral("Then they go back to the original app on their own.");
inline const QString kSection = QStringLiteral("Spaces that sign in through the browser");
inline const QString kNoSpaces = QStringLiteral("Your Spaces show up here once you make one.");
inline const QString kNothingToLend = QStringLiteral("Nothing to lend");
inline const QString kNothingToLendDetail =
    QStringLiteral("None of your Spaces\u2019 apps use sign-in links. Sign in right inside each copy.");

struct Step {
    int number;
    QString title;
    QString text;
};
const std::vector<Step>& steps();

// The choices of the duration picker, in minutes, and how each reads.
inline constexpr std::int64_t kMinuteChoices[] = {5, 10, 15, 30};
QString minutesTitle(std::int64_t minutes);

// The URL schemes the Space's original app declares; none when the app is not known.
using SchemesOf = std::function<std::optional<std::vector<std::string>>(const Space&)>;

struct Lending {
    Space space;
    QString title;   // "Sign-in links open in <name>"
    QString schemes; // "a://, b:// links go here until "
    QString until;   // the time of day
    QString end;     // ". Sign in now, in the copy."
};

struct Row {
    Space space;
    QString title;        // the display name
    QString detail;       // its first three schemes
    bool lending = false; // "Give Back" in place of "Send Links Here"
    bool canSend = false; // only once the copy has been built
};

struct Model {
    std::optional<Lending> lending;
    bool showsNoSpaces = false;
    bool showsNothingToLend = false;
    std::vector<Row> rows;           // the Spaces with links to lend, in list order
    std::optional<QString> footnote; // names the others, in list order
};

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort, const SchemesOf& schemesOf,
                const std::optional<LinkRouter::Route>& route,
                const platform::CalendarSettings& calendar = {});
// From the state: its Spaces, the app catalogue and the link router.
Model makeModel(const AppState& state);

} // namespace signin_links_page
} // namespace ovl

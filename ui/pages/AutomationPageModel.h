#pragma once

#include "model/Space.h"
#include "model/SpaceSet.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovl {

class AppState;
enum class SpaceSort;

// The ombrivel:// links the Automation page shows for the chosen Space and the first
// Set, from the state and the page's two pieces of view state.
namespace automation_page {

inline const QString kLinksFor = QStringLiteral("Links for");
inline const QString kLinksForDetail =
    QStringLiteral("They use the Space\u2019s short name, so they keep working when you reorder.");
inline const QString kNoSpacesYet = QStringLiteral("No Spaces yet");
inline const QString kLinks = QStringLiteral("Links");
inline const QString kUseThemIn = QStringLiteral("Use them in");
inline const QString kCommandLine =
    QStringLiteral("Prefer the command line? The ombrix command runs any tool as any Space.");
inline const QString kTerminal = QStringLiteral("Terminal");
// The slug and app the links show while there is no Space to take them from.
inline const QString kSampleSlug = QStringLiteral("work");
inline const QString kSampleAppID = QStringLiteral("com.anthropic.claudefordesktop");

struct Choice {
    Uuid id;
    QString title; // "<app> · <name>"
};

struct LinkRow {
    QString description;
    QString link;
    bool tryEnabled = true;
    QString tryLabel; // "Try <description>"
};

struct Step {
    int number;
    QString title;
    QString text;
};

struct Model {
    std::vector<Choice> choices; // the picker's items, in list order; empty: "No Spaces yet"
    std::optional<Uuid> chosen;  // the Space the links are for
    std::vector<LinkRow> rows;
    std::vector<Step> steps;
};

// `spaceID` is the picker's choice; one that no longer exists falls back to the
// first Space of the list.
Model makeModel(const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets, SpaceSort sort,
                const std::optional<Uuid>& spaceID);
Model makeModel(const AppState& state, const std::optional<Uuid>& spaceID);

// The word that names the Set in its link: its name made into a slug, unless that
// slug finds another Set first (two names may give one slug); then its id.
QString setLinkWord(const SpaceSet& set, const std::vector<SpaceSet>& sets);

// The shell commands the page shows for a link, ready to paste: the desktop's opener,
// and a call of the standard application interface Ombrivel answers on the session bus.
QString openCommand(const QString& link);
QString busCall(const QString& link);

// The link that asks for a new Space of the app: every query value percent-encoded,
// so an identifier holding "&" or "=" stays one value.
QString newSpaceLink(const QString& appID);

} // namespace automation_page
} // namespace ovl

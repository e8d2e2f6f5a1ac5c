/*
 * Turns Spaces, Sets, the sort order and the picked id into the texts and links of the Automation
 * page, without touching widgets. makeModel first settles which Space is chosen, then derives a
 * slug and an app id from it, or from the samples if there is none, and fills rows and steps with
 * them. The link and command builders are separate functions that depend only on their arguments.
 */
#include "ui/pages/AutomationPageModel.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"

#include <QUrl>

namespace ovl::automation_page {

namespace {

// Percent-encoding leaves plain ASCII, so reading it as Latin-1 loses nothing. For example,
// "a&b=c" becomes "a%26b%3Dc".
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

LinkRow row(const QString& description, const QString& link, bool needsSpace, bool hasSpaces)
{
    // Try it is off in just one case: the link needs a Space and there is none.
    return {description, link, !needsSpace || hasSpaces, QStringLiteral("Try ") + description};
}

} // namespace

QString openCommand(const QString& link)
{
    return QStringLiteral("xdg-open ") +
           QString::fromStdString(SpaceBuilder::shellQuoted(link.toStdString()));
}

QString busCall(const QString& link)
{
    // The link as a text of the bus's value syntax, inside the shell's quotes.
    QString value = link;
    // Backslashes must be doubled first. The text a"b becomes a\"b; in the reverse order the
    // backslash added for the quote would be doubled too, giving a\\"b, where the quote ends the
    // text early.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QString uris = QStringLiteral("[\"") + value + QStringLiteral("\"]");
    // Open takes an array of URIs and a dictionary of platform data; the closing '{}' passes that
    // dictionary empty.
    return QStringLiteral(
               "gdbus call --session --dest com.quillfen.Ombrivel --object-path /com/quillfen/Ombrivel "
               "--method org.freedesktop.Application.Open ") +
           QString::fromStdString(SpaceBuilder::shellQuoted(uris.toStdString())) + QStringLiteral(" '{}'");
}

QString setLinkWord(const SpaceSet& set, const std::vector<SpaceSet>& sets)
{
    const std::string word = ovl::slug(set.name);
    const std::optional<SpaceSet> found = AppState::findSetIn(sets, word);
    // The id is also used when the slug finds no Set at all. Comparing ids rather than names is
    // what tells two Sets with the same slug apart.
    return QString::fromStdString(found && found->id == set.id ? word : set.id.toString());
}

QString newSpaceLink(const QString& appID)
{
    return QStringLiteral("ombrivel://new?app=") + encoded(appID) + QStringLiteral("&name=") +
           encoded(QStringLiteral("Client")) + QStringLiteral("&color=") + encoded(QStringLiteral("2FA37A"));
}

Model makeModel(const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets, SpaceSort sort,
                const std::optional<Uuid>& spaceID)
{
    Model model;
    const std::vector<Space> ordered = sortSpaces(spaces, sort);
    // Points into `ordered`, so that vector must stay unchanged for as long as `chosen` is used.
    const Space* chosen = ordered.empty() ? nullptr : &ordered.front();
    for (const Space& space : ordered) {
        model.choices.push_back({space.id, QString::fromStdString(space.displayName())});
        // An empty or outdated spaceID matches no Space, which leaves the first one chosen.
        if (space.id == spaceID)
            chosen = &space;
    }
    const bool hasSpaces = chosen != nullptr;
    QString slug = kSampleSlug;
    QString appID = kSampleAppID;
    if (chosen) {
        model.chosen = chosen->id;
        slug = QString::fromStdString(chosen->cliSlug);
        appID = QString::fromStdString(chosen->source.bundleID);
    }
    const QString open = QStringLiteral("ombrivel://open/") + slug;
    model.rows = {
        row(QStringLiteral("Open it, or bring it forward"), open, true, hasSpaces),
        row(QStringLiteral("Quit it"), QStringLiteral("ombrivel://quit/") + slug, true, hasSpaces),
        row(QStringLiteral("Show it in Ombrivel"), QStringLiteral("ombrivel://show/") + slug, true,
            hasSpaces),
        row(QStringLiteral("Mute it for an hour"), QStringLiteral("ombrivel://mute/") + slug + "?minutes=60",
            true, hasSpaces),
        row(QStringLiteral("Unmute it"), QStringLiteral("ombrivel://unmute/") + slug, true, hasSpaces),
        row(QStringLiteral("New Space of the same app (asks you first)"), newSpaceLink(appID), false,
            hasSpaces),
    };
    // The Set row appears only if a Set exists, so the page has nine rows without Sets and ten
    // with them.
    const std::vector<SpaceSet> setsInOrder = sortSets(sets);
    if (!setsInOrder.empty()) {
        const SpaceSet& set = setsInOrder.front();
        model.rows.push_back(row(QStringLiteral("Focus on the %1 Set (add ?action=open, quit or stop)")
                                     .arg(QString::fromStdString(set.name)),
                                 QStringLiteral("ombrivel://set/") + setLinkWord(set, sets), true,
                                 hasSpaces));
    }
    model.rows.push_back(row(QStringLiteral("Stop focusing on a Set"), QStringLiteral("ombrivel://unfocus"),
                             false, hasSpaces));
    model.rows.push_back(
        row(QStringLiteral("The Space switcher"), QStringLiteral("ombrivel://switcher"), false, hasSpaces));
    model.rows.push_back(row(QStringLiteral("A page of Ombrivel"),
                             QStringLiteral("ombrivel://settings/terminal"), false, hasSpaces));
    // All three steps use the chosen Space's open link, so the commands change along with the
    // picker.
    model.steps = {
        {1, QStringLiteral("Keyboard shortcuts"),
         QStringLiteral("In your desktop\u2019s keyboard settings, add a custom shortcut whose command is ") +
             openCommand(open) + QStringLiteral(".")},
        {2, QStringLiteral("D-Bus"),
         QStringLiteral("Other programs can hand Ombrivel a link on the session bus: ") + busCall(open)},
        {3, QStringLiteral("Scripts"),
         QStringLiteral("Run ") + openCommand(open) + QStringLiteral(" from any shell script.")},
    };
    return model;
}

Model makeModel(const AppState& state, const std::optional<Uuid>& spaceID)
{
    // Only reads the current state; the rules are in the overload above, which can be called with
    // plain values.
    return makeModel(state.spaces(), state.sets(), state.prefs().sort(), spaceID);
}

} // namespace ovl::automation_page

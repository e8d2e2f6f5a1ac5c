/*
 * Checks the decisions behind the New Space sheet without showing a window: how a request and a
 * suggestion fill the form, which page, header and footer go with a build, and what the picker,
 * customize and separation texts say. NewSpaceState is the one object with a life of its own; its
 * tests call applyOnShow or chooseApp, edit the form through editForm and read the result back.
 * The other rules are called as plain functions with their whole input passed in, so a test needs
 * no set-up beyond sample apps, Spaces and options.
 */
#include "QtTestSupport.h"

#include "platform/Environment.h"
#include "state/BuildState.h"
#include "ui/newspace/AppPickerRules.h"
#include "ui/newspace/BuildProgressRules.h"
#include "ui/newspace/CustomizeRules.h"
#include "ui/newspace/NewSpaceSheetRules.h"
#include "ui/newspace/NewSpaceState.h"
#include "ui/newspace/SeparationRules.h"

#include <QSignalSpy>

using namespace ovl;
using BuildState = BuildState;
using Row = BuildProgressRules::StepRow;

namespace {

// Makes a sample app whose path derives from its name. The fixed version and build are what the
// caption test later expects as "2.1 (210)", so changing them here breaks that text.
AppInfo app(const std::string& name, const std::string& bundleID,
            SupportLevel support = SupportLevel::ready(), AppEngine engine = AppEngine::Native)
{
    AppInfo info;
    info.url = "/Applications/" + name + ".app";
    info.name = name;
    info.bundleID = bundleID;
    info.version = "2.1";
    info.build = "210";
    info.support = std::move(support);
    info.engine = engine;
    return info;
}

// The suggestion the state would make: a fixed one, so the tests see what replaced what.
NameSuggestion suggested(const AppInfo&)
{
    // Differs from the request's "Client" and "8A6BE0" and from the untouched form's "" and
    // "E5484D", so a compared value reveals which source won.
    return {"Personal", "3B8FD9"};
}

// One list comparison then checks the number, order and wording of the sections together.
QStringList titlesOf(const AppPickerRules::Content& content)
{
    QStringList titles;
    for (const auto& section : content.sections)
        titles << section.title;
    return titles;
}

QStringList namesIn(const AppPickerRules::Section& section)
{
    QStringList names;
    for (const AppInfo& app : section.apps)
        names << QString::fromStdString(app.name);
    return names;
}

} // namespace

// QtTest runs the private slots as tests and feeds a slot from the one named the same plus
// `_data`, once per row. Renaming one of such a pair without the other cuts the test off from its
// rows.
class NewSpaceRulesTest : public QObject {
    Q_OBJECT

private slots:
    void aRequestPrefillsTheSheet_data()
    {
        QTest::addColumn<bool>("withApp");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("name");
        // The step travels as an int, which QtTest can store without registering the enum as a
        // meta-type; the test casts the sheet's step the same way before comparing.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownColor");
        QTest::addColumn<bool>("hasApp");

        const int pick = static_cast<int>(NewSpaceStep::pick);
        const int customize = static_cast<int>(NewSpaceStep::customize);
        QTest::newRow("a supported app, a name and a colour")
            << true << true << "Client" << customize << "Client"
            << "8A6BE0" << true;
        QTest::newRow("an unsupported app keeps the request's name and colour on pick")
            << true << false << "Client" << pick << "Client"
            << "8A6BE0" << false;
        // Name and colour are settled separately: the empty name gives way to the suggested
        // "Personal", while the request's colour still replaces the suggested "3B8FD9".
        QTest::newRow("an empty name keeps the suggestion") << true << true << "" << customize << "Personal"
                                                            << "8A6BE0" << true;
        // `supported` has no effect in this row, as no app is built. The form keeps its initial
        // empty name and "E5484D" although the request carries both values.
        QTest::newRow("no app: the name and colour of the request are ignored")
            << false << true << "Client" << pick << ""
            << "E5484D" << false;
    }

    void aRequestPrefillsTheSheet()
    {
        QFETCH(bool, withApp);
        QFETCH(bool, supported);
        QFETCH(QString, name);
        QFETCH(int, step);
        QFETCH(QString, shownName);
        QFETCH(QString, shownColor);
        QFETCH(bool, hasApp);

        NewSpaceRequest request;
        if (withApp)
            request.app = app("Slack", "com.tinyspeck.slackmacgap",
                              supported ? SupportLevel::ready() : SupportLevel::unsupported("Sealed."));
        // Assigned even when empty, so the empty-name row covers empty text, not a name left
        // unset.
        request.name = name.toStdString();
        request.colorHex = "8A6BE0";
        NewSpaceState sheet(request);
        // Both values set here differ from a default IsolationOptions. The last comparison
        // therefore shows that the options passed to applyOnShow reach the form in all four rows,
        // including those that stay on pick.
        IsolationOptions defaults;
        defaults.privateHomeFolder = true;
        defaults.extraArguments = {"--x"};
        sheet.applyOnShow(defaults, suggested);

        QCOMPARE(static_cast<int>(sheet.step()), step);
        QCOMPARE(QString::fromStdString(sheet.form().name), shownName);
        QCOMPARE(QString::fromStdString(sheet.form().colorHex), shownColor);
        QCOMPARE(sheet.app().has_value(), hasApp);
        QCOMPARE(sheet.form().options, defaults);
    }

    void choosingAnAppReplacesNameAndColourButKeepsTheRest()
    {
        NewSpaceState sheet(NewSpaceRequest{});
        sheet.applyOnShow({}, suggested);
        QSignalSpy steps(&sheet, &NewSpaceState::stepChanged);
        // An unsupported app is refused: chooseApp returns false, the sheet stays on pick and no
        // stepChanged goes out. The spy was attached after applyOnShow, so nothing earlier is
        // counted.
        QVERIFY(!sheet.chooseApp(app("Sealed", "org.example.sealed", SupportLevel::unsupported("No.")),
                                 suggested));
        QCOMPARE(sheet.step(), NewSpaceStep::pick);
        QCOMPARE(steps.count(), 0);

        QVERIFY(sheet.chooseApp(app("Slack", "com.tinyspeck.slackmacgap"), suggested));
        QCOMPARE(sheet.step(), NewSpaceStep::customize);
        // Changes fields of both kinds: the name and colour, which the next choice overwrites, and
        // the badge, ring, lock and title bar option, which have to survive it.
        sheet.editForm([](NewSpaceForm& form) {
            form.name = "Typed";
            form.colorHex = "2FA37A";
            form.badge = SpaceBadge::none();
            form.showsRing = false;
            form.lockWithTouchID = true;
            form.options.showInTitleBar = false;
        });
        sheet.setStep(NewSpaceStep::pick); // "Back" or "Change…"
        // Going back leaves the typed name alone. It is the second chooseApp that puts the
        // suggestion back, even though the same app is chosen again.
        QCOMPARE(sheet.form().name, std::string("Typed"));
        QVERIFY(sheet.chooseApp(app("Slack", "com.tinyspeck.slackmacgap"), suggested));
        QCOMPARE(sheet.form().name, std::string("Personal"));
        QCOMPARE(sheet.form().colorHex, std::string("3B8FD9"));
        QCOMPARE(sheet.form().badge, SpaceBadge::none());
        QVERIFY(!sheet.form().showsRing);
        QVERIFY(sheet.form().lockWithTouchID);
        QVERIFY(!sheet.form().options.showInTitleBar);
    }

    void createNeedsMoreThanBlanks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("badge");
        QTest::newRow("empty") << "" << false << "?";
        QTest::newRow("spaces") << "   " << false << "?";
        // U+00A0 counts as blank here, just like a tab or a space, so this name cannot be created
        // and shows the "?" badge.
        QTest::newRow("tabs and a no-break space") << "\t\u00A0 " << false << "?";
        // Leading blanks are skipped before the letter is taken and raised to a capital: "  work
        // " gives "W".
        QTest::newRow("padded") << "  work  " << true << "W";
        // Unlike the blanks above, a line break enables Create and becomes the badge itself. A
        // trim that strips all white space would turn this row into "?" and false.
        QTest::newRow("a line break is content") << "\n" << true << "\n";
        // The rocket takes two UTF-16 units in a QString, so cutting the badge after one QChar
        // would split it.
        QTest::newRow("emoji first") << "\U0001F680 launch" << true << "\U0001F680";
    }

    void createNeedsMoreThanBlanks()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(QString, badge);
        NewSpaceState sheet(NewSpaceRequest{});
        sheet.editForm([&](NewSpaceForm& form) { form.name = name.toStdString(); });
        // No app has been chosen on this sheet, so for the rows that expect true canCreate does
        // not ask for one; the name is what varies.
        QCOMPARE(sheet.canCreate(), enabled);
        QCOMPARE(sheet.badgeText(), std::optional<QString>(badge));
        // An emoji badge replaces the letter whatever the name is, and `none` below yields no text
        // at all, which differs from an empty string.
        sheet.editForm([](NewSpaceForm& form) { form.badge = SpaceBadge::emoji("\U0001F4BC"); });
        QCOMPARE(sheet.badgeText(), std::optional<QString>(QStringLiteral("\U0001F4BC")));
        sheet.editForm([](NewSpaceForm& form) { form.badge = SpaceBadge::none(); });
        QCOMPARE(sheet.badgeText(), std::nullopt);
    }

    void headerAndFooterFollowTheStepAndTheBuild()
    {
        using namespace NewSpaceSheetRules;
        QCOMPARE(headerTexts(NewSpaceStep::pick, false).title, QStringLiteral("New Space"));
        QCOMPARE(headerTexts(NewSpaceStep::customize, false).title, QStringLiteral("Make it yours"));
        QCOMPARE(headerTexts(NewSpaceStep::building, false).title, QStringLiteral("Making your Space"));
        // On the building step the flag swaps in the sign-in advice, so the header can change
        // without the step changing.
        QCOMPARE(headerTexts(NewSpaceStep::building, true).subtitle,
                 QStringLiteral("Sign in with your other account. Both copies stay signed in."));
        QCOMPARE(stepDotsLabel(NewSpaceStep::building), QStringLiteral("Step 3 of 3"));

        Space space;
        space.name = "Work";
        space.source.name = "Chromium";
        const auto failed = BuildState::failed("Disk full.", "");
        const auto building = BuildState::building(BuildStep::icon);
        // The step is decided first: a failed build, a set flag and a Space are all passed, yet
        // pick keeps its own footer.
        QCOMPARE(footer(NewSpaceStep::pick, failed, true, space), Footer::pick);
        QCOMPARE(footer(NewSpaceStep::customize, std::nullopt, false, std::nullopt), Footer::customize);
        QCOMPARE(footer(NewSpaceStep::building, failed, false, space), Footer::failed);
        QCOMPARE(footer(NewSpaceStep::building, building, false, space), Footer::inProgress);
        // Without a build state the flag decides. False means the build has not reported yet, so
        // the footer stays in progress.
        QCOMPARE(footer(NewSpaceStep::building, std::nullopt, false, space), Footer::inProgress);
        QCOMPARE(footer(NewSpaceStep::building, std::nullopt, true, space), Footer::ready);
        // The flag alone is not enough for the ready footer: with no Space it stays in progress.
        // openButtonTitle below also takes its wording from a Space.
        QCOMPARE(footer(NewSpaceStep::building, std::nullopt, true, std::nullopt), Footer::inProgress);
        QCOMPARE(openButtonTitle(space), QStringLiteral("Open Chromium \u00B7 Work"));
    }

    void theStepListFollowsTheBuild()
    {
        using namespace BuildProgressRules;
        // Before the first report: empty circles, the first text in the text colour.
        auto rows = stepRows(std::nullopt);
        QCOMPARE(rows[0].mark, Row::Mark::waiting);
        QVERIFY(!rows[0].secondary && !rows[0].semibold);
        // Starts at 1 because the first row alone is not secondary before a build reports.
        for (std::size_t i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i].mark == Row::Mark::waiting && rows[i].secondary && !rows[i].semibold);
        QCOMPARE(progress(std::nullopt, false), 0.0);
        QVERIFY(showsRing(std::nullopt, false));

        // The icon step is the fourth of six, so rows 0 to 2 are done, row 3 is running and rows 4
        // and 5 wait.
        const auto atIcon = BuildState::building(BuildStep::icon);
        rows = stepRows(atIcon);
        QCOMPARE(rows[0].text, QStringLiteral("Making a sealed-off data folder"));
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(rows[i].mark, Row::Mark::done);
        QCOMPARE(rows[3].mark, Row::Mark::running);
        QVERIFY(rows[3].semibold && !rows[3].secondary);
        QCOMPARE(rows[3].text, QStringLiteral("Painting its taskbar icon"));
        for (std::size_t i = 4; i < 6; ++i)
            QVERIFY(rows[i].mark == Row::Mark::waiting && rows[i].secondary);
        // The running step counts as reached: icon has index 3 and gives (3 + 1) / 6, and prepare
        // has index 0 and gives 1/6, so the ring moves with the first report. QCOMPARE allows
        // doubles a small tolerance, so the quotient need not match to the last bit.
        QCOMPARE(progress(atIcon, false), 4.0 / 6);
        QCOMPARE(progress(BuildState::building(BuildStep::prepare), false), 1.0 / 6);
        // An absent build state stands for both "not started" and "finished". The flag tells them
        // apart: 0.0 with false above, 1.0 with true here.
        QCOMPARE(progress(std::nullopt, true), 1.0);

        const auto failed = BuildState::failed("The disk is full.", "");
        QCOMPARE(page(true, failed, false), Page::failure);
        // The second argument of `failed` is the log. An empty one leaves nothing to open, so no
        // details are offered; a single log line is enough to offer them.
        QVERIFY(!offersDetails(failed));
        QVERIFY(offersDetails(BuildState::failed("x", "[10:00:00] log")));
        QVERIFY(!showsRing(failed, false));
        QCOMPARE(page(true, std::nullopt, true), Page::ready);
        QVERIFY(!showsRing(std::nullopt, true));
        QCOMPARE(page(true, atIcon, false), Page::steps);
        // With the first argument false no page shows, even though the same running build gives
        // the steps page one line earlier.
        QCOMPARE(page(false, atIcon, false), Page::none);

        Space space;
        space.name = "Work";
        space.source.name = "Chromium";
        QCOMPARE(readyTitle(space), QStringLiteral("Chromium \u00B7 Work is ready"));
        QCOMPARE(readyText(true), QStringLiteral("It\u2019s open now, fresh as new. Sign in with your other "
                                                 "account; it stays signed in."));
    }

    void thePickerSectionsFollowTheSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("firstSection");
        QTest::addColumn<bool>("noResults");
        QTest::newRow("empty: popular, then all")
            << "" << QStringList{"Popular with people who juggle accounts", "All apps"}
            << QStringList{"Slack"} << false;
        // A search replaces both standing sections with a single "Matches" section.
        QTest::newRow("capitals match mixed case")
            << "VISUAL" << QStringList{"Matches"} << QStringList{"Visual Code"} << false;
        // "tinyspeck" occurs in Slack's identifier but not in its name, so a match on names alone
        // would find nothing.
        QTest::newRow("part of a bundle identifier")
            << "tinyspeck" << QStringList{"Matches"} << QStringList{"Slack"} << false;
        // The search text is not trimmed. One blank matches "Visual Code", whose name contains a
        // space, and leaves "Slack" out; trimming would bring back the two sections of an empty
        // search.
        QTest::newRow("a single blank is a search")
            << " " << QStringList{"Matches"} << QStringList{"Visual Code"} << false;
        QTest::newRow("nothing found") << "zzz" << QStringList{} << QStringList{} << true;
    }

    void thePickerSectionsFollowTheSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, firstSection);
        QFETCH(bool, noResults);
        const AppInfo slack = app("Slack", "com.tinyspeck.slackmacgap");
        const std::vector<AppInfo> apps{slack, app("Visual Code", "com.microsoft.VSCode")};
        // The first list holds the installed apps and the second the popular ones. Slack is in
        // both, which lets the empty search show it in two sections.
        const auto content = AppPickerRules::content(apps, {slack}, search);
        QCOMPARE(titlesOf(content), titles);
        // The row that finds nothing has no sections, and calling `front()` on an empty vector is
        // undefined behaviour.
        if (!firstSection.isEmpty())
            QCOMPARE(namesIn(content.sections.front()), firstSection);
        QCOMPARE(content.noResultsFor.has_value(), noResults);
        // The optional is read only where the row expects a value, after its presence has been
        // compared. The title can be spelled out because "zzz" is the one row that gets here.
        if (noResults)
            QCOMPARE(AppPickerRules::noResultsTitle(*content.noResultsFor),
                     QStringLiteral("No Results for \u201Czzz\u201D"));
        // Popular apps are repeated under "All apps", not moved out of it, so Slack appears in the
        // last section too.
        if (search.isEmpty())
            QCOMPARE(namesIn(content.sections.back()), (QStringList{"Slack", "Visual Code"}));
    }

    void withoutPopularAppsOnlyAllAppsShows()
    {
        // The popular section disappears when it has nothing to show, while "All apps" stays even
        // with no apps in it.
        const auto content = AppPickerRules::content({}, {}, {});
        QCOMPARE(titlesOf(content), QStringList{"All apps"});
        QVERIFY(content.sections.front().apps.empty());
    }

    void tilesExplainThemselves()
    {
        const AppInfo ready = app("Slack", "a");
        const AppInfo beta = app("Notes", "b", SupportLevel::beta("Sync may pause."));
        const AppInfo sealed = app("Sealed", "c", SupportLevel::unsupported("It runs sealed."));
        // A ready app has no note, so its tooltip names the action and its accessible description
        // is empty. A beta app's tooltip gives its note instead, and an unsupported app's note
        // becomes its description.
        QCOMPARE(AppPickerRules::toolTip(ready), QStringLiteral("Make a Space of Slack"));
        QCOMPARE(AppPickerRules::accessibleName(ready), QStringLiteral("Slack, Ready"));
        QCOMPARE(AppPickerRules::accessibleDescription(ready), QString());
        QCOMPARE(AppPickerRules::toolTip(beta), QStringLiteral("Sync may pause."));
        QCOMPARE(AppPickerRules::accessibleName(sealed), QStringLiteral("Sealed, Not supported"));
        QCOMPARE(AppPickerRules::accessibleDescription(sealed), QStringLiteral("It runs sealed."));
        QCOMPARE(AppPickerRules::pill(ready.support),
                 (AppPickerRules::Pill{"Ready", PillStyle::green(), true}));
        QCOMPARE(AppPickerRules::pill(beta.support),
                 (AppPickerRules::Pill{"Beta", PillStyle::orange(), false}));
        QCOMPARE(AppPickerRules::pill(sealed.support),
                 (AppPickerRules::Pill{"Not supported", PillStyle::gray(), false}));
        // Beta is a caution, not a barrier: the tile can still be chosen. The refusal for
        // unsupported apps agrees with what chooseApp does on the sheet.
        QVERIFY(AppPickerRules::canChoose(beta));
        QVERIFY(!AppPickerRules::canChoose(sealed));
    }

    void theCustomizeTexts()
    {
        using namespace CustomizeRules;
        const AppInfo chromium = app("Chromium", "chromium", SupportLevel::ready(), AppEngine::Chromium);
        // The caption joins path, version with build, and engine by middle dots. With no location
        // set, the path comes from the app's url.
        QCOMPARE(headerCaption(chromium),
                 QStringLiteral("/Applications/Chromium.app \u00B7 2.1 (210) \u00B7 Chromium browser"));
        QVERIFY(headerCaption(app("Tool", "t")).endsWith(QStringLiteral("Native Linux app")));
        // An installed app is named by its desktop entry, the home folder as "~"; an
        // app that states no version shows none.
        AppInfo entryApp = app("Editor", "org.gnome.gedit");
        // The url set by `app` is still there, so this also shows that a location takes its place
        // in the caption.
        entryApp.location = platform::homeFolder() / ".local/share/applications/org.gnome.gedit.desktop";
        // An en dash stands for an unknown version. Together with the cleared build it drops the
        // whole middle part, leaving path and engine with a single dot between them.
        entryApp.version = "\u2013";
        entryApp.build.clear();
        QCOMPARE(
            headerCaption(entryApp),
            QStringLiteral("~/.local/share/applications/org.gnome.gedit.desktop \u00B7 Native Linux app"));
        entryApp.location = "/usr/share/applications/org.gnome.gedit.desktop";
        // The build is still empty from above, so the version appears without brackets. The path
        // lies outside the home folder and is shown in full.
        entryApp.version = "43.2-2";
        QCOMPARE(
            headerCaption(entryApp),
            QStringLiteral(
                "/usr/share/applications/org.gnome.gedit.desktop \u00B7 43.2-2 \u00B7 Native Linux app"));
        QCOMPARE(
            nameCaption(chromium, {}),
            QStringLiteral(
                "It shows as \u201CChromium \u00B7 Work\u201D in the taskbar, the app menu and on alerts."));
        // Just an empty name falls back to "Work". Two blanks are kept as typed, giving three
        // spaces after the dot: the separator's one and the name's two.
        QCOMPARE(
            nameCaption(chromium, QStringLiteral("  ")),
            QStringLiteral(
                "It shows as \u201CChromium \u00B7   \u201D in the taskbar, the app menu and on alerts."));
        QCOMPARE(previewName({}), QStringLiteral("Work"));
        QVERIFY(isChipSelected(QStringLiteral("Personal"), {"Personal", "3B8FD9"}));
        // The comparison is exact, so typing "personal" leaves the "Personal" chip unselected.
        QVERIFY(!isChipSelected(QStringLiteral("personal"), {"Personal", "3B8FD9"}));
        QCOMPARE(supportNote(SupportLevel::ready()), std::nullopt);
        QCOMPARE(supportNote(SupportLevel::beta("Sync may pause.")),
                 std::optional<QString>("Sync may pause."));
    }

    void theBringOverRowFollowsTheCommandLineOption()
    {
        using CustomizeRules::bringOverTitle;
        IsolationOptions cliOff;
        cliOff.separateCommandLineTools = false;
        // Relies on separateCommandLineTools being on by default; if that default changed, this
        // would no longer be the opposite of `cliOff`.
        const IsolationOptions cliOn;
        const AppInfo native = app("Tool", "org.example.tool");
        // This app has no settings of its own to offer, so the row depends wholly on the
        // command-line option: absent when off, listing the tools when on.
        QCOMPARE(bringOverTitle(native, cliOff), std::nullopt);
        QCOMPARE(bringOverTitle(native, cliOn),
                 std::optional<QString>("Bring over settings from Claude Code, Codex and gh"));
        const AppInfo claude =
            app("Claude", "com.anthropic.claudefordesktop", SupportLevel::ready(), AppEngine::Electron);
        // Claude has settings to bring over itself, so the row stays with the option off, and with
        // it on the title still names the app, not the tools.
        QCOMPARE(bringOverTitle(claude, cliOff), std::optional<QString>("Bring over settings from Claude"));
        QCOMPARE(bringOverTitle(claude, cliOn), std::optional<QString>("Bring over settings from Claude"));
    }

    void theSummaryFollowsEngineAndOptions()
    {
        using namespace SeparationRules;
        IsolationOptions options; // every default: CLI on, private home off, share on
        const auto titles = [](const std::vector<SummaryRow>& rows) {
            QStringList result;
            for (const SummaryRow& row : rows)
                result << row.title;
            return result;
        };
        QCOMPARE(titles(summaryRows(AppEngine::Electron, options)),
                 (QStringList{"Logins, cookies and sessions", "Cache, local storage and settings",
                              "Its own identity", "Command-line logins"}));
        // Native has one row more than Electron. The comparison below finds a row about settings
        // folders and keyring items at index 3, and turning the command-line option off brings the
        // count from five to four.
        QCOMPARE(summaryRows(AppEngine::Native, options).size(), std::size_t(5));
        QCOMPARE(summaryRows(AppEngine::Native, options)[3].title,
                 QStringLiteral("Private settings folders and keyring items"));
        options.separateCommandLineTools = false;
        QCOMPARE(summaryRows(AppEngine::Native, options).size(), std::size_t(4));

        // Put back on so the switches below are read with the defaults again.
        options.separateCommandLineTools = true;
        const std::vector<Switch> electron = switches(AppEngine::Electron, options);
        QCOMPARE(electron.size(), std::size_t(4));
        // The second switch is worded by engine: Electron keeps logins out of the keyring, while a
        // native app gets separate keyring items.
        QCOMPARE(electron[1].label,
                 QStringLiteral("Keep saved logins out of the keyring (no keyring prompts)"));
        QCOMPARE(electron[2].label, QStringLiteral("Private home folder too (strict)"));
        QCOMPARE(electron[3].option, Option::shareUserFolders);
        // Sharing the user folders depends on a private home folder, which is off by default, so
        // the fourth switch is listed but disabled.
        QVERIFY(electron[0].enabled && electron[1].enabled && electron[2].enabled && !electron[3].enabled);

        const std::vector<Switch> native = switches(AppEngine::Native, options);
        QCOMPARE(native.size(), std::size_t(3));
        QCOMPARE(native[1].label, QStringLiteral("Separate keyring items"));
        QVERIFY(native[0].enabled && native[1].enabled && native[2].enabled);

        // Goes through setValue, not the field, so it also checks that the option maps to the
        // field `switches` reads. Chromium follows the same dependency as Electron: enabled with
        // the private home on, disabled again once it is off.
        setValue(options, Option::privateHomeFolder, true);
        QVERIFY(switches(AppEngine::Chromium, options)[3].enabled);
        setValue(options, Option::privateHomeFolder, false);
        QVERIFY(!switches(AppEngine::Chromium, options)[3].enabled);
        // Disabling the switch does not clear the choice: sharing is still on after the private
        // home was turned on and off, so it applies again when the home is made private.
        QVERIFY(value(options, Option::shareUserFolders));
    }
};

// Supplies `main`, which sets up the Qt application object and runs the slots. The moc include has
// to follow the class, because Q_OBJECT in a source file needs its generated code compiled in the
// same unit.
QTEST_MAIN(NewSpaceRulesTest)
#include "NewSpaceRulesTest.moc"

/*
 * Runs the updates settings page at two levels. The first group of cases feeds fixed values to the
 * functions that choose status lines, notes, row texts and controls, and compares the results with
 * exact English strings. The later ones build the page over the shared state, with a checker on
 * loopback servers in one case, and find widgets by object name, button text or accessible name.
 * Those names and strings therefore act as a contract with the page. Where the page may react only
 * after events have run, the case waits with QTRY macros before reading anything else.
 */
#include "LoopbackHttpServer.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "builder/SpaceBuilder.h"
#include "model/preferences/Preferences.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "ui/foundation/RowText.h"
#include "ui/settings/UpdatesPage.h"
#include "ui/settings/UpdatesPageModel.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using namespace ovl;
using namespace ovl::updates_page;
using test::LoopbackHttpServer;

namespace {

// Passing a fixed zone and locale ties phrases such as "2 hours ago" to this value instead of to
// the settings of the machine running the test.
const platform::CalendarSettings kEnglish{"Europe/Berlin", "en_US"};

// Only the version, notes and minimum system vary between cases. The download address is a
// constant that no case compares.
AppRelease release(const QString& version, std::optional<QString> notes = std::nullopt,
                   std::optional<QString> minimumOS = std::nullopt)
{
    return {version, QUrl("https://example.org/download"), std::move(notes), std::move(minimumOS)};
}

// The recipe decides whether a copy counts as outdated: cases pass kCurrentRecipe for a current
// one and a low number such as 1 for an old one. A Space straight from sampleSpace serves as the
// one without build details.
Space builtSpace(const std::string& name, std::int64_t sortIndex, std::int64_t recipe,
                 const std::string& sourceVersion = "1.0")
{
    Space space = test::sampleSpace(name, "Slack", sortIndex);
    BuildInfo build;
    build.sourceVersion = sourceVersion;
    build.recipe = recipe;
    space.build = build;
    return space;
}

// findChildren searches the whole widget tree, so labels nested in cards and rows are included,
// hidden ones too.
QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

class UpdatesPageTest : public test::StateTestCase {
    Q_OBJECT

private slots:
    // Several rows set more than one input on purpose, since the order of precedence is what is
    // being fixed: running check, offered release, failure, never checked, up to date.
    void statusLineFirstMatchWins()
    {
        // All times hang on one fixed instant, so the age texts cannot drift: 7200 seconds earlier
        // reads as "2 hours ago" and 5 seconds earlier as "just now".
        const Date now = test::dateAt(1700000000);
        const QDateTime fiveSecondsAgo = QDateTime::fromSecsSinceEpoch(1700000000 - 5);
        const QDateTime twoHoursAgo = QDateTime::fromSecsSinceEpoch(1700000000 - 7200);
        const auto offered = release("2.0");
        struct Case {
            bool checking;
            std::optional<AppRelease> available;
            std::optional<QDateTime> lastChecked;
            bool failed;
            Status status;
        };
        // The second row has both an offered release and a failure, and the offer wins. In the
        // fourth, a failure with no earlier check beats "Not checked yet" and leaves out the age,
        // because there is no time to show.
        const Case cases[] = {
            // A running check wins even over an offered release.
            {true, offered, twoHoursAgo, true, {Status::Look::plain, "Looking for a newer version\u2026"}},
            {false, offered, twoHoursAgo, true, {Status::Look::available, "Version 2.0 is available"}},
            {false, std::nullopt, std::nullopt, false, {Status::Look::plain, "Not checked yet"}},
            {false, std::nullopt, std::nullopt, true, {Status::Look::failed, "The check failed"}},
            {false,
             std::nullopt,
             twoHoursAgo,
             true,
             {Status::Look::failed, "The check failed \u00B7 last checked 2 hours ago"}},
            {false,
             std::nullopt,
             fiveSecondsAgo,
             false,
             {Status::Look::upToDate, "You\u2019re up to date \u00B7 checked just now"}},
            {false,
             std::nullopt,
             twoHoursAgo,
             false,
             {Status::Look::upToDate, "You\u2019re up to date \u00B7 checked 2 hours ago"}},
        };
        for (const Case& c : cases)
            QCOMPARE(statusText(c.checking, c.available, c.lastChecked, c.failed, now, kEnglish), c.status);
    }

    // Missing, empty and whitespace-only notes all come back as nullopt, so callers have one case
    // to test for. Trimming touches only the ends; the line break between the two sentences stays.
    void releaseNotesAreTrimmedOrAbsent()
    {
        QCOMPARE(releaseNotes(release("2.0")), std::nullopt);
        QCOMPARE(releaseNotes(release("2.0", "")), std::nullopt);
        QCOMPARE(releaseNotes(release("2.0", " \n\t\n ")), std::nullopt);
        QCOMPARE(releaseNotes(release("2.0", "\n\nFaster start.\nFewer bugs.\n\n")),
                 std::optional<QString>("Faster start.\nFewer bugs."));
    }

    // The steps and the reassurance are there for any release here; the system warning is a
    // separate optional that stays empty when no minimum is given.
    void downloadNoteWarnsOnlyWhenTheSystemIsOlder()
    {
        const QString steps = "Download 2.0, quit Ombrivel, then install the new one in place of this one.";
        const DownloadNote twoLines = minimumOSNote(release("2.0"), "14.2.5");
        QCOMPARE(twoLines.steps, steps);
        QCOMPARE(twoLines.keepsEverything,
                 "Your Spaces, their logins and your settings stay exactly as they are, "
                 "and open Spaces keep running.");
        QCOMPARE(twoLines.needsNewerSystem, std::nullopt);

        struct Case {
            QString minimum;
            QString running;
            std::optional<QString> warning;
        };
        // Versions compare part by part as numbers. A running 14.2 falls short of 14.2.1 because
        // its patch is missing, 14.7.1 falls short of 15 on the first part, and an equal version
        // is enough.
        const Case cases[] = {
            // The whole running version counts: 14.2.5 meets a minimum of 14.2.1.
            {"14.2.1", "14.2.5", std::nullopt},
            {"14.2.1", "14.2", "It needs system version 14.2.1 or later; this computer has 14.2."},
            {"15", "14.7.1", "It needs system version 15 or later; this computer has 14.7.1."},
            {"12.0", "12.0", std::nullopt},
        };
        // The empty braces stand for absent notes, which leaves the minimum as the only thing that
        // varies.
        for (const Case& c : cases)
            QCOMPARE(minimumOSNote(release("2.0", {}, c.minimum), c.running).needsNewerSystem, c.warning);
    }

    void currentSystemVersionKeepsItsPatch()
    {
        // The machine's own os-release decides the text; only its shape is fixed here.
        const QString version = currentOSVersionText();
        QVERIFY2(QRegularExpression(R"(^\d+\.\d+(\.\d+)?$)").match(version).hasMatch(), qPrintable(version));
    }

    // An old recipe is reported ahead of any version difference, so the 9.9 given for that row
    // never appears in its text. A newer version is named only when it is known and differs from
    // the built one; with 4.1 on both sides, or nothing installed, the text falls back to "was
    // updated".
    void rowTextExplainsWhyACopyIsOld()
    {
        Space unbuilt = test::sampleSpace("Work");
        Space oldRecipe = builtSpace("Work", 0, 5, "4.1");
        Space current = builtSpace("Work", 0, SpaceBuilder::kCurrentRecipe, "4.1");
        struct Case {
            const Space* space;
            std::optional<std::string> installed;
            QString text;
        };
        // The rows point at the three Spaces above, which must stay alive until the loop has
        // finished.
        const Case cases[] = {
            {&unbuilt, "4.2", "Runs an older version \u00B7 Slack is now 4.2. Logins and data are kept."},
            {&oldRecipe, "9.9",
             "Made by an older Ombrivel. Updating brings it up to date with this version. Logins and data "
             "are kept."},
            {&current, "4.2", "Runs 4.1 \u00B7 Slack is now 4.2. Logins and data are kept."},
            {&current, "4.1", "Runs 4.1 \u00B7 Slack was updated. Logins and data are kept."},
            {&current, std::nullopt, "Runs 4.1 \u00B7 Slack was updated. Logins and data are kept."},
        };
        for (const Case& c : cases)
            QCOMPARE(rowText(*c.space, c.installed), c.text);
    }

    void rowsFollowTheManualOrderAndChooseOneControl()
    {
        // The input is deliberately out of order, with sort indexes 2, 0 and 1, so returning it
        // unchanged would fail.
        const auto ordered =
            outdatedInOrder({builtSpace("C", 2, 1), builtSpace("A", 0, 1), builtSpace("B", 1, 1)});
        QStringList names;
        for (const Space& space : ordered)
            names << QString::fromStdString(space.name);
        QCOMPARE(names, QStringList({"A", "B", "C"}));

        // A true first argument decides the control whatever the second says; the second only
        // chooses between the two remaining controls.
        QCOMPARE(rowControl(true, true), RowControl::updating);
        QCOMPARE(rowControl(false, true), RowControl::quitAndUpdate);
        QCOMPARE(rowControl(false, false), RowControl::update);
        QVERIFY(showsQuitPill(true, true));
        QVERIFY(!showsQuitPill(true, false));
        // One outdated copy has its own button, so the collective one starts at two.
        QVERIFY(!showsUpdateAll(1));
        QVERIFY(showsUpdateAll(2));
        // The arguments are a row's index and the row count: of two rows, index 0 has a divider
        // and index 1, the last, has none.
        QVERIFY(rowShowsDivider(0, 2));
        QVERIFY(!rowShowsDivider(1, 2));
    }

    // One page lives through all the changes of Spaces, so this also covers its refresh when the
    // state changes, not just its first build.
    void spacesCardShowsTheEmptyRowsAndOutdatedCopies()
    {
        // Looks the row up afresh at each retry and returns an empty string when there is none, so
        // a page in the middle of a change gives a mismatch instead of a null access.
        auto emptyText = [](const UpdatesPage& page) {
            const auto* row = page.findChild<RowText*>("emptyRow");
            return row ? row->title() : QString();
        };
        auto rows = [](const UpdatesPage& page) { return page.findChildren<QWidget*>("spaceRow").size(); };
        auto hasUpdateAll = [](const UpdatesPage& page) {
            for (const QPushButton* button : page.findChildren<QPushButton*>())
                if (button->text() == "Update All")
                    return true;
            return false;
        };

        UpdatesPage page(*m_state);
        QCOMPARE(emptyText(page), "No Spaces yet");

        m_state->setSpaces({builtSpace("Current", 0, SpaceBuilder::kCurrentRecipe)});
        QTRY_COMPARE(emptyText(page), "Every copy is up to date");

        // The current copy gets no row, which leaves a single outdated one and no collective
        // button.
        m_state->setSpaces({builtSpace("Current", 0, SpaceBuilder::kCurrentRecipe), builtSpace("Old", 1, 1)});
        QTRY_COMPARE(rows(page), 1);
        QVERIFY(!hasUpdateAll(page));

        m_state->setSpaces({builtSpace("Old", 1, 1), builtSpace("Older", 0, 1)});
        QTRY_COMPARE(rows(page), 2);
        QVERIFY(hasUpdateAll(page));
    }

    // Takes one checker and one page through three states: not checked, failed, then release
    // offered.
    void manualCheckAgainstLoopbackServers()
    {
        // Neither server has a route at first, which makes the first check fail. The checker's
        // callback holds both by reference, so they are declared before it and outlive it.
        LoopbackHttpServer site;
        LoopbackHttpServer api;
        UpdateChecker checker(
            [&] {
                return UpdateChecker::Sources{site.url("/ombrivel"), api.url()};
            },
            std::chrono::seconds(5));
        UpdatesPage page(*m_state, checker);
        QCOMPARE(page.findChild<QWidget*>("status")->accessibleName(), "Not checked yet");

        // Both sources down: the error shows as plain text, the version card keeps its state.
        checker.check(true);
        QTRY_VERIFY(page.findChild<QLabel*>("lastError") != nullptr);
        // Fetched only after the wait above has seen the label, so the pointer refers to the one
        // now on the page.
        const QLabel* error = page.findChild<QLabel*>("lastError");
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QCOMPARE(error->text(),
                 "Couldn\u2019t reach " + site.url().host() +
                     ". Check your internet connection and try again. Ombrivel works fine offline.");
        QCOMPARE(page.findChild<QWidget*>("status")->accessibleName(), "The check failed");

        // A newer release with markup in its notes: offered, notes shown as they are.
        site.route("/ombrivel/updates.json",
                   {200,
                    R"({"version":"99.0","url":"https://example.org/get","notes":"\n<b>Bold</b> claims\n",)"
                    R"("minimumOS":"1.0"})"});
        // Only the site has gained a route, so the offer comes from its JSON. The earlier error
        // label has to disappear along with the failed status.
        checker.check(true);
        QTRY_COMPARE(page.findChild<QWidget*>("status")->accessibleName(), "Version 99.0 is available");
        QCOMPARE(page.findChild<QLabel*>("lastError"), nullptr);
        const QLabel* notes = page.findChild<QLabel*>("notes");
        QVERIFY(notes);
        // The line breaks around the notes are trimmed, while the tags remain visible characters
        // because the label is set to plain text.
        QCOMPARE(notes->text(), "<b>Bold</b> claims");
        QCOMPARE(notes->textFormat(), Qt::PlainText);
        QCOMPARE(page.findChild<QPushButton*>("download")->text(), "Download 99.0");
        QVERIFY(page.findChild<QWidget*>("downloadNote"));
        // The offered release asks for system 1.0, which the running one meets, so the warning
        // must not appear in any label.
        QVERIFY(!labelTexts(page).join('\n').contains("It needs system version"));
    }

    // Starting values are read first and the results compared with their opposites, so the case
    // does not depend on what the defaults are.
    void switchesWriteThePreferences()
    {
        UpdatesPage page(*m_state);
        const bool checks = m_state->prefs().checkForUpdates();
        const bool keeps = m_state->prefs().autoUpdateSpaces();
        for (QAbstractButton* toggle : page.findChildren<QAbstractButton*>()) {
            if (toggle->accessibleName() == "Check automatically")
                toggle->click();
        }
        QCOMPARE(m_state->prefs().checkForUpdates(), !checks);
        // The first click must leave the other preference alone, which would catch two switches
        // wired to the same setting.
        QCOMPARE(m_state->prefs().autoUpdateSpaces(), keeps);
        QTRY_VERIFY(!page.findChildren<QAbstractButton*>().isEmpty());
        // The buttons are searched for again instead of reusing the first list, so the loop does
        // not rely on the page keeping the same widgets after a click.
        for (QAbstractButton* toggle : page.findChildren<QAbstractButton*>()) {
            if (toggle->accessibleName() == "Keep copies up to date")
                toggle->click();
        }
        QCOMPARE(m_state->prefs().autoUpdateSpaces(), !keeps);
    }
};

QTEST_MAIN(UpdatesPageTest)
#include "UpdatesPageTest.moc"

/*
 * Checks the links, steps and shell command that the Automation page's model functions derive from
 * Spaces, Sets, a sort order and an optional chosen id. No widgets are involved: the cases call
 * the functions directly and share no state, so they can run in any order. Rows are read by index,
 * which makes their order part of what is tested: five links that act on a Space, then the one for
 * a new Space, then a Set link at index 6 if there is a Set, then the general ones. The last case
 * goes further and runs the generated command in a real shell.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "TestEnvironment.h"

#include "model/PreferenceValues.h"
#include "shell/UrlCommands.h"
#include "state/AppState.h"
#include "ui/pages/AutomationPageModel.h"

using namespace ovl;
namespace page = ovl::automation_page;

namespace {

// Keeps the order of the rows, so a comparison fails on a moved link as well as on a changed one.
QStringList linksOf(const page::Model& model)
{
    QStringList links;
    for (const page::LinkRow& row : model.rows)
        links << row.link;
    return links;
}

} // namespace

// The Automation page's links for the chosen Space and the first Set.
class AutomationPageModelTest : public QObject {
    Q_OBJECT

private slots:
    void withoutSpacesTheLinksShowTheSample()
    {
        const page::Model model = page::makeModel({}, {}, SpaceSort::Manual, std::nullopt);
        QVERIFY(model.choices.empty());
        QVERIFY(!model.chosen);
        QCOMPARE(linksOf(model),
                 QStringList({"ombrivel://open/work", "ombrivel://quit/work", "ombrivel://show/work",
                              "ombrivel://mute/work?minutes=60", "ombrivel://unmute/work",
                              "ombrivel://new?app=com.anthropic.claudefordesktop&name=Client&color=2FA37A",
                              "ombrivel://unfocus", "ombrivel://switcher", "ombrivel://settings/terminal"}));
        // Rows 0 to 4 act on an existing Space, and here "work" is only a sample name, so trying
        // them is off. The links from index 5 on work without one.
        for (int index = 0; index < 5; ++index)
            QVERIFY(!model.rows[static_cast<std::size_t>(index)].tryEnabled);
        for (std::size_t index = 5; index < model.rows.size(); ++index)
            QVERIFY(model.rows[index].tryEnabled);
        QCOMPARE(model.steps[0].text,
                 "In your desktop’s keyboard settings, add a custom shortcut whose command "
                 "is xdg-open 'ombrivel://open/work'.");
        // Compared with the helper's own result, so this ties the step to busCall without fixing
        // how that call is spelled.
        QVERIFY(model.steps[1].text.endsWith(page::busCall("ombrivel://open/work")));
        QCOMPARE(model.steps[2].text, "Run xdg-open 'ombrivel://open/work' from any shell script.");
        QCOMPARE(model.rows[0].tryLabel, "Try Open it, or bring it forward");
    }

    void theFirstSetInSetOrderHasARowThatNeedsASpace()
    {
        // The two Sets are equal in their second argument and differ in the third. "Deep Work" has
        // the smaller value there and must win although it is passed last.
        SpaceSet later = test::sampleSet("Later", 0, 1700000500);
        SpaceSet deep = test::sampleSet("Deep Work", 0, 1700000000);
        const page::Model model = page::makeModel({}, {later, deep}, SpaceSort::Manual, std::nullopt);
        QCOMPARE(model.rows.size(), std::size_t(10));
        QCOMPARE(model.rows[6].description, "Focus on the Deep Work Set (add ?action=open, quit or stop)");
        QCOMPARE(model.rows[6].link, "ombrivel://set/deep-work");
        // The row is shown because a Set exists, but its Try button stays off because there are no
        // Spaces.
        QVERIFY(!model.rows[6].tryEnabled);
    }

    // Two names can make one slug; the link must still focus the Set it names.
    void aSetWhoseSlugFindsAnotherSetIsLinkedByItsID()
    {
        const SpaceSet stored = test::sampleSet("work!", 5); // first in stored order
        const SpaceSet shown = test::sampleSet("Work", 0);   // first in display order
        const page::Model model = page::makeModel({}, {stored, shown}, SpaceSort::Manual, std::nullopt);
        QCOMPARE(model.rows[6].description, "Focus on the Work Set (add ?action=open, quit or stop)");
        QCOMPARE(model.rows[6].link, "ombrivel://set/" + QString::fromStdString(shown.id.toString()));
        // The link's word has to lead back to the same Set. The slug "work" would find the stored
        // one instead.
        QCOMPARE(AppState::findSetIn({stored, shown}, shown.id.toString())->id, shown.id);
        // The Set that the slug does find keeps the readable word, so the ID is used only where it
        // is needed.
        QCOMPARE(page::setLinkWord(stored, {stored, shown}), "work");
    }

    void theChoiceFollowsTheListAndFallsBack()
    {
        Space zed = test::sampleSpace("Zed", "Mail", 0);
        zed.cliSlug = "zed";
        Space client = test::sampleSpace("Client Work", "Mail", 1);
        client.cliSlug = "client-work";
        const std::vector<Space> spaces = {zed, client};

        // With nothing chosen, the first Space in the sorted list is taken, here Zed.
        page::Model model = page::makeModel(spaces, {}, SpaceSort::Manual, std::nullopt);
        QCOMPARE(model.choices.front().title, "Mail \u00B7 Zed");
        QCOMPARE(model.chosen, std::optional(zed.id));
        QVERIFY(model.rows[0].tryEnabled);

        model = page::makeModel(spaces, {}, SpaceSort::Manual, client.id);
        QCOMPARE(model.rows[3].link, "ombrivel://mute/client-work?minutes=60");
        // The app in this link comes from the chosen Space, while the name and color stay the
        // sample ones.
        QCOMPARE(model.rows[5].link, "ombrivel://new?app=com.example.mail&name=Client&color=2FA37A");

        // Sorting by name makes the other Space first; a deleted choice falls back to it.
        model = page::makeModel(spaces, {}, SpaceSort::Name, Uuid::random());
        QCOMPARE(model.chosen, std::optional(client.id));
        QCOMPARE(model.rows[0].link, "ombrivel://open/client-work");
    }

    void anIdentifierWithQuerySyntaxStaysOneValue()
    {
        Space odd = test::sampleSpace("Odd", "Mail");
        // Each special character would change the link if it were written raw: "&name=X" would add
        // a second name, "#" would start a fragment and "%41" would decode to "A".
        odd.source.bundleID = "com.example.app&name=X#frag%41 +";
        const page::Model model = page::makeModel({odd}, {}, SpaceSort::Manual, std::nullopt);
        // Reading the link back with the app's own parser tests the meaning, not one particular
        // way of escaping.
        const auto parsed = UrlCommands::parse(model.rows[5].link);
        QVERIFY(parsed);
        QCOMPARE(parsed->option("app"), std::optional<QString>("com.example.app&name=X#frag%41 +"));
        QCOMPARE(parsed->option("name"), std::optional<QString>("Client"));
        QCOMPARE(parsed->option("color"), std::optional<QString>("2FA37A"));
    }

    // The opener's command is for pasting into a shell: whatever a link holds, the
    // opener gets it as one argument, unchanged. A fake xdg-open records what it was
    // given. (The bus call is run against the real program in test_shell_forwarding.)
    void theOpenCommandHandsOverTheLinkWhole()
    {
        test::TestEnvironment env;
        const std::filesystem::path opener =
            env.writeFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done\n");
        // Without the execute permission the shell could not run the fake as a command.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        // The fake's folder comes first, so it is found before an installed xdg-open.
        const std::string path = "PATH=" + opener.parent_path().string() + ":/usr/bin:/bin";
        // The second link has a single quote, which would end a plainly quoted word. The third has
        // a command substitution, a backtick, a blank and a star, which the shell would act on
        // outside quotes.
        for (const QString& link :
             {QStringLiteral("ombrivel://open/work"), QStringLiteral("ombrivel://open/o'neil"),
              QStringLiteral("ombrivel://open/\"$(date)\\`x` *")}) {
            const auto opened = test::runCommand(
                {"/usr/bin/env", path, "/bin/sh", "-c", page::openCommand(link).toStdString()});
            // The fake prints "|" after each argument, so one whole argument gives the link and a
            // single "|" at the end. A link split at its blank would show a "|" in the middle.
            QCOMPARE(QString::fromStdString(opened.output), link + "|");
        }
    }
};

QTEST_MAIN(AutomationPageModelTest)
#include "AutomationPageModelTest.moc"

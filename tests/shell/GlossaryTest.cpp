/*
 * Gathers texts into lists and checks that no glossary word occurs in them. textsOf() reads a
 * widget tree and addMenuTexts() the menus hanging from it; textsOfEveryWindow() does so for the
 * top-level widgets, and offences() holds the result against glossary(). The tests bring up pages,
 * inspectors and windows one after another, waiting where a view may arrive late, and then go
 * through text tables directly. setUpCase() supplies the Spaces, the Set and the focus that these
 * texts are about, and one test compares the word list itself with docs/glossary.md.
 */
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "builder/AppInspector.h"
#include "model/lock/SpaceLock.h"
#include "shell/MainMenu.h"
#include "shell/MenuActions.h"
#include "shell/SetIntents.h"
#include "shell/SetsMenu.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "ui/foundation/PageHeader.h"
#include "ui/inspector/LockSectionModel.h"
#include "ui/inspector/SpaceInspector.h"
#include "ui/lock/LockSetupModel.h"
#include "ui/lock/LockSpacesIntent.h"
#include "ui/lock/LockTexts.h"
#include "ui/navigation/AppPage.h"
#include "ui/newspace/BuildProgressRules.h"
#include "ui/newspace/CustomizeRules.h"
#include "ui/newspace/SeparationRules.h"
#include "ui/settings/NewSpaceDefaultsModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextEdit>

#include <memory>

using namespace ovl;

// Every text Ombrivel shows is read here as a person (or a screen reader) meets it:
// off its windows, menus, tooltips and accessible names, and out of the tables its
// views draw from. None may use a word the glossary (docs/glossary.md) replaces.
namespace {

struct Term {
    QString word;               // as the glossary's left column has it
    QRegularExpression pattern; // how it is found in a text
};

// The glossary's left column, as words to look for.
const std::vector<Term>& glossary()
{
    static const std::vector<Term> terms = [] {
        std::vector<Term> list;
        // Whole words only, and in this case: "Mac" is found in "your Mac" but not in "Machine" or
        // "macOS". The text goes into the pattern unescaped, so a word with a regular expression's
        // special characters would need escaping, as sign() does.
        const auto word = [&list](const QString& text) {
            list.push_back({text, QRegularExpression(QStringLiteral("\\b%1\\b").arg(text))});
        };
        // A word boundary needs a letter, digit or underscore on one side, so it would miss a sign
        // at the very start of a text such as "⌘K". Signs are therefore looked for anywhere.
        const auto sign = [&list](const QString& text) {
            list.push_back({text, QRegularExpression(QRegularExpression::escape(text))});
        };
        for (const char* text :
             {"Mac", "macOS", "Finder", "Dock", "Spotlight", "Launchpad", "Keychain", "Touch ID", "FileVault",
              "APFS", "System Settings", "Login Items", "Launch Services", "ditto failed", "iTerm",
              "Shortcuts app", "Raycast", "Alfred", "Quicklink"})
            word(QString::fromUtf8(text));
        for (const char* text :
             {"\u2318", "\u2325", "\u2303", "\u21E7", "\u21A9", "\u232B", "\u2326", "\u238B", "\u21E5"})
            sign(QString::fromUtf8(text));
        return list;
    }();
    return terms;
}

// Each text that uses a glossary word, with the word.
QStringList offences(const QStringList& texts)
{
    // A text with two such words is listed twice, once for each: "Finder and Dock" gives "Finder
    // and Dock  [Finder]" and the same with [Dock].
    QStringList found;
    for (const QString& text : texts)
        for (const Term& term : glossary())
            if (term.pattern.match(text).hasMatch())
                found << QStringLiteral("%1  [%2]").arg(text, term.word);
    // The same window is read many times over, so one bad label would otherwise come up once for
    // each reading.
    found.removeDuplicates();
    return found;
}

// Goes down through submenus by calling itself, so each submenu also gets its aboutToShow before
// its actions are listed. Shortcuts are taken as native text, the form in which key signs would
// show up.
void addMenuTexts(QMenu& menu, QStringList& texts)
{
    emit menu.aboutToShow(); // menus that are filled as they open
    texts << menu.title() << menu.toolTip();
    for (QAction* action : menu.actions()) {
        texts << action->text() << action->toolTip() << action->statusTip()
              << action->shortcut().toString(QKeySequence::NativeText);
        if (action->menu())
            addMenuTexts(*action->menu(), texts);
    }
}

// What a widget shows and tells assistive technology, for it and all its children.
QStringList textsOf(QWidget& root)
{
    QStringList texts;
    // findChildren() looks through all levels but leaves out the root, whose own title and tooltip
    // count as well.
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip() << widget->accessibleName()
              << widget->accessibleDescription() << widget->whatsThis();
        // Asked in addition to the plain properties, because an accessible interface can make up a
        // name from other things, such as a button's label. There may be none for a widget, hence
        // the null check.
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget))
            texts << accessible->text(QAccessible::Name) << accessible->text(QAccessible::Description)
                  << accessible->text(QAccessible::Help);
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->text() << field->placeholderText();
        if (auto* edit = qobject_cast<QTextEdit*>(widget))
            texts << edit->toPlainText() << edit->placeholderText();
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            texts << box->title();
        // Reads the whole list, not just the current choice.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* bar = qobject_cast<QMenuBar*>(widget))
            for (QAction* action : bar->actions())
                if (action->menu())
                    addMenuTexts(*action->menu(), texts);
        for (QAction* action : widget->actions()) {
            texts << action->text() << action->toolTip();
            if (action->menu())
                addMenuTexts(*action->menu(), texts);
        }
    }
    // Unset properties come back empty; a null QString equals an empty one, so both kinds are
    // dropped.
    texts.removeAll(QString());
    return texts;
}

// Hidden top-level widgets are included, so a window read once stays in later readings while it
// exists, and a text need not be visible to count.
QStringList textsOfEveryWindow()
{
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets())
        texts << textsOf(*window);
    return texts;
}

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Takes the Space by value and gives back the copy with a lock that is switched on.
// allowsFingerprint goes into the lock whatever the method is.
Space withLock(Space space, SpaceLock::Method method, bool allowsFingerprint)
{
    SpaceLock lock;
    lock.enabled = true;
    lock.method = method;
    lock.passcodeAllowsTouchID = allowsFingerprint;
    lock.onSleep = true;
    space.lock = lock;
    return space;
}

} // namespace

class GlossaryTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<WindowManager> m_windows;
    std::unique_ptr<MenuActions> m_actions;
    std::unique_ptr<SetsMenu> m_sets;
    std::vector<Space> m_spaces;

protected:
    void setUpCase() override
    {
        // Each object is built from the ones before it: the actions need the windows, the Sets
        // menu needs the actions, and the menu bar needs the actions and the Sets menu.
        m_windows = std::make_unique<WindowManager>(*m_state);
        m_actions = std::make_unique<MenuActions>(*m_state, *m_windows);
        m_sets = std::make_unique<SetsMenu>(*m_actions);
        m_windows->setMainMenu(makeMainMenu(*m_actions, *m_sets));
        // Spaces that bring out every kind of text: each way of locking, a hot key, a
        // Set that is focused on by the desktop's do-not-disturb.
        Space work = withLock(test::sampleSpace("Work", "Slack", 0), SpaceLock::Method::System, false);
        work.hotKey = AppState::numberedHotKey(0);
        Space home = withLock(test::sampleSpace("Home", "Slack", 1), SpaceLock::Method::TouchID, true);
        Space client = withLock(test::sampleSpace("Client", "Code", 2), SpaceLock::Method::Pin, true);
        client.engine = AppEngine::Electron;
        m_spaces = {work, home, client};
        m_state->setSpaces(m_spaces);
        SpaceSet set = test::sampleSet("Focus Time");
        set.spaceIDs = {work.id, client.id};
        set.hotKey = KeyCombo{18, KeyCombo::kCmdKey | KeyCombo::kOptionKey | KeyCombo::kShiftKey, "1"};
        m_state->setSets({set});
        m_state->setSetFocus(SetFocus{set.id, SetFocus::Source::FocusMode, test::dateAt(1700000000), {}});
    }
    void tearDownCase() override
    {
        // The windows were handed the menu bar, which was made from the other two, so they go
        // first; the actions, from which the Sets menu was built, go last.
        m_windows.reset();
        m_sets.reset();
        m_actions.reset();
    }

private slots:
    // The glossary this test holds is the contributors' one: every word it looks for
    // is one that docs/glossary.md replaces.
    void theTableIsTheContributorsGlossary()
    {
        // OVL_SOURCE_DIR has to name the source tree. Unset, it reads as empty, the path becomes
        // /docs/glossary.md, and the failure prints that path.
        QFile file(qEnvironmentVariable("OVL_SOURCE_DIR") + QStringLiteral("/docs/glossary.md"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype section = text.indexOf(QStringLiteral("| Not this | but this |"));
        QVERIFY(section >= 0);
        // Cut off at the table's heading, so a word that occurs only in the text above does not
        // count as listed.
        const QString glossarySection = text.mid(section);
        for (const Term& term : glossary())
            QVERIFY2(glossarySection.contains(term.word), qPrintable(term.word));
    }

    void everyPageAndItsMenusSpeakLinux()
    {
        m_windows->showMain();
        QStringList texts;
        for (const AppPage page : kAllAppPages) {
            m_windows->showMain(SidebarItem::page(page));
            const QString title = qs(ovl::title(page));
            // showMain() alone does not prove the page has arrived. A header that is visible and
            // bears the page's title does; without that wait the previous page could be read twice
            // and this one not at all.
            const auto showing = [this, &title] {
                for (const PageHeader* header : m_windows->mainWindow()->findChildren<PageHeader*>())
                    if (header->isVisible() && header->title() == title)
                        return true;
                return false;
            };
            QTRY_VERIFY2(showing(), qPrintable(title));
            texts << textsOfEveryWindow();
        }
        QCOMPARE(offences(texts), QStringList());
        // The Terminal page's examples are typed at a Linux shell's prompt.
        QVERIFY(texts.contains(QStringLiteral("$")));
        // contains() on a list compares whole entries: a text such as "50%" passes, and just an
        // entry that is "%" alone fails.
        QVERIFY(!texts.contains(QStringLiteral("%")));
    }

    void theSpaceListsTheInspectorAndTheSetsSpeakLinux()
    {
        QStringList texts;
        m_windows->showMain(SidebarItem::all());
        for (const Space& space : m_spaces) {
            m_windows->ui().setSelection({space.id});
            m_windows->ui().setShowsInspector(true);
            // As with the pages: the inspector may still show the Space before, so the wait is for
            // one that is visible and holds this Space's id.
            const auto inspecting = [this, &space] {
                for (const SpaceInspector* inspector :
                     m_windows->mainWindow()->findChildren<SpaceInspector*>())
                    if (inspector->isVisible() && inspector->spaceID() == space.id)
                        return true;
                return false;
            };
            QTRY_VERIFY2(inspecting(), space.name.c_str());
            texts << textsOfEveryWindow();
        }
        m_windows->showMain(SidebarItem::set(m_state->sets().front().id));
        // Joined into one string because a search in the list would want an entry that is exactly
        // these words.
        QTRY_VERIFY(textsOf(*m_windows->mainWindow()).join(u'\n').contains(QStringLiteral("focused since")));
        texts << textsOfEveryWindow();
        QCOMPARE(offences(texts), QStringList());
    }

    void theOtherWindowsSpeakLinux()
    {
        QStringList texts;
        m_windows->ui().setShowsWelcome(true);
        m_windows->showMain();
        texts << textsOfEveryWindow();
        m_windows->ui().setShowsWelcome(false);

        // A made-up app bundle inside the test's home, so that inspect() has something to describe
        // without any app installed.
        test::FixtureBundle fixture;
        fixture.bundleName = "Sample";
        const AppInfo app = AppInspector::inspect(fixture.write(m_env->home() / "Applications"));
        m_windows->newSpace(app, std::string("Work"), std::nullopt);
        QTRY_VERIFY(textsOfEveryWindow().join(u'\n').contains(QStringLiteral("Make it yours")));
        texts << textsOfEveryWindow();

        m_windows->showSupport(SupportDraft{});
        m_windows->showAbout();
        texts << textsOfEveryWindow();
        QCOMPARE(offences(texts), QStringList());
    }

    // What the views draw from tables, including the states a window above did not
    // happen to be in, and what other programs read (intents, the desktop's action).
    void theTablesOfTextsSpeakLinux()
    {
        using Method = SpaceLock::Method;
        QStringList texts;
        for (const AppPage page : kAllAppPages)
            texts << qs(title(page)) << qs(subtitle(page));
        const Method methods[] = {Method::System,   Method::TouchID, Method::Pin,
                                  Method::Passcode, Method::Pattern, Method::Question};
        for (const Method method : methods) {
            const LockMethodTexts lockTexts = lockMethodTexts(method);
            texts << lockTexts.title << lockTexts.explanation;
            for (const bool allows : {false, true}) {
                const Space space = withLock(test::sampleSpace("Work"), method, allows);
                texts << QString::fromStdString(space.lock->summary()) << lockRowSubtitle(space.lock)
                      << entryTitle(*space.lock, QStringLiteral("Work"));
                // With each method, both values of allows and both of reader are tried: 6 x 2 x 2
                // gives 24 looks at the lock section.
                for (const bool reader : {false, true}) {
                    const LockSectionLook look = lockSectionLook(space.lock, reader, true, true, false);
                    texts << look.explanation << look.footnote << look.summary << look.forgotHelp
                          << look.noTouchIDNote.value_or(QString());
                    LockSetupModel setup(QStringLiteral("Work"), method, false, reader);
                    texts << setup.subtitle() << setup.touchIDCheckboxHelp();
                }
            }
        }
        texts << fingerprintsChangedNote() << fingerprintWarningText();
        texts << QString::fromUtf8(LockSpacesIntent::kTitle)
              << QString::fromUtf8(LockSpacesIntent::kDescription);
        for (const IntentDescription& intent : intentCatalogue())
            texts << qs(intent.title) << qs(intent.description) << qs(intent.summaryPrefix);
        for (const BuildStep step : kAllBuildSteps)
            texts << BuildProgressRules::stepText(step);
        for (const AppEngine engine : {AppEngine::Native, AppEngine::Electron, AppEngine::Chromium}) {
            texts << CustomizeRules::engineLabel(engine);
            // Rows and switches are asked for by engine and options together, so each of the three
            // engines is tried twice, with and without a private home folder.
            for (const bool strict : {false, true}) {
                IsolationOptions options;
                options.privateHomeFolder = strict;
                for (const auto& row : SeparationRules::summaryRows(engine, options))
                    texts << row.title << row.detail;
                for (const auto& toggle : SeparationRules::switches(engine, options))
                    texts << toggle.label;
            }
        }
        for (const auto& toggle : new_space_defaults::defaultToggles())
            texts << toggle.title << toggle.explanation;
        for (const auto& folder : new_space_defaults::whereThingsLive())
            texts << folder.title << folder.pathText;
        // A refused inspection speaks through its exception. A Documents folder is no app bundle,
        // which brings out that text.
        try {
            AppInspector::inspect(m_env->home() / "Documents");
        } catch (const AppInspector::InspectError& error) {
            texts << QString::fromUtf8(error.what());
        }
        QCOMPARE(offences(texts), QStringList());
    }
};

QTEST_MAIN(GlossaryTest)
#include "GlossaryTest.moc"

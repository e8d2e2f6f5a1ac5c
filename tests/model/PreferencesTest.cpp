/*
 * Checks how the settings are loaded from the defaults store, written back to it and announced to
 * listeners. Each test seeds or inspects the store directly through store() and looks at the same
 * domain through a Preferences object, so both the stored form and the value read back are pinned.
 * Values are read when a Preferences is built, which is why the tests put foreign values in first
 * and construct a new object to see them. A new environment is set up for each test, so the store
 * starts out empty.
 */
#include "QtTestSupport.h"

#include "model/lock/Json.h"
#include "model/preferences/Preferences.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <memory>

using namespace ovl;
using platform::PropertyData;
using platform::PropertyValue;

namespace {

// Settings kept as JSON are stored as data, not as text, and the loader tells the two apart.
// Seeding such a key with a plain string would therefore test something else.
PropertyData data(const std::string& text)
{
    return PropertyData(text.begin(), text.end());
}

// as() gives a null pointer when the value is of another kind. The marker returned then makes a
// comparison fail with readable text instead of reading through that pointer.
std::string text(const PropertyValue& value)
{
    const auto* bytes = value.as<PropertyData>();
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(not data)";
}

} // namespace

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which it calls around
// each of them. A slot whose name ends in _data supplies the rows for the slot of the same name
// without that ending.
class PreferencesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

    // A new store object on the same domain at each call, so a check looks at what was stored and
    // not at the fields of a Preferences.
    platform::DefaultsStore store() const { return platform::DefaultsStore(Preferences::kDefaultsDomain); }

private slots:
    // Called before each test and, where there is a table, before each row, so no row sees what an
    // earlier one stored. It must come before the first store(), which would otherwise work
    // outside the test environment.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void freshStoreGivesDefaults()
    {
        Preferences prefs(store());
        QCOMPARE(prefs.appearanceMode(), AppearanceMode::System);
        QVERIFY(prefs.showInDock() && prefs.showInMenuBar() && prefs.menuBarShowsCount());
        QVERIFY(prefs.spaceShortcutsEnabled() && prefs.autoUpdateSpaces());
        QVERIFY(prefs.switcherShortcut() == (KeyCombo{29, 0x900, "0"}));
        QCOMPARE(prefs.linkRouteMinutes(), 10);
        QCOMPARE(prefs.terminalApp(), TerminalApp::standard());
        QVERIFY(prefs.confirmBeforeDeleting() && prefs.checkForUpdates());
        QVERIFY(!prefs.hasSeenWelcome());
        QCOMPARE(prefs.viewMode(), SpaceViewMode::Grid);
        QCOMPARE(prefs.sort(), SpaceSort::Manual);
        QVERIFY(prefs.defaultOptions() == IsolationOptions());
        QVERIFY(prefs.defaultOptions().bringOverSettings);
        // Loading the defaults must not write them: the store stays empty and no settings file
        // appears. A stored value therefore means that something was set.
        QVERIFY(store().values().empty());
        QVERIFY(QFileInfo::exists(QString::fromStdString(
                    (m_env->configHome() / "com.quillfen.Ombrivel.plist").string())) == false);
    }

    void assignmentsAreStoredAndReadBack()
    {
        {
            // The inner block destroys this object before anything is checked, so the values below
            // can come only from the store.
            Preferences prefs(store());
            prefs.setAppearanceMode(AppearanceMode::Dark);
            prefs.setShowInDock(false);
            prefs.setSwitcherShortcut(KeyCombo{96, 0x200, "F5"});
            // A negative number is deliberate: it is stored and read back as it is, with no limit
            // applied by the setter or the loader.
            prefs.setLinkRouteMinutes(-3);
            prefs.setTerminalApp(TerminalApp{"org.gnome.Terminal.desktop"});
            prefs.setHasSeenWelcome(true);
            prefs.setViewMode(SpaceViewMode::List);
            prefs.setSort(SpaceSort::Recent);
            IsolationOptions options;
            options.extraArguments = {"--a"};
            options.bringOverSettings = false;
            prefs.setDefaultOptions(options);
        }
        const auto stored = store();
        // Choices are stored as lower-case words, Booleans and numbers in their own kinds, and the
        // shortcut and the options as JSON data.
        QCOMPARE(*stored.value("appearanceMode"), PropertyValue("dark"));
        QCOMPARE(*stored.value("showInDock"), PropertyValue(false));
        // The mask 0x200 is written in decimal as 512.
        QCOMPARE(text(*stored.value("switcherShortcut")),
                 std::string(R"({"keyCode":96,"carbonModifiers":512,"keyLabel":"F5"})"));
        QCOMPARE(*stored.value("linkRouteMinutes"), PropertyValue(std::int64_t{-3}));
        QCOMPARE(*stored.value("terminalApp"), PropertyValue("org.gnome.Terminal.desktop"));
        QCOMPARE(*stored.value("sort"), PropertyValue("recent"));
        // Only the two fields changed above are looked for, so further options in the same JSON do
        // not matter to this check.
        QVERIFY(text(*stored.value("defaultOptions"))
                    .find(R"("extraArguments":["--a"],"bringOverSettings":false)") != std::string::npos);

        Preferences again(store());
        QCOMPARE(again.appearanceMode(), AppearanceMode::Dark);
        QVERIFY(!again.showInDock());
        QVERIFY(again.switcherShortcut() == (KeyCombo{96, 0x200, "F5"}));
        QCOMPARE(again.linkRouteMinutes(), -3);
        QCOMPARE(again.terminalApp(), TerminalApp{"org.gnome.Terminal.desktop"});
        QVERIFY(again.hasSeenWelcome());
        QCOMPARE(again.viewMode(), SpaceViewMode::List);
        QCOMPARE(again.sort(), SpaceSort::Recent);
        QVERIFY(!again.defaultOptions().bringOverSettings);
        QCOMPARE(again.defaultOptions().extraArguments, std::vector<std::string>{"--a"});
    }

    void noSwitcherShortcutIsKeptAsEmptyData()
    {
        // Having no shortcut is a choice and must differ from never having chosen. A missing key
        // gives the default Ctrl+Alt+0, so the choice is written as a present key with empty data;
        // removing the key would bring the default back.
        Preferences(store()).setSwitcherShortcut(std::nullopt);
        QCOMPARE(*store().value("switcherShortcut"), PropertyValue(PropertyData{}));
        QVERIFY(!Preferences(store()).switcherShortcut());
    }

    void foreignStoredValuesFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind"); // 0 text, 1 data, 2 integer
        QTest::addColumn<QString>("stored");
        // The JSON itself is a sound combo; it is refused because it is stored as text where data
        // is expected.
        QTest::newRow("shortcut as text")
            << "switcherShortcut" << 0 << R"({"keyCode":1,"carbonModifiers":0,"keyLabel":"S"})";
        QTest::newRow("shortcut data not a combo") << "switcherShortcut" << 1 << R"({"keyCode":1})";
        QTest::newRow("shortcut data not JSON") << "switcherShortcut" << 1 << "garbage";
        // Stored words must match exactly: "Dark" is not "dark", and "LIST" below is not "list".
        QTest::newRow("appearance other case") << "appearanceMode" << 0 << "Dark";
        QTest::newRow("Boolean as text") << "showInDock" << 0 << "false";
        QTest::newRow("minutes as text") << "linkRouteMinutes" << 0 << "5";
        // Any text names a terminal, installed or not; what is not text does not.
        QTest::newRow("terminal as integer") << "terminalApp" << 2 << "1";
        QTest::newRow("unknown sort") << "sort" << 0 << "Name";
        QTest::newRow("unknown view") << "viewMode" << 0 << "LIST";
        QTest::newRow("options not JSON") << "defaultOptions" << 1 << "{nope";
        // The data is valid JSON but one field has the wrong type, and that is enough for the
        // whole set of options to fall back to the defaults.
        QTest::newRow("options wrong type") << "defaultOptions" << 1 << R"({"showInTitleBar":"no"})";
        QTest::newRow("options as integer") << "defaultOptions" << 2 << "1";
    }

    void foreignStoredValuesFallBack()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        const std::string value = stored.toStdString();
        // For kind 2 the number stored is 1 in any case; the text in the row's last column is not
        // used.
        store().setValue(key.toStdString(), kind == 0   ? PropertyValue(value)
                                            : kind == 1 ? PropertyValue(data(value))
                                                        : PropertyValue(std::int64_t{1}));
        Preferences prefs(store());
        // The shortcut is the exception to the fallback. A present value that cannot be read means
        // no shortcut, as empty data does, and not the default one. In the rows for other keys it
        // is missing, so the default applies and has_value() is true.
        QCOMPARE(prefs.switcherShortcut().has_value(), key != "switcherShortcut");
        // Each row spoils a single key and the rest are missing, so all settings from here on must
        // show their defaults whichever row runs.
        QCOMPARE(prefs.appearanceMode(), AppearanceMode::System);
        QVERIFY(prefs.showInDock());
        QCOMPARE(prefs.linkRouteMinutes(), 10);
        QCOMPARE(prefs.terminalApp(), TerminalApp::standard());
        QCOMPARE(prefs.sort(), SpaceSort::Manual);
        QCOMPARE(prefs.viewMode(), SpaceViewMode::Grid);
        QVERIFY(prefs.defaultOptions() == IsolationOptions());
    }

    // Earlier versions wrote "terminal" and "iterm"; both open the standard terminal,
    // and choosing it writes "terminal" again, which they read as before.
    void storedTerminalValuesOfEarlierVersionsMeanTheStandardTerminal()
    {
        for (const char* earlier : {"terminal", "iterm"}) {
            store().setValue("terminalApp", PropertyValue(earlier));
            Preferences prefs(store());
            QCOMPARE(prefs.terminalApp(), TerminalApp::standard());
            // The loaded value already equals the standard terminal, so nothing changes for the
            // program. The setter writes all the same, and that write is what replaces "iterm" in
            // the store.
            prefs.setTerminalApp(TerminalApp::standard());
            QCOMPARE(*store().value("terminalApp"), PropertyValue("terminal"));
        }
    }

    void storedDefaultOptionsBringSettingsOverUnlessTheySayNot()
    {
        // Only one field is given, and the others keep their defaults. bringOverSettings in
        // particular must come out true, as it does in a freshly built IsolationOptions.
        store().setValue("defaultOptions", data(R"({"showInTitleBar":false})"));
        IsolationOptions expected;
        expected.showInTitleBar = false;
        QVERIFY(Preferences(store()).defaultOptions() == expected);

        store().setValue("defaultOptions", data(R"({"bringOverSettings":false})"));
        QVERIFY(!Preferences(store()).defaultOptions().bringOverSettings);
        // Null and absent are different cases. A key that is present with null reads as false,
        // while the "{}" stored further down has no such key and reads as true.
        store().setValue("defaultOptions", data(R"({"bringOverSettings":null})"));
        QVERIFY2(!Preferences(store()).defaultOptions().bringOverSettings,
                 "a present key keeps its decoded value");
        store().setValue("defaultOptions", data("{}"));
        QVERIFY(Preferences(store()).defaultOptions().bringOverSettings);
    }

    // The welcome flag takes more forms than the other switches: "YES", "true" and a non-zero
    // number count as true, even as text. Data never does, not even when it holds the character
    // "1". For showInDock, by contrast, stored text is ignored and the default stays.
    void welcomeUsesLenientBooleanReading_data()
    {
        QTest::addColumn<int>("kind"); // 0 text, 1 integer, 2 data
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("YES") << 0 << "YES" << true;
        QTest::newRow("true") << 0 << "true" << true;
        QTest::newRow("text 2") << 0 << "2" << true;
        QTest::newRow("text no") << 0 << "no" << false;
        QTest::newRow("number 1") << 1 << "1" << true;
        QTest::newRow("number 0") << 1 << "0" << false;
        QTest::newRow("data") << 2 << "1" << false;
    }

    void welcomeUsesLenientBooleanReading()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        const std::string value = stored.toStdString();
        // In rows of kind 1 the text must be a whole number, because std::stoll throws on anything
        // it cannot read.
        store().setValue("hasSeenWelcome", kind == 0   ? PropertyValue(value)
                                           : kind == 1 ? PropertyValue(std::int64_t{std::stoll(value)})
                                                       : PropertyValue(data(value)));
        QCOMPARE(Preferences(store()).hasSeenWelcome(), expected);
    }

    void notifiesOnlyOnChangeButAlwaysWrites()
    {
        Preferences prefs(store());
        QSignalSpy dock(&prefs, &Preferences::showInDockChanged);
        QSignalSpy menu(&prefs, &Preferences::showInMenuBarChanged);
        QSignalSpy shortcut(&prefs, &Preferences::switcherShortcutChanged);
        QSignalSpy options(&prefs, &Preferences::defaultOptionsChanged);

        // The default is already true, so no signal may come, yet the key has to appear in the
        // store. From then on the value counts as chosen.
        prefs.setShowInDock(true);
        QCOMPARE(dock.count(), 0);
        QVERIFY2(store().value("showInDock") == PropertyValue(true), "the same value is written again");
        prefs.setShowInDock(false);
        QCOMPARE(dock.count(), 1);
        QCOMPARE(menu.count(), 0);

        // Seen from a slot, the new value is already stored and written.
        bool storedWhenNotified = false;
        // The slot runs during the setter and overwrites the flag each time. The first change, to
        // the label "zero", leaves it false, and the second, to no shortcut, must turn it true.
        // That holds only if the setter updates its field and writes the store before it emits the
        // signal.
        connect(&prefs, &Preferences::switcherShortcutChanged, this, [&] {
            storedWhenNotified = !prefs.switcherShortcut() &&
                                 store().value("switcherShortcut") == PropertyValue(PropertyData{});
        });
        prefs.setSwitcherShortcut(Preferences::defaultSwitcherShortcut());
        QCOMPARE(shortcut.count(), 0);
        prefs.setSwitcherShortcut(KeyCombo{29, 0x900, "zero"});
        QCOMPARE(shortcut.count(), 1); // the label is part of the value
        prefs.setSwitcherShortcut(std::nullopt);
        QCOMPARE(shortcut.count(), 2);
        QVERIFY(storedWhenNotified);

        // Setting back an equal copy stays silent, so options are compared by value. A single
        // argument added to the list is then enough for one signal.
        IsolationOptions changed = prefs.defaultOptions();
        prefs.setDefaultOptions(changed);
        QCOMPARE(options.count(), 0);
        changed.extraArguments.push_back("--x");
        prefs.setDefaultOptions(changed);
        QCOMPARE(options.count(), 1);
    }

    void resetRemovesExactlyTheSettingsKeysAndCarriesOnWithTheDefaults()
    {
        // These two keys share the domain but are not settings, so the reset has to leave them
        // alone. Clearing the whole domain would lose them.
        store().setValue("linkRoute", data("{}"));
        store().setValue("updates.lastCheck", PropertyValue(std::int64_t{5}));
        Preferences prefs(store());
        prefs.setAppearanceMode(AppearanceMode::Light);
        prefs.setShowInDock(false);
        prefs.setShowInMenuBar(false);
        prefs.setMenuBarShowsCount(false);
        prefs.setSpaceShortcutsEnabled(false);
        prefs.setSwitcherShortcut(std::nullopt);
        prefs.setAutoUpdateSpaces(false);
        prefs.setLinkRouteMinutes(30);
        prefs.setTerminalApp(TerminalApp{"kitty.desktop"});
        prefs.setConfirmBeforeDeleting(false);
        prefs.setCheckForUpdates(false);
        prefs.setHasSeenWelcome(true);
        prefs.setViewMode(SpaceViewMode::List);
        prefs.setSort(SpaceSort::App);
        // What "{}" decodes to is of no interest here: the setter writes its key in either case,
        // and the count below needs that key.
        prefs.setDefaultOptions(IsolationOptions::fromJson(Json::parse("{}")));
        // Fifteen settings and the two keys stored first. A setting added later belongs in the
        // list above, and this number goes up with it, or nothing would show whether reset()
        // removes the new key.
        QCOMPARE(store().values().size(), std::size_t(17));

        // The spies are attached only now, so the changes made above are not counted and each
        // signal seen comes from reset(). The three settings differ from their defaults at this
        // point, so one signal is due for each.
        QSignalSpy viewMode(&prefs, &Preferences::viewModeChanged);
        QSignalSpy confirm(&prefs, &Preferences::confirmBeforeDeletingChanged);
        QSignalSpy sort(&prefs, &Preferences::sortChanged);
        prefs.reset();
        const auto left = store().values();
        QCOMPARE(left.size(), std::size_t(2));
        QVERIFY(left.contains("linkRoute") && left.contains("updates.lastCheck"));
        // The running program carries on with the defaults, and its views hear of it.
        QCOMPARE(prefs.appearanceMode(), AppearanceMode::System);
        QVERIFY(prefs.switcherShortcut() == Preferences::defaultSwitcherShortcut());
        QCOMPARE(prefs.linkRouteMinutes(), 10);
        QCOMPARE(prefs.viewMode(), SpaceViewMode::Grid);
        QVERIFY(prefs.confirmBeforeDeleting() && prefs.spaceShortcutsEnabled() && !prefs.hasSeenWelcome());
        QCOMPARE(viewMode.count(), 1);
        QCOMPARE(confirm.count(), 1);
        QCOMPARE(sort.count(), 1);
        // Taking the defaults on again must not go through a write, or the keys just removed would
        // come back with default values.
        QVERIFY(store().values().size() == 2); // reading back wrote nothing

        // A second object reads the store anew, which shows that the defaults also hold after a
        // restart and not just in the object that was reset.
        Preferences next(store());
        QCOMPARE(next.appearanceMode(), AppearanceMode::System);
        QVERIFY(next.switcherShortcut() == Preferences::defaultSwitcherShortcut());
    }
};

// The main function made here starts a core application without a GUI, so the tests need no
// display. The moc file is included because the class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(PreferencesTest)
#include "PreferencesTest.moc"

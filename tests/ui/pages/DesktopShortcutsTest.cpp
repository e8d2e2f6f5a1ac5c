// Where a Wayland desktop keeps the shortcuts from every app: what the Shortcuts page
// says and offers, the commands a desktop runs, and GNOME's custom shortcuts written
// through its real settings schema (kept in a key file of the test's own).
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "TestEnvironment.h"

#include "model/preferences/Preferences.h"
#include "platform/GnomeShortcuts.h"
#include "state/AppState.h"
#include "ui/pages/DesktopShortcuts.h"

#include <QTemporaryDir>

#include <xcb/xproto.h>

// GLib's headers use the word "signals", which Qt defines as a macro.
#undef signals
#include <gio/gio.h>

using namespace ovl;
using Reach = HotKeyCenter::Reach;
using Binding = desktop_shortcuts::Binding;
using platform::GnomeShortcuts;

namespace {

const Binding kWork{QStringLiteral("work"), QStringLiteral("Ombrivel: Open Slack \u00b7 Work"),
                    QStringLiteral("/opt/Ombrivel ombrivel://open/work"), QStringLiteral("<Control><Alt>1")};
const Binding kSwitcher{QStringLiteral("switcher"), QStringLiteral("Ombrivel: Space switcher"),
                        QStringLiteral("/opt/Ombrivel ombrivel://switcher"),
                        QStringLiteral("<Control><Alt>0")};

const char* kUsersFolder = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

} // namespace

class DesktopShortcutsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // GNOME's settings in a key file of the test's own, read through the schema
        // GNOME installs.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // GLib learns the folder once per process: here, before any other test moves it.
        QCOMPARE(QString::fromUtf8(g_get_user_config_dir()), m_config.path());
    }

    void thePageSaysWhatIsTrueAndWhatTheDesktopCanDo()
    {
        const std::vector<Binding> wanted{kSwitcher, kWork};
        // Where the keys reach every app, nothing to say.
        QVERIFY(!desktop_shortcuts::makeHint(Reach::AnyApp, false, wanted, {}).shows);
        // Nor without shortcuts.
        QVERIFY(!desktop_shortcuts::makeHint(Reach::X11AppsOnly, false, {}, {}).shows);

        // Elsewhere, the commands to bind by hand.
        const auto byHand = desktop_shortcuts::makeHint(Reach::X11AppsOnly, false, wanted, {});
        QVERIFY(byHand.shows);
        QVERIFY(byHand.text.contains(QStringLiteral("only while an X11 app is in front")));
        QVERIFY(!byHand.offersGnome);
        QCOMPARE(byHand.commands, wanted);
        const auto nowhere = desktop_shortcuts::makeHint(Reach::Nowhere, false, wanted, {});
        QVERIFY(nowhere.text.startsWith(QStringLiteral("On this desktop, these shortcuts can\u2019t reach")));

        // GNOME: an offer to add them, to bring them up to date, and nothing once GNOME
        // runs them as they are.
        const auto add = desktop_shortcuts::makeHint(Reach::X11AppsOnly, true, wanted, {});
        QVERIFY(add.offersGnome && add.commands.empty());
        QCOMPARE(add.gnomeButton, desktop_shortcuts::kAddToGnome);
        const auto update = desktop_shortcuts::makeHint(Reach::X11AppsOnly, true, wanted, {kWork});
        QCOMPARE(update.gnomeButton, desktop_shortcuts::kUpdateGnome);
        QVERIFY(!desktop_shortcuts::makeHint(Reach::X11AppsOnly, true, wanted, wanted).shows);
    }

    void aCommandStartsOmbrivelWithTheLinkHoweverItsPathIsSpelled()
    {
        QCOMPARE(desktop_shortcuts::command(QStringLiteral("/usr/bin/Ombrivel"),
                                            QStringLiteral("ombrivel://switcher")),
                 QStringLiteral("/usr/bin/Ombrivel ombrivel://switcher"));
        // A desktop splits the command as a shell does: a path with blanks or quotes
        // stays one word and changes nothing else.
        QCOMPARE(desktop_shortcuts::command(QStringLiteral("/home/me/My Apps/it's/Ombrivel"),
                                            QStringLiteral("ombrivel://open/work")),
                 QStringLiteral("'/home/me/My Apps/it'\\''s/Ombrivel' ombrivel://open/work"));
    }

    void everyHotKeyBecomesADesktopShortcutInTheListsOrder()
    {
        test::TestEnvironment env;
        AppState state;
        Space work = test::sampleSpace("Work");
        work.cliSlug = "work";
        work.hotKey = KeyCombo{18, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "1"};
        Space idle = test::sampleSpace("Idle", "Slack", 1);
        state.setSpaces({work, idle});
        state.prefs().setSwitcherShortcut(KeyCombo{29, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "0"});
        const auto list = desktop_shortcuts::bindings(state, QStringLiteral("/opt/Ombrivel"));
        QCOMPARE(list.size(), 2u);
        QCOMPARE(list[0], kSwitcher);
        QCOMPARE(list[1].keys, QStringLiteral("<Control><Alt>1"));
        QCOMPARE(list[1].command, QStringLiteral("/opt/Ombrivel ombrivel://open/work"));
        QCOMPARE(list[1].name, QStringLiteral("Ombrivel: Open Slack \u00b7 Work"));
        // With the Spaces' shortcuts off, only the switcher's is left.
        state.prefs().setSpaceShortcutsEnabled(false);
        QCOMPARE(desktop_shortcuts::bindings(state, QStringLiteral("/opt/Ombrivel")).size(), 1u);
    }

    void gnomesCustomShortcutsHoldOmbrivelsBesideTheUsersOwn()
    {
        QVERIFY2(GnomeShortcuts::isAvailable(), "GNOME's keyboard settings schema is not installed");
        // A shortcut of the user's own.
        {
            GSettings* list = g_settings_new("org.gnome.settings-daemon.plugins.media-keys");
            const gchar* folders[] = {kUsersFolder, nullptr};
            g_settings_set_strv(list, "custom-keybindings", folders);
            GSettings* mine = g_settings_new_with_path(
                "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding", kUsersFolder);
            g_settings_set_string(mine, "command", "gnome-terminal");
            g_settings_set_string(mine, "binding", "<Super>t");
            g_object_unref(mine);
            g_object_unref(list);
        }
        QVERIFY(GnomeShortcuts::ours().empty());

        GnomeShortcuts::replaceOurs({kSwitcher, kWork});
        QCOMPARE(GnomeShortcuts::ours(), (std::vector<Binding>{kSwitcher, kWork}));
        // Changed and removed ones follow; the user's own stays first and untouched.
        Binding moved = kWork;
        moved.keys = QStringLiteral("<Control><Alt>2");
        GnomeShortcuts::replaceOurs({moved});
        QCOMPARE(GnomeShortcuts::ours(), std::vector<Binding>{moved});
        GSettings* list = g_settings_new("org.gnome.settings-daemon.plugins.media-keys");
        gchar** folders = g_settings_get_strv(list, "custom-keybindings");
        QCOMPARE(g_strv_length(folders), 2u);
        QCOMPARE(QString::fromUtf8(folders[0]), QString::fromUtf8(kUsersFolder));
        g_strfreev(folders);
        g_object_unref(list);
        GSettings* mine = g_settings_new_with_path(
            "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding", kUsersFolder);
        gchar* command = g_settings_get_string(mine, "command");
        QCOMPARE(QString::fromUtf8(command), QStringLiteral("gnome-terminal"));
        g_free(command);
        g_object_unref(mine);
        // What GNOME keeps on disk, where its settings daemon reads it.
        QFile stored(m_config.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains("ombrivel://open/work"));

        GnomeShortcuts::replaceOurs({});
        QVERIFY(GnomeShortcuts::ours().empty());
    }

    void gnomeWritesKeysItsOwnWay()
    {
        QCOMPARE(GnomeShortcuts::keys('1', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1),
                 QStringLiteral("<Control><Alt>1"));
        QCOMPARE(GnomeShortcuts::keys(0xffc2 /* F5 */, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT),
                 QStringLiteral("<Shift><Super>F5"));
    }
};

QTEST_MAIN(DesktopShortcutsTest)
#include "DesktopShortcutsTest.moc"

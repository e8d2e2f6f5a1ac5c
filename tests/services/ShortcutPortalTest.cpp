// Hot keys on a Wayland desktop that offers the global shortcuts portal: the desktop
// hears the keys from any app, Wayland or X11. The portal here is a fake one on the
// test's private session bus (tests/services/fixtures/FakeShortcutPortal.cpp).
#include "services/HotKeyCenter.h"

#include "ChildProcess.h"
#include "QtTestSupport.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>

using namespace ovl;
using Reach = HotKeyCenter::Reach;

namespace {

// Mac key codes of the digit 1 and the letter J.
constexpr std::uint32_t kKey1 = 18;
constexpr std::uint32_t kKeyJ = 38;
constexpr std::uint32_t kCommandOption = KeyCombo::kCmdKey | KeyCombo::kOptionKey;

QString portalControl(const QString& method, const QVariantList& arguments = {})
{
    QDBusInterface control(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/control"),
                           QStringLiteral("org.example.FakeShortcutPortal"));
    QDBusReply<QString> reply = control.callWithArgumentList(QDBus::Block, method, arguments);
    return reply.isValid() ? reply.value() : QString();
}

QStringList binds()
{
    const QString all = portalControl(QStringLiteral("Binds"));
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
}

bool waitForReady(test::ChildProcess& portal)
{
    return test::eventually([&] { return portal.output().find("ready") != std::string::npos; });
}

} // namespace

class ShortcutPortalTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A Wayland session with no X server: without the portal nothing hears the keys.
        qputenv("XDG_SESSION_TYPE", "wayland");
        qunsetenv("DISPLAY");
    }

    void theDesktopHearsTheShortcutsFromAnyApp()
    {
        test::ChildProcess portal({OVL_FAKE_SHORTCUT_PORTAL});
        QVERIFY2(waitForReady(portal), portal.output().c_str());

        HotKeyCenter center;
        int opened = 0, switched = 0;
        const std::vector<HotKeyEntry> entries{
            {"switcher", KeyCombo{kKeyJ, kCommandOption, "J"}, [&] { ++switched; },
             "Show the Space switcher"},
            {"1B4E28BA-2FA1-11D2-883F-0016D3CCA427", KeyCombo{kKey1, kCommandOption, "1"}, [&] { ++opened; },
             "Open Jotter \u00b7 Work"},
        };
        center.registerHotKeys(entries);
        // Each shortcut with its keys in the portal's words and what it does.
        QTRY_COMPARE(binds(),
                     QStringList{QStringLiteral(
                         "switcher=CTRL+ALT+j|Show the Space switcher;"
                         "1B4E28BA-2FA1-11D2-883F-0016D3CCA427=CTRL+ALT+1|Open Jotter \u00b7 Work")});
        QCOMPARE(center.reach(), Reach::AnyApp);
        QVERIFY(center.failures().empty());
        // The recorder cannot ask the desktop, and says no app holds a combination.
        QVERIFY(!center.testRegistration(KeyCombo{kKeyJ, kCommandOption, "J"}));

        portalControl(QStringLiteral("Press"), {QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427")});
        QTRY_COMPARE(opened, 1);
        portalControl(QStringLiteral("Press"), {QStringLiteral("switcher")});
        QTRY_COMPARE(switched, 1);
        QCOMPARE(opened, 1);

        // The same list again (every save registers it) is not put to the desktop again.
        center.registerHotKeys(entries);
        QTest::qWait(300);
        QCOMPARE(binds().size(), 1);

        // The user turns the desktop's request down: the shortcuts say so.
        portalControl(QStringLiteral("RefuseNext"));
        center.registerHotKeys({entries.front()});
        QTRY_COMPARE(binds().size(), 2);
        QVERIFY(binds().last().startsWith(QLatin1String("refused ")));
        QTRY_VERIFY(center.failures().count("switcher") == 1);
        QCOMPARE(center.failures().at("switcher"), HotKeyCenter::RegistrationError::failed(1));
    }

    void withoutThePortalOrAnXServerNothingIsPromised()
    {
        HotKeyCenter center;
        center.registerHotKeys(
            {{"switcher", KeyCombo{kKeyJ, kCommandOption, "J"}, [] {}, "Show the Space switcher"}});
        // The portal's absence is learnt from the bus; until then nothing changes.
        QTest::qWait(500);
        QCOMPARE(center.reach(), Reach::Nowhere);
        // No app is said to hold the keys when nothing can be asked.
        QVERIFY(!center.testRegistration(KeyCombo{kKeyJ, kCommandOption, "J"}));
    }
};

QTEST_MAIN(ShortcutPortalTest)
#include "ShortcutPortalTest.moc"

/*
 * Runs FocusFilterDriver against two sources of do-not-disturb: GNOME's show-banners setting and
 * the Inhibited property of a notification server on the session bus. A change goes from the
 * source to platform::DoNotDisturb, from there to the driver, and ends in the Set focus kept by
 * m_state, which the tests read back. Such changes arrive through the event loop, so they are
 * awaited with QTRY_VERIFY. setUpCase() prepares one Space inside the Set Work, one outside it,
 * and banners turned on.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "platform/DoNotDisturb.h"
#include "shell/FocusFilterDriver.h"
#include "state/AppState.h"
#include "state/SetCommands.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#undef signals
#include <gio/gio.h>

#include <memory>

using namespace ovl;

namespace {

// A notification server that can be inhibited, as KDE Plasma's is.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited SCRIPTABLE true)

public:
    explicit FakeNotificationServer(QDBusConnection bus) : m_bus(std::move(bus))
    {
        // Only properties marked SCRIPTABLE are exported under this path, which Inhibited is. The
        // object goes on the bus before the name is taken, so whoever finds the name finds the
        // property too.
        m_bus.registerObject("/org/freedesktop/Notifications", this,
                             QDBusConnection::ExportScriptableProperties);
        m_bus.interface()->registerService("org.freedesktop.Notifications");
    }
    bool inhibited() const { return m_inhibited; }
    void setInhibited(bool on)
    {
        m_inhibited = on;
        // Setting the member tells nobody on the bus. This message does: it carries the interface,
        // the changed values and an empty list of properties whose values would have to be asked
        // for.
        QDBusMessage changed = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.DBus.Properties", "PropertiesChanged");
        changed << QString("org.freedesktop.Notifications") << QVariantMap{{"Inhibited", on}}
                << QStringList();
        m_bus.send(changed);
    }

private:
    QDBusConnection m_bus;
    bool m_inhibited = false;
};

// Turns GNOME's banners on or off as its settings panel does.
void setBanners(bool on)
{
    GSettings* settings = g_settings_new("org.gnome.desktop.notifications");
    g_settings_set_boolean(settings, "show-banners", on);
    g_settings_sync();
    g_object_unref(settings);
}

} // namespace

class FocusFilterTest : public test::StateTestCase {
    Q_OBJECT

    Space m_member;
    Space m_other;
    SpaceSet m_work;

    // The Set alone does not tell who focused on it: a focus on Work made with
    // SetFocus::Source::Manual has the same setID, and this is false for it.
    bool focusedByTheFilter() const
    {
        return m_state->setFocus() && m_state->setFocus()->setID == m_work.id &&
               m_state->setFocus()->source == SetFocus::Source::FocusMode;
    }

protected:
    void setUpCase() override
    {
        m_member = test::sampleSpace("Mail", "Mailer", 0);
        m_other = test::sampleSpace("Home", "Slack", 1);
        m_state->setSpaces({m_member, m_other});
        m_work = test::sampleSet("Work");
        m_work.spaceIDs = {m_member.id};
        m_work.others = SpaceSet::Others::Mute;
        m_state->setSets({m_work});
        // Settings in the memory backend last as long as the process, so banners are put back on
        // whatever ran before.
        setBanners(true);
    }

private slots:
    void initTestCase()
    {
        // Settings kept in memory, never the user's: this process alone sees them.
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    void gnomesBannersOffFocusesOnTheChosenSetAndOnEndsIt()
    {
        platform::DoNotDisturb doNotDisturb;
        FocusFilterDriver driver(*m_state, doNotDisturb);

        // Nothing chosen: do-not-disturb is left alone.
        setBanners(false);
        QTRY_VERIFY(doNotDisturb.isOn());
        QVERIFY(!m_state->setFocus());
        setBanners(true);
        QTRY_VERIFY(!doNotDisturb.isOn());

        m_state->prefs().setFocusFilterSetID(m_work.id);
        setBanners(false);
        QTRY_VERIFY(focusedByTheFilter());
        // Home is outside Work, whose others are muted, so it is muted with no end in sight; once
        // the focus ends the mute must be gone too.
        QCOMPARE(m_state->spaceWithID(m_other.id)->mutedUntil, std::optional(kDistantFuture));
        setBanners(true);
        QTRY_VERIFY(!m_state->setFocus());
        QCOMPARE(m_state->spaceWithID(m_other.id)->mutedUntil, std::nullopt);

        // The choice taken back while do-not-disturb is on: its end still ends the focus.
        setBanners(false);
        QTRY_VERIFY(focusedByTheFilter());
        m_state->prefs().setFocusFilterSetID(std::nullopt);
        setBanners(true);
        QTRY_VERIFY(!m_state->setFocus());
        QCOMPARE(m_state->spaceWithID(m_other.id)->mutedUntil, std::nullopt);
    }

    void aFocusTheUserMadeOutlivesDoNotDisturb()
    {
        platform::DoNotDisturb doNotDisturb;
        FocusFilterDriver driver(*m_state, doNotDisturb);
        m_state->prefs().setFocusFilterSetID(m_work.id);
        // Waits for the command to finish, so that the manual focus is in place before
        // do-not-disturb begins.
        QCoro::waitFor(m_state->setCommands().focusSet(m_work.id, SetFocus::Source::Manual));
        setBanners(false);
        QTRY_VERIFY(doNotDisturb.isOn());
        setBanners(true);
        QTRY_VERIFY(!doNotDisturb.isOn());
        QVERIFY(m_state->setFocus());
        QCOMPARE(m_state->setFocus()->source, SetFocus::Source::Manual);
    }

    void anInhibitedNotificationServerCountsAsDoNotDisturb()
    {
        // A connection of its own gives the fake server its own place on the bus, so calls and
        // signals travel between it and DoNotDisturb as between two programs.
        QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server");
        {
            FakeNotificationServer server(serverBus);
            server.setInhibited(false);
            platform::DoNotDisturb doNotDisturb;
            FocusFilterDriver driver(*m_state, doNotDisturb);
            m_state->prefs().setFocusFilterSetID(m_work.id);
            server.setInhibited(true);
            QTRY_VERIFY(focusedByTheFilter());
            server.setInhibited(false);
            QTRY_VERIFY(!m_state->setFocus());

            // Already inhibited when Ombrivel starts watching: read at once.
            server.setInhibited(true);
            platform::DoNotDisturb later;
            QTRY_VERIFY(later.isOn());
        }
        QDBusConnection::disconnectFromBus("server");
    }
};

QTEST_MAIN(FocusFilterTest)
#include "FocusFilterTest.moc"

#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/Folders.h"
#include "shell/SetIntents.h"
#include "state/AppState.h"
#include "state/Registry.h"

#include <QDBusConnection>
#include <QProcess>

#include <memory>

using namespace ovl;

namespace {

std::optional<SetFocus> savedFocus()
{
    return decodeRegistry(test::readFile(registryFile())).focus;
}

QString text(const Uuid& id)
{
    return QString::fromStdString(id.toString());
}

} // namespace

class SetIntentsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<SetIntents> m_intents;
    Space m_mail;
    Space m_chat;
    Space m_home;
    SpaceSet m_work;
    SpaceSet m_evening;

    bool muted(const Space& space) const
    {
        return m_state->spaceWithID(space.id)->mutedUntil == kDistantFuture;
    }

    // Calls a method as a script would, with gdbus, and answers its output once it ends.
    QString gdbus(const QString& method, const QStringList& arguments = {})
    {
        QProcess call;
        call.setProcessChannelMode(QProcess::MergedChannels);
        call.start("gdbus",
                   QStringList{"call", "--session", "--dest", QDBusConnection::sessionBus().baseService(),
                               "--object-path", SetIntents::kObjectPath, "--timeout", "60", "--method",
                               QString(SetIntents::kInterface) + "." + method} +
                       arguments);
        if (!QTest::qWaitFor([&] { return call.state() == QProcess::NotRunning; }, 60000))
            return QStringLiteral("<timed out>");
        return QString::fromUtf8(call.readAll()).trimmed();
    }

protected:
    void setUpCase() override
    {
        m_mail = test::sampleSpace("Mail", "Mailer", 0);
        m_chat = test::sampleSpace("Chat", "Slack", 1);
        m_home = test::sampleSpace("Home", "Slack", 2);
        m_state->setSpaces({m_mail, m_chat, m_home});
        m_work = test::sampleSet("Work", 1);
        m_work.spaceIDs = {m_chat.id, m_mail.id};
        m_work.others = SpaceSet::Others::Mute;
        m_evening = test::sampleSet("Evening", 0);
        m_evening.spaceIDs = {m_home.id};
        m_state->setSets({m_work, m_evening});
        m_intents = std::make_unique<SetIntents>(*m_state);
        QVERIFY(m_intents->registerOnSessionBus());
    }
    void tearDownCase() override { m_intents.reset(); }

private slots:
    void focusingOverTheBusAnswersOnceTheSetOpenedAndStoppingUndoesIt()
    {
        QCOMPARE(gdbus("FocusOnSpaceSet", {text(m_work.id)}), QStringLiteral("()"));
        // The answer comes after the members were opened one after another: the copies
        // were never built, so each reported its failure, the last one last.
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t open Mailer \u00b7 Mail"));
        QVERIFY(m_state->setFocus());
        QCOMPARE(m_state->setFocus()->setID, m_work.id);
        QCOMPARE(m_state->setFocus()->source, SetFocus::Source::Manual);
        QCOMPARE(savedFocus()->setID, m_work.id);
        QCOMPARE(savedFocus()->mutedIDs, std::vector<Uuid>{m_home.id});
        QVERIFY(muted(m_home) && !muted(m_mail) && !muted(m_chat));

        QCOMPARE(gdbus("StopFocusingOnSpaceSet"), QStringLiteral("()"));
        QVERIFY(!m_state->setFocus());
        QCOMPARE(savedFocus(), std::nullopt);
        QVERIFY(!muted(m_home));
        // With no focus in place, stopping does nothing and still succeeds.
        QCOMPARE(gdbus("StopFocusingOnSpaceSet"), QStringLiteral("()"));
    }

    void aGoneSetChangesNothingAndTextThatIsNoIdIsRefused()
    {
        // The id of a Set that is gone: nothing to do, and still a success.
        for (const char* method :
             {"FocusOnSpaceSet", "OpenSpaceSet", "QuitSpaceSet", "ApplySpaceSetFocusFilter"})
            QCOMPARE(gdbus(method, {text(Uuid::random())}), QStringLiteral("()"));
        // Text that is no id at all is the caller's mistake, answered as such.
        for (const QString& id : {QStringLiteral("work"), QStringLiteral("'; rm -rf ~'")}) {
            for (const char* method :
                 {"FocusOnSpaceSet", "OpenSpaceSet", "QuitSpaceSet", "ApplySpaceSetFocusFilter"}) {
                const QString answer = gdbus(method, {id});
                QVERIFY2(answer.contains("org.freedesktop.DBus.Error.InvalidArgs") &&
                             answer.contains("isn\u2019t the id of a Space Set"),
                         qPrintable(answer));
            }
        }
        QVERIFY(!m_state->setFocus());
        QVERIFY(!m_state->alert());
    }

    void theFilterFocusesAndOnlyItsOwnFocusEndsWithoutASet()
    {
        // A focus by hand gives way to the filter's Set.
        QCOMPARE(gdbus("FocusOnSpaceSet", {text(m_evening.id)}), QStringLiteral("()"));
        QCOMPARE(gdbus("ApplySpaceSetFocusFilter", {text(m_work.id)}), QStringLiteral("()"));
        QCOMPARE(m_state->setFocus()->setID, m_work.id);
        QCOMPARE(m_state->setFocus()->source, SetFocus::Source::FocusMode);
        QVERIFY(muted(m_home));
        QCOMPARE(gdbus("ApplySpaceSetFocusFilter", {QString("")}), QStringLiteral("()"));
        QVERIFY(!m_state->setFocus());
        QVERIFY(!muted(m_home));

        // Without a Set, a focus the user made stays.
        QCOMPARE(gdbus("FocusOnSpaceSet", {text(m_evening.id)}), QStringLiteral("()"));
        QCOMPARE(gdbus("ApplySpaceSetFocusFilter", {QString("")}), QStringLiteral("()"));
        QCOMPARE(m_state->setFocus()->setID, m_evening.id);
    }

    void theSetsAreListedInDisplayOrderAndUnknownIdsLeftOut()
    {
        const QString both = "[('" + text(m_evening.id) + "', 'Evening', '\U0001F4BC'), ('" +
                             text(m_work.id) + "', 'Work', '\U0001F4BC')]";
        QCOMPARE(gdbus("SpaceSets"), "(" + both + ",)");
        // Asked in the other order, with a deleted Set's id and some text: display order.
        QCOMPARE(gdbus("SpaceSetsWithIDs", {"['" + text(m_work.id) + "', '" + text(Uuid::random()) +
                                            "', 'x', '" + text(m_evening.id) + "']"}),
                 "(" + both + ",)");
        const auto entities = SetIntents::entities(*m_state, {m_work.id});
        QCOMPARE(entities.size(), 1);
        QCOMPARE(entities.front().title(), QString("\U0001F4BC Work"));
    }
};

QTEST_MAIN(SetIntentsTest)
#include "SetIntentsTest.moc"

/*
 * Tests the support form on two levels: the plain State, which checks input, applies drafts and
 * builds the request or mail, and SupportView, the window around it. Drafts reach a view through a
 * shared SupportContext, as hand() shows. Sending goes over HTTP to a server inside the test,
 * whose address is set in OVL_API_URL, and the way by mail ends in a recorded link. Replies arrive
 * through the event loop, so their effects are polled, while drafts and changes to the Spaces show
 * at once.
 */
#include "LoopbackHttpServer.h"
#include "OpenedLinks.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "services/SupportMessage.h"
#include "state/AppState.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Switch.h"
#include "ui/navigation/MainUIState.h"
#include "ui/settings/SupportForm.h"
#include "ui/settings/SupportView.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>

#include <chrono>
#include <memory>

using namespace ovl;
using namespace ovl::support_form;
using namespace std::chrono_literals;
using test::LoopbackHttpServer;

namespace {

// The text for a failure without a message from the server, such as status 500 with an empty
// object.
const QString kUnreachableText = QStringLiteral(
    "Your message couldn\u2019t be sent. Check your internet connection and try again, or email us instead.");

// Accepts the accessible name or the object name, so one helper finds both labelled controls and
// inner parts such as "logRow". The widget type narrows the search, the first match wins, and the
// result is null when there is none.
template <class Widget> Widget* named(const QWidget& view, const QString& name)
{
    for (Widget* widget : view.findChildren<Widget*>())
        if (widget->accessibleName() == name || widget->objectName() == name)
            return widget;
    return nullptr;
}

// Compares the text shown at the moment. The Send button changes its text while sending, so a test
// that needs it then must look it up earlier and keep the pointer.
QPushButton* buttonTitled(const QWidget& view, const QString& text)
{
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

Space builtSpace(const std::string& name, const std::string& sourceVersion)
{
    Space space = test::sampleSpace(name, "Slack");
    // Differs on purpose from the version the tests give the build. A label that says 4.2 must
    // have taken it from the build, as the source would give 4.3.
    space.source.version = "4.3";
    space.engine = AppEngine::Electron;
    BuildInfo build;
    build.sourceVersion = sourceVersion;
    space.build = build;
    return space;
}

} // namespace

class SupportViewTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<SupportContext> m_context;

    // What the window manager does when it shows the form with a draft.
    void hand(SupportDraft draft)
    {
        // The draft is stored before the revision goes up, so whoever reacts to the new revision
        // finds the new draft. The higher number also lets an identical draft count as new.
        m_context->setDraft(std::move(draft));
        m_context->setRevision(m_context->revision() + 1);
    }

protected:
    // A fresh context for each test, so no draft is left over from the one before.
    void setUpCase() override { m_context = std::make_unique<SupportContext>(); }
    void tearDownCase() override { m_context.reset(); }

private slots:
    void sendNeedsAnAddressAndThreeCharacters()
    {
        struct Case {
            const char* email;
            const char* message;
            bool sending;
            bool canSend;
        };
        // Blanks around the address and the message don't count: "  ab \n" has two characters and
        // is too short. A blank inside the address makes it invalid, and so does a domain without
        // a dot. The last case has a good address and three characters, and only the send in
        // progress blocks it.
        const Case cases[] = {
            {" \n ada@example.com \t", "abc", false, true}, {"ada@example", "abc", false, false},
            {"ada @example.com", "abc", false, false},      {"", "abc", false, false},
            {"ada@example.com", "  ab \n", false, false},   {"ada@example.com", " abc ", true, false},
        };
        for (const Case& c : cases) {
            State form;
            form.email = c.email;
            form.message = c.message;
            form.isSending = c.sending;
            QVERIFY2(form.canSend() == c.canSend, c.email);
        }
    }

    void draftsReplaceTheFormButABareTopicKeepsUnsentText()
    {
        const Uuid space = Uuid::random();
        State form;
        // On an untouched form every field of the draft is taken over, and the second argument
        // fills the empty address.
        form.applyDraft({SupportRequest::Kind::idea, "Sub", "Msg", space, "build log"},
                        QString("kept@example.org"));
        QCOMPARE(form.kind, SupportRequest::Kind::idea);
        QCOMPARE(form.subject, "Sub");
        QCOMPARE(form.message, "Msg");
        QVERIFY(form.spaceID == space);
        QVERIFY(form.log == QString("build log"));
        QCOMPARE(form.email, "kept@example.org");

        // A topic from the Help menu while a message is being written keeps the text.
        form.email = "me@example.org";
        // These values are changed so that the next two drafts show what is kept and what is
        // reset.
        form.includeDetails = false;
        form.showsLog = true;
        form.error = "failed";
        // Only the topic is given, so the text, the Space and the log stay. The old error goes,
        // and the address already in the form wins over the one passed in.
        form.applyDraft({SupportRequest::Kind::question, "", "", std::nullopt, std::nullopt},
                        QString("other@x.org"));
        QCOMPARE(form.kind, SupportRequest::Kind::question);
        QCOMPARE(form.message, "Msg");
        QCOMPARE(form.subject, "Sub");
        QVERIFY(form.spaceID == space);
        QVERIFY(form.log == QString("build log"));
        QVERIFY(!form.error);
        QCOMPARE(form.email, "me@example.org");

        // Once sent, the same bare topic starts afresh; address and details switch stay.
        form.sent = SentNote{"OMB-1", "me@example.org"};
        // The same kind of draft as before, but the sent note marks the old text as done, so it is
        // cleared together with the Space and the log.
        form.applyDraft({SupportRequest::Kind::problem, "", "", std::nullopt, std::nullopt}, std::nullopt);
        QVERIFY(!form.sent);
        QVERIFY(form.message.isEmpty() && form.subject.isEmpty() && !form.spaceID && !form.log);
        // Sending the log is on again and its text is folded, while the details switch stays off
        // as set above.
        QVERIFY(form.includeLog && !form.showsLog && !form.includeDetails);
        QCOMPARE(form.email, "me@example.org");

        // A log of nothing but blanks is no log.
        form.applyDraft({SupportRequest::Kind::problem, "", "x", std::nullopt, " \n\t "}, std::nullopt);
        QVERIFY(!form.log);
    }

    void requestAndMailCarryWhatTheSwitchesSay()
    {
        State form;
        form.kind = SupportRequest::Kind::question;
        form.email = "  ada@example.com\n";
        form.subject = "  ";
        form.message = " It crashed ";
        form.log = "step one\nstep two";
        const QString about = "Slack 4.2 (electron, com.example.slack) \u00B7 Space \u201CWork\u201D";
        const SupportRequest::Diagnostics details{"1.0", "1", "12.4", "PC", "en_US", "", "", ""};

        // Address and message are trimmed and a blank subject becomes none. The message is put
        // together in a fixed order: the text, the line on what it is about, then the log.
        SupportRequest request = form.request(about, details);
        QCOMPARE(request.product, "ombrivel");
        QCOMPARE(request.email, "ada@example.com");
        QVERIFY(!request.subject);
        QCOMPARE(request.message, "It crashed\n\n\u2014 About: " + about +
                                      "\n\n\u2014 Build log (last lines):\nstep one\nstep two");
        QVERIFY(request.diagnostics == details);
        // A mail has no separate field for diagnostics, so their summary is added to the end of
        // the body. As the subject is blank, one is made from the topic.
        State::Mail mail = form.mail(about, details.summary());
        QCOMPARE(mail.subject, "Ombrivel: A question");
        QCOMPARE(mail.body, request.message + "\n\n\u2014 " + details.summary());

        // With both switches off the log and the diagnostics are left out. The "About" line stays,
        // since neither switch governs it.
        form.includeLog = false;
        form.includeDetails = false;
        form.subject = " Crash ";
        request = form.request(about, details);
        QVERIFY(request.subject == QString("Crash"));
        QCOMPARE(request.message, "It crashed\n\n\u2014 About: " + about);
        QVERIFY(!request.diagnostics);
        // A summary is passed in, but the details switch is off and there is no "About" text, so
        // the body is just the trimmed message.
        mail = form.mail(std::nullopt, details.summary());
        QCOMPARE(mail.subject, "Crash");
        QCOMPARE(mail.body, "It crashed");
    }

    void theSpaceItIsAbout()
    {
        QCOMPARE(spaceChoices(*m_state).size(), std::size_t{1});
        // Made while there are no Spaces, so that the same view has to pick them up further down.
        SupportView empty(*m_state, *m_context);
        QCOMPARE(named<QComboBox>(empty, "About")->count(), 1);

        const Space built = builtSpace("Work", "4.2");
        Space neverBuilt = test::sampleSpace("Home", "Notes");
        neverBuilt.source.version = "2.0";
        m_state->setSpaces({built, neverBuilt});
        // The built Space shows the version of its build. The other was never built, so its label
        // falls back on the version of the source, 2.0.
        QVERIFY(spaceLabel(*m_state, built.id) ==
                QString("Slack 4.2 (electron, com.example.slack) \u00B7 Space \u201CWork\u201D"));
        QVERIFY(spaceLabel(*m_state, neverBuilt.id) ==
                QString("Notes 2.0 (native, com.example.notes) \u00B7 Space \u201CHome\u201D"));
        // An unknown id and no id at all both give no label.
        QVERIFY(!spaceLabel(*m_state, Uuid::random()));
        QVERIFY(!spaceLabel(*m_state, std::nullopt));

        // The picker follows the Spaces as they change: general, a divider, the Spaces.
        QComboBox* picker = named<QComboBox>(empty, "About");
        // One general entry, one divider and two Spaces make four. The divider counts as an item
        // with an empty text.
        QCOMPARE(picker->count(), 4);
        QCOMPARE(picker->itemText(0), "Ombrivel in general");
        QVERIFY(picker->itemText(1).isEmpty());
        QStringList listed{picker->itemText(2), picker->itemText(3)};
        // Sorted first, so the test doesn't fix the order of the Spaces in the picker.
        listed.sort();
        QCOMPARE(listed, QStringList({"Notes \u00B7 Home", "Slack \u00B7 Work"}));

        // A chosen Space that was deleted adds nothing and shows no row.
        hand({SupportRequest::Kind::problem, "", "", built.id, std::nullopt});
        // This view is never shown, so isVisible() would be false for every part of it. isHidden()
        // tells whether the row itself was hidden.
        QVERIFY(!named<QWidget>(empty, "spaceRow")->isHidden());
        QCOMPARE(named<QLabel>(empty, "spaceText")->text(), "About: " + *spaceLabel(*m_state, built.id));
        // Leaves out the chosen Space, which is how a deletion looks to the form.
        m_state->setSpaces({neverBuilt});
        QVERIFY(named<QWidget>(empty, "spaceRow")->isHidden());
    }

    void theTopicAndTheLogDressTheForm()
    {
        SupportView view(*m_state, *m_context);
        hand({SupportRequest::Kind::problem, "", "", std::nullopt, "line 1\nline 2"});
        QCOMPARE(named<QLabel>(view, "title")->text(), "Report a Bug");

        QComboBox* topic = named<QComboBox>(view, "Topic");
        topic->setCurrentIndex(2);
        // Qt sends activated only when a user picks an entry, not when code sets the index, so the
        // test has to send it itself.
        emit topic->activated(2);
        QCOMPARE(view.form().kind, SupportRequest::Kind::idea);
        // The title, the symbol and both placeholders all have to follow the topic.
        QCOMPARE(named<QLabel>(view, "title")->text(), "Suggest a Feature");
        QCOMPARE(view.findChild<IconTile*>()->symbol(), "lightbulb.fill");
        QCOMPARE(named<QLineEdit>(view, "Subject")->placeholderText(), "What would you like?");
        QCOMPARE(named<QPlainTextEdit>(view, "message")->placeholderText(),
                 "What would make Ombrivel better for you?");

        QPushButton* toggle = named<QPushButton>(view, "logToggle");
        QCOMPARE(toggle->text(), "Show");
        // The log is folded at first, although it will be sent: showing it and including it are
        // separate settings.
        QVERIFY(named<QPlainTextEdit>(view, "logText")->isHidden());
        QVERIFY(named<Switch>(view, "Include the build log")->isChecked());
        toggle->click();
        QCOMPARE(toggle->text(), "Hide");
        QVERIFY(!named<QPlainTextEdit>(view, "logText")->isHidden());
        QCOMPARE(named<QPlainTextEdit>(view, "logText")->toPlainText(), "line 1\nline 2");

        // The details are included at first, so this click turns them off and the text below the
        // switch changes.
        named<Switch>(view, "Include app and system details")->click();
        QCOMPARE(named<QLabel>(view, "detailsText")->text(), "Only your email and message are sent.");

        // A blank log shows no log row.
        hand({SupportRequest::Kind::problem, "", "", std::nullopt, "  \n"});
        QVERIFY(named<QWidget>(view, "logRow")->isHidden());
        QVERIFY(!view.form().log);
    }

    void aSendReachesTheServerOnceAndShowsTheReference()
    {
        LoopbackHttpServer server;
        // The reply waits 300 ms, which leaves the form in its sending state while the checks and
        // repeated presses below run.
        server.route("/api/support", {201, R"({"ticketId":"OMB-7"})", 300ms});
        m_env->setVariable("OVL_API_URL", server.url().toString().toStdString());
        const Space work = builtSpace("Work", "4.2");
        m_state->setSpaces({work});

        SupportView view(*m_state, *m_context);
        view.show();
        // Typing and keyboard focus need an active window, so this view is shown, unlike those in
        // the tests above.
        QVERIFY(QTest::qWaitForWindowActive(&view, ovl::test::kWindowWait));
        hand({SupportRequest::Kind::problem, "", "", work.id, "cloning\nfailed"});
        QLineEdit* email = named<QLineEdit>(view, "Your email");
        // The blanks are typed on purpose: the field keeps them, while the request and the
        // remembered address must not have them.
        QTest::keyClicks(email, "  ada@example.com  ");
        QPlainTextEdit* message = named<QPlainTextEdit>(view, "message");
        QPushButton* send = buttonTitled(view, "Send");
        // Two characters are one too few, and the third enables the button.
        QTest::keyClicks(message, "ab");
        QVERIFY(!send->isEnabled());
        QTest::keyClicks(message, "c");
        QVERIFY(send->isEnabled());

        // The key and the button again while sending: still one request.
        message->setFocus();
        // Ctrl+Return in the message does the same as the Send button.
        QTest::keyClick(message, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(view.form().isSending);
        QCOMPARE(send->text(), "Sending\u2026");
        QVERIFY(!send->isEnabled());
        QVERIFY(email->isEnabled());
        QTest::keyClick(message, Qt::Key_Return, Qt::ControlModifier);
        // The button is disabled by now, and click() on a disabled button does nothing.
        send->click();

        QTRY_VERIFY(view.showsSent());
        // Two key presses and a click led to a single request.
        QCOMPARE(server.requests().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
        QCOMPARE(body["product"].toString(), "ombrivel");
        QCOMPARE(body["kind"].toString(), "problem");
        QCOMPARE(body["email"].toString(), "ada@example.com");
        // Fields without a value are left out of the JSON instead of being sent empty.
        QVERIFY(!body.contains("subject"));
        QVERIFY(!body.contains("name"));
        QCOMPARE(body["message"].toString(), "abc\n\n\u2014 About: " + *spaceLabel(*m_state, work.id) +
                                                 "\n\n\u2014 Build log (last lines):\ncloning\nfailed");
        QVERIFY(body["diagnostics"].isObject());
        QCOMPARE(named<QLabel>(view, "sentText")->text(),
                 "Your reference is OMB-7. We\u2019ll reply to ada@example.com.");
        // A successful send stores the trimmed address for the next form.
        QVERIFY(rememberedSupportEmail() == QString("ada@example.com"));

        buttonTitled(view, "Copy Reference")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), "OMB-7");

        // A new draft brings the form back with the address and the details switch kept.
        named<Switch>(view, "Include app and system details")->setChecked(false);
        hand({SupportRequest::Kind::idea, "", "More themes", std::nullopt, std::nullopt});
        QVERIFY(!view.showsSent());
        QCOMPARE(email->text(), "  ada@example.com  ");
        QCOMPARE(message->toPlainText(), "More themes");
        QVERIFY(!view.form().includeDetails);

        // Cancel closes the window, which the form outlives.
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view, ovl::test::kWindowWait));
        buttonTitled(view, "Cancel")->click();
        QVERIFY(!view.isVisible());
    }

    void failuresShowAsPlainTextAndTheMailKeepsTheText()
    {
        LoopbackHttpServer server;
        // The server's message contains markup and an ampersand, to see that the form shows both
        // exactly as they are.
        server.route("/api/support", {400, R"({"message":"<b>Too short</b> & more"})"});
        m_env->setVariable("OVL_API_URL", server.url().toString().toStdString());
        rememberSupportEmail("ada@example.com");

        SupportView view(*m_state, *m_context);
        // These characters have a meaning in URLs. They have to come through the mailto link
        // unchanged at the end of this test.
        hand({SupportRequest::Kind::question, "", "a&b=c#d+e%", std::nullopt, std::nullopt});
        // The address stored above is filled in when the draft arrives.
        QCOMPARE(named<QLineEdit>(view, "Your email")->text(), "ada@example.com");
        view.send();
        QLabel* error = named<QLabel>(view, "errorText");
        QTRY_VERIFY(!named<QWidget>(view, "errorBlock")->isHidden());
        QCOMPARE(error->text(), "<b>Too short</b> & more");
        // With its default format a QLabel would take the tags for rich text and show bold letters
        // instead.
        QCOMPARE(error->textFormat(), Qt::PlainText);

        server.route("/api/support", {500, "{}"});
        view.send();
        // The same label now changes to the fixed text, since this reply has no message of its
        // own.
        QTRY_COMPARE(error->text(), kUnreachableText);
        QVERIFY(!view.form().isSending);
        // A failure leaves the text in place, so the user can try again or send it by mail.
        QCOMPARE(named<QPlainTextEdit>(view, "message")->toPlainText(), "a&b=c#d+e%");

        // Created before the click so that the link is caught in its list.
        test::OpenedLinks links;
        // Turns the details off, so that the body is nothing but the message.
        named<Switch>(view, "Include app and system details")->click();
        buttonTitled(view, "Email Us Instead")->click();
        QCOMPARE(links.links.size(), 1);
        const QUrl mail = links.links[0];
        QCOMPARE(mail.scheme(), "mailto");
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), "Ombrivel: A question");
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), "a&b=c#d+e%");
        // Only the subject and the body. If the "&" in the message were not encoded, it would
        // split the body and there would be a third item.
        QCOMPARE(query.queryItems().size(), 2);
    }
};

QTEST_MAIN(SupportViewTest)
#include "SupportViewTest.moc"

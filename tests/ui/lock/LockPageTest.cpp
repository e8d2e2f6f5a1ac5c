#include "LockListener.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageView.h"
#include "ui/foundation/Switch.h"
#include "ui/lock/LockPage.h"
#include "ui/lock/LockTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ovl;

namespace {

// Works on its own copy of the Space and replaces any lock it had. No method or secret is set, so
// the lock keeps the default method, whose row text speaks of a fingerprint or login password.
Space withLock(Space space, bool on, std::optional<std::int64_t> afterMinutes = 5, bool onSleep = true)
{
    SpaceLock lock;
    lock.enabled = on;
    lock.afterMinutes = afterMinutes;
    lock.onSleep = onSleep;
    space.lock = lock;
    return space;
}

} // namespace

class LockPageTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;

    // No lock sheet is passed, so actions started from these pages have nowhere to ask for a
    // secret.
    ActionContext context() { return ActionContext{*m_state, *m_dialogs}; }

protected:
    void setUpCase() override { m_dialogs = std::make_unique<test::ScriptedDialogs>(); }

private slots:
    void rowSubtitlesSayHowAndWhenItLocks_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("minutes"); // -1: only when locked by hand
        QTest::addColumn<bool>("onSleep");
        QTest::addColumn<QString>("subtitle");
        // The minutes and the sleep setting are filled in here but must not show while the lock is
        // off.
        QTest::newRow("off") << false << 5 << true << "Opens without asking";
        QTest::newRow("by hand only")
            << true << -1 << false
            << QString::fromUtf8("Fingerprint or login password \u00b7 only when you lock it");
        QTest::newRow("an hour and on sleep")
            << true << 60 << true
            << QString::fromUtf8(
                   "Fingerprint or login password \u00b7 after 1 hour away and when this computer sleeps");
    }
    void rowSubtitlesSayHowAndWhenItLocks()
    {
        QFETCH(bool, on);
        QFETCH(int, minutes);
        QFETCH(bool, onSleep);
        QFETCH(QString, subtitle);
        // QTest columns hold a plain int here, so a negative number is turned into an empty
        // optional: -1 means no time limit, 60 becomes 60 minutes.
        const Space space =
            withLock(test::sampleSpace("Work"), on,
                     minutes < 0 ? std::nullopt : std::optional<std::int64_t>(minutes), onSleep);
        QCOMPARE(lockRowSubtitle(space.lock), subtitle);
        // A Space that has no lock at all reads the same as one whose lock is off.
        QCOMPARE(lockRowSubtitle(std::nullopt), QString("Opens without asking"));
    }

    void withoutSpacesThePageInvitesOne()
    {
        int asked = 0;
        LockPage page(context(), [&] { ++asked; });
        QCOMPARE(page.titleLabel()->text(), QString("No Space locks yet"));
        QCOMPARE(page.subtitleLabel()->text(), QString("Turn a lock on below, or when you make a Space."));
        QCOMPARE(page.iconSymbol(), "lock.open.fill");
        QVERIFY(!page.lockAllButton()->isEnabled());
        auto* invite = page.findChild<NoSpacesRow*>();
        QVERIFY(invite);
        QTest::mouseClick(invite->newSpaceButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
    }

    void countsMarksAndButtonsFollowTheCopies()
    {
        // The four Spaces differ in one respect each: locked and running, open and running,
        // running with its lock off, and lock on but not running.
        const Space locked = withLock(test::sampleSpace("Locked", "Slack", 0), true);
        const Space open = withLock(test::sampleSpace("Open", "Slack", 1), true);
        const Space disabled = withLock(test::sampleSpace("Disabled", "Slack", 2), false);
        const Space idle = withLock(test::sampleSpace("Idle", "Slack", 3), true);
        m_state->setSpaces({locked, open, disabled, idle});
        auto lockedCopy = test::startRunningCopy(*m_state, locked);
        auto openCopy = test::startRunningCopy(*m_state, open);
        auto disabledCopy = test::startRunningCopy(*m_state, disabled);
        QVERIFY(lockedCopy && openCopy && disabledCopy);
        // Sets the state as a report from the copy would, without one being sent. It comes before
        // the page is built, so the first checks need no waiting.
        m_state->applyLockState(locked.id, true);

        LockPage page(context(), [] {});
        // The title counts locks that are on, running or not: Locked, Open and Idle make three.
        // The subtitle counts copies locked at the moment, which is one.
        QCOMPARE(page.titleLabel()->text(), QString("3 Spaces have a lock"));
        QCOMPARE(page.subtitleLabel()->text(), QString("1 locked right now."));
        QCOMPARE(page.iconSymbol(), "lock.fill");
        QVERIFY(page.lockAllButton()->isEnabled());
        // A row shows either the mark or the button, as a copy that is already locked has nothing
        // more to lock.
        QVERIFY(page.lockedMark(locked.id) && !page.lockNowButton(locked.id));
        QVERIFY(page.lockNowButton(open.id) && !page.lockedMark(open.id));
        QVERIFY(!page.lockNowButton(disabled.id) && !page.lockedMark(disabled.id)); // its lock is off
        QVERIFY(!page.lockNowButton(idle.id) && !page.lockedMark(idle.id));         // not running
        QVERIFY(!page.lockSwitch(disabled.id)->isChecked());
        QVERIFY(page.lockSwitch(open.id)->isChecked());

        // Every running copy whose lock is on is locked: nothing left to lock.
        m_state->applyLockState(open.id, true);
        // The page exists already and has to follow the change, hence the polling. The text after
        // it can be compared at once, since it is updated with the button.
        QTRY_VERIFY(!page.lockAllButton()->isEnabled());
        QCOMPARE(page.subtitleLabel()->text(), QString("2 locked right now."));

        // A locked copy that quits no longer counts.
        lockedCopy.reset();
        QTRY_COMPARE(page.subtitleLabel()->text(), QString("1 locked right now."));
    }

    // In the page frame at a usual width, no wrapped text is cut short, also in the
    // note that holds two paragraphs.
    void everyWrappedTextIsShownWhole()
    {
        m_state->setSpaces({test::sampleSpace("Work")});
        auto* page = new LockPage(context(), [] {});
        PageView view(AppPage::lock, [page](AppPage) { return page; });
        view.resize(780, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, ovl::test::kWindowWait));
        // Lets pending layout events run, so that the labels have their final widths and heights
        // before they are measured.
        QCoreApplication::processEvents();
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->wordWrap() || !label->isVisibleTo(page))
                continue;
            // heightForWidth gives the height the wrapped text needs at the label's present width;
            // a lower label would cut off its last lines. Labels that do not wrap or are hidden
            // were skipped, and the label's text is the failure message.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
        }
    }

    void rowsFollowTheSortOrder()
    {
        const Space zulu = test::sampleSpace("Zulu", "Slack", 0);
        const Space alpha = test::sampleSpace("Alpha", "Slack", 1);
        m_state->setSpaces({zulu, alpha});
        LockPage page(context(), [] {});
        // True while Zulu stands above Alpha. It follows the row pointers unchecked, so both rows
        // must exist, and it says something useful only after the page has been laid out.
        auto rowOrder = [&] { return page.row(zulu.id)->y() < page.row(alpha.id)->y(); };
        page.resize(700, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, ovl::test::kWindowWait));
        QVERIFY(rowOrder());
        m_state->prefs().setSort(SpaceSort::Name);
        // The rows are looked up again on each poll, as the new sort order may replace them. The
        // null checks come first because rowOrder would follow a missing row.
        QTRY_VERIFY(page.row(zulu.id) && page.row(alpha.id) && page.row(alpha.id)->isVisible() &&
                    !rowOrder());
    }

    void lockButtonsTellTheCopiesAndTheSwitchShowsTheStoredLock()
    {
        test::LockListener listener;
        // Listening has to begin before the first click, or the message would have no receiver.
        QVERIFY(listener.listen());
        const Space work = withLock(test::sampleSpace("Work"), true);
        const Space home = test::sampleSpace("Home", "Slack", 1);
        m_state->setSpaces({work, home});
        auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);
        LockPage page(context(), [] {});
        QTest::mouseClick(page.lockAllButton(), Qt::LeftButton);
        QTest::mouseClick(page.lockNowButton(work.id), Qt::LeftButton);
        QTRY_COMPARE(listener.objects, QStringList({"all", QString::fromStdString(work.id.toString())}));

        // Without a lock sheet the action stores nothing, and the switch goes back.
        page.lockSwitch(home.id)->click();
        QTRY_VERIFY(!page.lockSwitch(home.id)->isChecked());
        // The switch going back is not enough: the Space must also have no lock stored.
        QVERIFY(!m_state->spaceWithID(home.id)->lock);
    }
};

QTEST_MAIN(LockPageTest)
#include "LockPageTest.moc"

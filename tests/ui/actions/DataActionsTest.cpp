#include "FakeFileManager.h"
#include "QtTestSupport.h"
#include "tests/state/SpaceFixture.h"

#include "state/AppState.h"
#include "ui/actions/DataActions.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <memory>

using namespace ovl;
namespace fs = std::filesystem;

// Stands in for the user at every file panel: notes its title and the file it
// proposes, then picks `choice` or cancels when there is none.
class PanelUser : public QObject {
    Q_OBJECT

public:
    QStringList titles;
    QStringList proposed;
    QStringList folders;
    std::optional<fs::path> choice;

    PanelUser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            titles << dialog->windowTitle();
            proposed << QFileInfo(dialog->selectedFiles().value(0)).fileName();
            folders << dialog->directory().absolutePath();
            if (choice) {
                dialog->selectFile(QString::fromStdString(choice->string()));
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

namespace {

QCoro::Task<bool> answer(bool unlocked)
{
    co_return unlocked;
}

} // namespace

class DataActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    test::FakeFileManager m_fileManager;

private slots:
    void initTestCase() { QVERIFY(m_fileManager.registerOnSessionBus()); }
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void panelsNameTheSpaceAndOfferOnlyBackups()
    {
        const FilePanel restore = restorePanel();
        QCOMPARE(restore.kind, FilePanel::Kind::open);
        QCOMPARE(restore.title, QStringLiteral("Restore a Space"));
        QCOMPARE(restore.message,
                 QStringLiteral("Choose a .ombrix backup. It comes back as a new Space, with its logins."));
        QVERIFY(restore.nameFilter.endsWith(QStringLiteral("(*.ombrix)")));

        const FilePanel backUp = backUpPanel(test::sampleSpace("Work", "Claude"));
        QCOMPARE(backUp.kind, FilePanel::Kind::save);
        QCOMPARE(backUp.title, QStringLiteral("Back Up Claude \u00b7 Work"));
        QCOMPARE(backUp.message,
                 QStringLiteral(
                     "The backup holds this Space\u2019s logins and settings. Keep it somewhere safe."));
        QCOMPARE(backUp.proposedName, QStringLiteral("Claude \u00b7 Work.ombrix"));
        QCOMPARE(backUp.nameFilter, restore.nameFilter);
        QCOMPARE(backUpPanel(test::sampleSpace("A/B:C", "Claude")).proposedName,
                 QStringLiteral("Claude \u00b7 A-B-C.ombrix"));
    }

    void backingUpWritesTheChosenFileAndShowsIt()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        PanelUser user;
        // Typed without the extension: the panel adds it.
        user.choice = m_env->makeFolder("Saved") / "Mine";
        backUpAction(ActionContext{state, {}, {}}, work);
        QCOMPARE(user.titles, QStringList{"Back Up Slack \u00b7 Work"});
        QCOMPARE(user.proposed, QStringList{"Slack \u00b7 Work.ombrix"});
        QCOMPARE(user.folders, QStringList{QDir::homePath()});
        const fs::path archive = m_env->root() / "Saved" / "Mine.ombrix";
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(archive), 10000);
        QTRY_COMPARE(
            m_fileManager.shown,
            QStringList{
                QUrl::fromLocalFile(QString::fromStdString(archive.string())).toString(QUrl::FullyEncoded)});
        QVERIFY(!state.alert());
    }

    void aLockedSpaceIsBackedUpOnlyOnceUnlocked()
    {
        AppState state;
        Space work = test::sampleSpace("Work", "Claude");
        work.lock = SpaceLock{};
        work.lock->enabled = true;
        state.setSpaces({work});
        PanelUser user;
        std::vector<std::string> reasons;
        bool unlocks = false;
        ActionContext context{state, {}, [&](Space, std::string reason) {
                                  reasons.push_back(reason);
                                  return answer(unlocks);
                              }};

        backUpAction(context, work);
        QCoreApplication::processEvents();
        QCOMPARE(reasons, std::vector<std::string>{"back up Claude \u00b7 Work"});
        QVERIFY(user.titles.isEmpty());

        unlocks = true;
        backUpAction(context, work);
        QTRY_COMPARE(user.titles, QStringList{"Back Up Claude \u00b7 Work"});

        // With nobody to ask, a locked Space stays untouched.
        backUpAction(ActionContext{state, {}, {}}, work);
        QCoreApplication::processEvents();
        QCOMPARE(user.titles.size(), 1);

        // A lock that is switched off asks nothing.
        work.lock->enabled = false;
        reasons.clear();
        backUpAction(context, work);
        QTRY_COMPARE(user.titles.size(), 2);
        QVERIFY(reasons.empty());
    }
};

QTEST_MAIN(DataActionsTest)
#include "DataActionsTest.moc"

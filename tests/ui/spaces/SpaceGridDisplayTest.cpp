#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/foundation/Dialogs.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceCard.h"
#include "ui/spaces/SpaceGridView.h"
#include "ui/spaces/SpacesContentView.h"

#include <QProcess>
#include <QTimer>

#include <memory>

using namespace ovl;

namespace {

// Runs xdotool while the event loop goes on, so a drag it starts can run its course.
bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(5000))
        return false;
    return QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000) &&
           tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList at(const QPoint& point)
{
    return {QString::number(point.x()), QString::number(point.y())};
}

QPoint centreOf(const SpaceCard& card)
{
    return card.mapToGlobal(card.cardRect().center().toPoint());
}

class NoDialogs : public Dialogs {
public:
    QCoro::Task<AlertAnswer> ask(Alert) override { co_return AlertAnswer{}; }
    QCoro::Task<std::optional<std::filesystem::path>> choose(FilePanel) override { co_return std::nullopt; }
};

} // namespace

// The grid under a real X server, driven by the pointer: a card dragged onto another
// moves its Space there in the registry, and a double click opens the Space's copy.
class SpaceGridDisplayTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    NoDialogs m_dialogs;

    std::unique_ptr<SpacesContentView> showContent()
    {
        auto content = std::make_unique<SpacesContentView>(
            *m_ui, SpaceActions{ActionContext{*m_state, m_dialogs}, {}, {}});
        content->resize(1000, 700);
        content->show();
        content->activateWindow();
        if (!QTest::qWaitForWindowExposed(content.get(), ovl::test::kWindowWait))
            return nullptr;
        return content;
    }

protected:
    void setUpCase() override
    {
        OVL_QREQUIRE_DISPLAY();
        m_ui = std::make_unique<MainUIState>();
    }
    void tearDownCase() override
    {
        if (m_state) {
            // Every copy a test opened ends here.
            for (const Space& space : m_state->spaces())
                m_state->forceQuit(space.id);
            const bool ended = QTest::qWaitFor(
                [&] {
                    m_state->running().refresh();
                    return m_state->running().running().empty();
                },
                10000);
            QVERIFY2(ended, "a copy kept running");
        }
        m_ui.reset();
    }

private slots:
    void draggingACardOntoAnotherMovesItsSpace()
    {
        std::vector<Space> spaces;
        for (const char* name : {"A", "B", "C", "D"})
            spaces.push_back(test::sampleSpace(name, "Slack", static_cast<std::int64_t>(spaces.size())));
        m_state->setSpaces(spaces);
        const auto content = showContent();
        QVERIFY(content);
        QTRY_VERIFY(content->grid() && content->grid()->cards().size() == 4);
        SpaceCard& a = *content->grid()->cardFor(spaces[0].id);
        SpaceCard& c = *content->grid()->cardFor(spaces[2].id);

        QVERIFY(xdotool(QStringList{"mousemove"} + at(centreOf(a))));
        QTRY_VERIFY(a.isHovering());
        QVERIFY(xdotool({"mousedown", "1"}));
        QTRY_COMPARE(m_ui->selection(), std::set<Uuid>{spaces[0].id});

        // The drag runs its own event loop until the button goes up, so the pointer's
        // next steps are taken from a timer inside it, each once the card shows it is
        // ready: dragging, then C under the pointer, then the release.
        QProcess steps;
        int step = 0;
        QTimer pace;
        pace.setInterval(20);
        connect(&pace, &QTimer::timeout, this, [&] {
            if (steps.state() != QProcess::NotRunning)
                return;
            if (step == 0 && a.isDragging()) {
                step = 1;
                steps.start(QStringLiteral("xdotool"), QStringList{"mousemove"} +
                                                           at(centreOf(c) - QPoint(10, 0)) +
                                                           QStringList{"mousemove"} + at(centreOf(c)));
            } else if (step == 1 && c.isDragTarget()) {
                step = 2;
                steps.start(QStringLiteral("xdotool"), {"mouseup", "1"});
            }
        });
        pace.start();
        QVERIFY(xdotool(QStringList{"mousemove"} + at(centreOf(a) + QPoint(30, 10))));
        QTRY_COMPARE(step, 2);
        QTRY_VERIFY(!a.isDragging());
        pace.stop();
        QVERIFY(steps.state() == QProcess::NotRunning || steps.waitForFinished(5000));

        // B, C, A, D, numbered anew, and the view in that order.
        const auto order = [&] {
            std::vector<Space> stored = m_state->spaces();
            std::sort(stored.begin(), stored.end(),
                      [](const Space& x, const Space& y) { return x.sortIndex < y.sortIndex; });
            QStringList names;
            for (const Space& space : stored)
                names << QString::fromStdString(space.name);
            return names;
        };
        QTRY_COMPARE(order(), (QStringList{"B", "C", "A", "D"}));
        QStringList shown;
        for (const Space& space : content->visibleSpaces())
            shown << QString::fromStdString(space.name);
        QCOMPARE(shown, (QStringList{"B", "C", "A", "D"}));
        QVERIFY(!a.isDragging());
    }

    void doubleClickingACardOpensItsCopy()
    {
        // A built copy whose program stands for the app: it carries the Space's marks
        // and waits, as a launched copy does.
        Space space = test::sampleSpace("Work");
        test::FixtureBundle copy;
        copy.bundleName = space.displayName();
        copy.bundleID = space.copyBundleID();
        copy.scriptBody = "export OVL_SPACE_ID='" + space.id.toString() + "'\nexport OVL_SPACE_ROOT='" +
                          spaceFolderURL(space).string() + "'\nexec sleep 60\n";
        const std::filesystem::path bundle = copy.write(applicationsFolderURL());
        space.build = BuildInfo{bundle.string(), "1.0|1|0|0", "1.0", test::dateAt(1'700'000'000),
                                SpaceBuilder::kCurrentRecipe};
        m_state->setSpaces({space});

        const auto content = showContent();
        QVERIFY(content);
        QTRY_VERIFY(content->grid() && content->grid()->cardFor(space.id));
        SpaceCard& card = *content->grid()->cardFor(space.id);
        QVERIFY(xdotool(QStringList{"mousemove"} + at(centreOf(card))));
        QTRY_VERIFY(card.isHovering());
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT((m_state->running().refresh(), m_state->running().isRunning(space.id)),
                                 10000);
        QCOMPARE(m_ui->selection(), std::set<Uuid>{space.id});
        QTRY_VERIFY(card.look().running);
    }
};

QTEST_MAIN(SpaceGridDisplayTest)
#include "SpaceGridDisplayTest.moc"

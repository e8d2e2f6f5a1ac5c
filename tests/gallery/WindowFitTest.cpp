// The main window's panes fit what they show: the inspector scrolls exactly to its
// last card, and the grid's and the table's columns fit the width the inspector leaves
// them.

#include "Gallery.h"
#include "GalleryWorld.h"
#include "WorldTestMain.h"

#include "model/preferences/Preferences.h"
#include "state/BuildCommands.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/RunningDot.h"
#include "ui/main/MainView.h"
#include "ui/spaces/SpaceTableModel.h"
#include "ui/spaces/SpaceTableView.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ovl;
using namespace ovl::gallery;

namespace {

// The inspector's scrolling column, as the window shows it.
QScrollArea* inspectorScroll(World& world)
{
    QWidget* inspector = world.mainView().inspector();
    for (QScrollArea* scroll : inspector ? inspector->findChildren<QScrollArea*>() : QList<QScrollArea*>())
        if (scroll->isVisible() && scroll->widget())
            return scroll;
    return nullptr;
}

// The lowest edge of what the column shows, in its own coordinates.
int contentBottom(QWidget& column)
{
    int bottom = 0;
    for (QWidget* child : column.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&column))
            bottom = std::max(bottom, child->geometry().bottom());
    return bottom;
}

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_world = std::make_unique<World>(); }
    void cleanupTestCase() { m_world.reset(); }
    void cleanup()
    {
        m_world->state().buildCommands().setBuildStates({});
        m_world->state().setSpaces(m_world->spaces());
        m_world->state().prefs().setViewMode(SpaceViewMode::Grid);
    }

    // At the sizes people use the window at, a Space with every card: scrolled to the
    // end, the last card ends a margin above the bottom, with no empty pane below it.
    void theInspectorScrollsToItsLastCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first shown") << QSize(1120, 720);
        QTest::newRow("large") << World::kWindowSize;
        QTest::newRow("smallest") << QSize(900, 580);
    }

    void theInspectorScrollsToItsLastCard()
    {
        QFETCH(QSize, size);
        m_world->resetMainWindow();
        m_world->window().resize(size);
        m_world->ui().setSelection({m_world->space(3).id});
        settle();
        QScrollArea* scroll = inspectorScroll(*m_world);
        QVERIFY(scroll);
        QWidget& column = *scroll->widget();
        const int bottom = contentBottom(column);
        QVERIFY(bottom > scroll->viewport()->height()); // enough cards to scroll
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
        const int below = column.height() - 1 - bottom;
        QVERIFY2(below >= 0 && below <= 40,
                 qPrintable(QStringLiteral("%1 px below the last card").arg(below)));
    }

    // With the inspector open, every card of the grid lies inside the width left to
    // it, and what the card shows (its shortcut's keys, its play button) inside the card.
    void theGridFitsBesideTheInspector_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first shown") << QSize(1120, 720);
        QTest::newRow("large") << World::kWindowSize;
        QTest::newRow("smallest") << QSize(900, 580);
    }

    void theGridFitsBesideTheInspector()
    {
        QFETCH(QSize, size);
        m_world->resetMainWindow();
        m_world->ui().setShowsInspector(false);
        m_world->window().resize(size);
        settle();
        // Shown over a grid laid out without it, as the toolbar's button shows it.
        m_world->ui().setShowsInspector(true);
        m_world->ui().setSelection({m_world->space(0).id});
        settle();
        QWidget* inspector = m_world->mainView().inspector();
        QVERIFY(inspector && inspector->isVisible());
        const int inspectorLeft = inspector->mapTo(&m_world->window(), QPoint()).x();
        QAbstractScrollArea* grid = nullptr;
        for (auto* area : m_world->mainView().findChildren<QAbstractScrollArea*>())
            if (area->inherits("ovl::SpaceGridView") && area->isVisible())
                grid = area;
        QVERIFY(grid);
        const QRect room(grid->viewport()->mapTo(&m_world->window(), QPoint()), grid->viewport()->size());
        QVERIFY2(room.right() < inspectorLeft, "the grid runs under the inspector");
        int cards = 0;
        for (QWidget* card : grid->viewport()->findChildren<QWidget*>()) {
            if (!card->inherits("ovl::SpaceCard") || !card->isVisible())
                continue;
            ++cards;
            const QRect shown(card->mapTo(&m_world->window(), QPoint()), card->size());
            QVERIFY2(shown.right() <= room.right(),
                     qPrintable(
                         QStringLiteral("a card ends at %1, past %2").arg(shown.right()).arg(room.right())));
            for (QWidget* part : card->findChildren<QWidget*>()) {
                if (!part->isVisibleTo(card) || part->size().isEmpty())
                    continue;
                const QRect inCard(part->mapTo(card, QPoint()), part->size());
                QVERIFY2(card->rect().contains(inCard),
                         qPrintable(QStringLiteral("%1 of a card cut: %2,%3 %4x%5 in %6x%7")
                                        .arg(QLatin1String(part->metaObject()->className()))
                                        .arg(inCard.x())
                                        .arg(inCard.y())
                                        .arg(inCard.width())
                                        .arg(inCard.height())
                                        .arg(card->width())
                                        .arg(card->height())));
            }
        }
        QCOMPARE(cards, int(m_world->spaces().size()));
    }

    // The table beside the inspector: its row fits without scrolling sideways, a size
    // shows whole on its line, and a longer state or time ("Needs attention", "25
    // minutes ago") whole on two lines, as the Space's name and app take two.
    void theTableFitsBesideTheInspector_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first shown") << QSize(1120, 720);
        QTest::newRow("large") << World::kWindowSize;
    }

    void theTableFitsBesideTheInspector()
    {
        QFETCH(QSize, size);
        m_world->resetMainWindow();
        std::vector<Space> spaces = m_world->spaces();
        spaces[0].lastOpenedAt = currentDate() - std::chrono::minutes(25);
        spaces[2].lastOpenedAt = currentDate() - std::chrono::hours(23);
        m_world->state().setSpaces(spaces);
        m_world->state().buildCommands().setBuildStates(
            {{m_world->space(1).id, BuildState::failed("The copy couldn’t be made.", {})}});
        m_world->state().prefs().setViewMode(SpaceViewMode::List);
        m_world->window().resize(size);
        m_world->ui().setSelection({m_world->space(0).id});
        settle();
        QVERIFY(m_world->mainView().inspector() && m_world->mainView().inspector()->isVisible());
        SpaceTableView* table = nullptr;
        for (auto* shown : m_world->mainView().findChildren<SpaceTableView*>())
            if (shown->isVisible())
                table = shown;
        QVERIFY(table);
        QCOMPARE(table->horizontalHeader()->length(), table->viewport()->width());

        const QFontMetrics metrics(Drawing::systemFont(12, QFont::Normal));
        struct Column {
            int column;
            int indent; // what the cell draws before its text
            int lines;
        };
        const Column columns[] = {{SpaceTableModel::StatusColumn, int(RunningDot::kSide) + 5, 2},
                                  {SpaceTableModel::DataColumn, 0, 1},
                                  {SpaceTableModel::LastOpenedColumn, 0, 2}};
        QStringList seen;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            for (const Column& column : columns) {
                const QString text = table->model()->index(row, column.column).data().toString();
                seen << text;
                const int width = table->columnWidth(column.column) - 12 - column.indent;
                const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text);
                QVERIFY2(needed.width() <= width && needed.height() <= column.lines * metrics.lineSpacing(),
                         qPrintable(QStringLiteral("\"%1\" cut in %2 px").arg(text).arg(width)));
            }
        }
        // The long texts the check is for are there.
        QVERIFY(seen.contains(QStringLiteral("Needs attention")));
        QVERIFY(seen.contains(QStringLiteral("25 minutes ago")));
    }

private:
    std::unique_ptr<World> m_world;
};

int main(int argc, char** argv)
{
    return runWorldTest<WindowFitTest>(argc, argv);
}

#include "WindowFitTest.moc"

#include "Rendering.h"

#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/ApplicationStyle.h"
#include "ui/foundation/FocusRing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace ovl;

namespace {

// A window whose buttons sit in a row without margins, as in a sheet's button row
// with its main action in the accent style, below a button inside a scroll area flush
// with its viewport.
struct ButtonRows {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* row = new QWidget;
    QPushButton* first = new QPushButton(QStringLiteral("Cancel"), row);
    QPushButton* second = new QPushButton(QStringLiteral("Continue"), row);
    QScrollArea* area = new QScrollArea;
    QPushButton* scrolled = new QPushButton(QStringLiteral("In the list"));

    ButtonRows()
    {
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(first);
        rowLayout->addWidget(second);
        AccentButtonStyle::apply(second, true);
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->addWidget(scrolled);
        area->setWidget(content);
        area->setWidgetResizable(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(area);
        layout->addWidget(row);
        window->resize(360, 200);
    }
};

bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

QWidget* shownRing(const QWidget& window)
{
    auto* ring = window.findChild<QWidget*>(QStringLiteral("focusRing"));
    return ring && ring->isVisible() ? ring : nullptr;
}

// The ring's rectangle on the screen as its parent lets it paint.
QRect paintedRect(const QWidget& ring)
{
    const QRect inParent = ring.geometry() & ring.parentWidget()->rect();
    return QRect(ring.parentWidget()->mapToGlobal(inParent.topLeft()), inParent.size());
}

QRect expectedRect(const QWidget& button)
{
    const int gap = FocusRing::kGap;
    return QRect(button.mapToGlobal(QPoint(0, 0)), button.size()).adjusted(-gap, -gap, gap, gap);
}

} // namespace

class FocusRingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new ApplicationStyle); }

    // A button whose parent leaves it no margin still shows the whole ring, which
    // paints on the window; the layout is left as it was.
    void theRingIsWholeRoundAButtonInARowWithoutMargins()
    {
        ButtonRows rows;
        QVERIFY(showActive(*rows.window));
        const QRect rowBefore = rows.row->geometry();
        const QPoint left(rows.first->x() - 2, rows.first->height() / 2);
        const QColor plain =
            rows.window->grab().toImage().pixelColor(rows.row->mapTo(rows.window.get(), left));

        rows.first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusRing::target(), rows.first);
        QWidget* ring = shownRing(*rows.window);
        QVERIFY(ring);
        QCOMPARE(paintedRect(*ring), expectedRect(*rows.first));
        QCOMPARE(rows.row->geometry(), rowBefore);
        const QColor marked =
            rows.window->grab().toImage().pixelColor(rows.row->mapTo(rows.window.get(), left));
        QVERIFY2(!test::near(marked, plain, 20), "the ring's left side is not painted");

        // Tab moves it to the next button of the row, drawn in a style of its own: whole again.
        QTest::keyClick(rows.first, Qt::Key_Tab);
        QTRY_COMPARE(FocusRing::target(), rows.second);
        QCOMPARE(paintedRect(*shownRing(*rows.window)), expectedRect(*rows.second));
    }

    // The row moves when the window's layout changes: the ring, held higher up, follows.
    void theRingFollowsWhenARowAboveTheButtonMoves()
    {
        ButtonRows rows;
        QVERIFY(showActive(*rows.window));
        rows.second->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusRing::target(), rows.second);
        const QRect before = expectedRect(*rows.second);

        rows.window->layout()->setContentsMargins(40, 16, 16, 40);
        QTRY_VERIFY(expectedRect(*rows.second) != before);
        QTRY_COMPARE(paintedRect(*shownRing(*rows.window)), expectedRect(*rows.second));
    }

    // In a scroll area the ring stays inside the viewport: what lies outside it is not
    // the list's. It goes when the focus does.
    void theRingNeverLeavesAScrollAreasViewport()
    {
        ButtonRows rows;
        QVERIFY(showActive(*rows.window));
        rows.scrolled->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusRing::target(), rows.scrolled);
        QWidget* ring = shownRing(*rows.window);
        QVERIFY(ring);
        QVERIFY(ring->parentWidget() == rows.area->viewport() ||
                rows.area->viewport()->isAncestorOf(ring->parentWidget()));

        rows.first->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!FocusRing::target());
        QVERIFY(!shownRing(*rows.window));
    }
};

QTEST_MAIN(FocusRingTest)
#include "FocusRingTest.moc"

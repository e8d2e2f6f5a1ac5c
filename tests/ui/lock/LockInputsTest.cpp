/*
 * Feeds the PIN field and the pattern pad with typing, pasting, clicks and drags, and checks the
 * text each one makes of them. Signal spies catch what the widgets announce, and digits() and
 * path() show what they still hold. The drag helper turns positions in dot cells into mouse
 * events, so the pattern rows do not depend on the pad's size in pixels.
 */
#include "QtTestSupport.h"

#include "ui/lock/PatternPad.h"
#include "ui/lock/PinEntry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace ovl;

Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {

// Drags over the pad through the points given (in dot-cell units from the top left),
// as a finger would with the mouse held down.
QString drag(PatternPad& pad, const std::vector<QPointF>& cells)
{
    // The spy has to be connected before the press, or a signal sent during the drag would be
    // missed.
    QSignalSpy finished(&pad, &PatternPad::finished);
    const qreal cell = pad.width() / 3.0;
    // On a pad 216 wide a cell is 72 pixels, so the point (2.5, 0.5) becomes (180, 36), the middle
    // of the top right cell.
    auto at = [&](QPointF c) { return QPoint(int(c.x() * cell), int(c.y() * cell)); };
    QTest::mousePress(&pad, Qt::LeftButton, {}, at(cells.front()));
    for (std::size_t i = 1; i < cells.size(); ++i) {
        // A move names no button as its cause but lists the left one as held, which is how Qt
        // describes a drag. sendEvent delivers it before returning, so the points arrive in order.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(cells[i])), pad.mapToGlobal(QPointF(at(cells[i]))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&pad, &move);
    }
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, at(cells.back()));
    // A missing signal and a signal with empty text both give an empty string. With one point the
    // loop above sends no moves, which makes the drag a tap.
    return finished.isEmpty() ? QString() : finished.front().front().toString();
}

} // namespace

class LockInputsTest : public QObject {
    Q_OBJECT

private slots:
    void pinKeepsTheFirstEightAsciiDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "2580"
                               << "2580";
        // The digits in this text are 123456789012, of which the first eight stay. Letters,
        // spaces, the dash and the line break do not use up places.
        QTest::newRow("pasted with spaces and letters") << " 12 a34-56\n78 9012"
                                                        << "12345678";
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("1\u0662\u06633") << "13";
        QTest::newRow("full-width digits") << QString::fromUtf8("\uFF11\uFF12") << "";
    }
    void pinKeepsTheFirstEightAsciiDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        PinEntry pin(Qt::blue, std::nullopt);
        // insert() puts the text in at one go, as a paste does.
        pin.field()->insert(typed);
        QCOMPARE(pin.digits(), kept);
    }

    void pinShowsItsLengthOrFourAndGrowsWhileChosen()
    {
        // A known length wins over the number typed: 6 with two typed shows six dots. Without one,
        // an empty entry shows four and six digits show six.
        QCOMPARE(PinEntry::dotCount(std::nullopt, 0), 4);
        QCOMPARE(PinEntry::dotCount(std::nullopt, 6), 6);
        QCOMPARE(PinEntry::dotCount(6, 2), 6);
    }

    void pinSubmitsWhenItsLengthIsReachedHoweverTheDigitsCame()
    {
        PinEntry pin(Qt::blue, 6);
        pin.show();
        QSignalSpy submitted(&pin, &PinEntry::submitted);
        QTest::keyClicks(pin.field(), "12345");
        QCOMPARE(submitted.count(), 0);
        // Five digits come from the keyboard and the sixth from the keypad, so both must feed the
        // same entry for the signal to come.
        QTest::mouseClick(pin.key("6"), Qt::LeftButton);
        QCOMPARE(submitted.count(), 1);
        pin.clear();
        pin.field()->insert("123456789");
        QCOMPARE(pin.digits(), QString("12345678"));
        QCOMPARE(submitted.count(), 1); // eight digits are not six
        pin.clear();
        // After clear() the same entry can submit again, which a second try at a PIN depends on.
        pin.field()->insert("654321");
        QCOMPARE(submitted.count(), 2);
    }

    void keypadStopsAtEightAndGivesTheKeyboardBack()
    {
        PinEntry pin(Qt::blue, std::nullopt);
        pin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pin, ovl::test::kWindowWait));
        // Delete on an empty entry must leave it empty.
        QTest::mouseClick(pin.key("Delete"), Qt::LeftButton);
        QCOMPARE(pin.digits(), QString());
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(pin.key("7"), Qt::LeftButton);
        QCOMPARE(pin.digits(), QString("77777777"));
        QTest::mouseClick(pin.key("Delete"), Qt::LeftButton);
        QCOMPARE(pin.digits(), QString("7777777"));
        // The clicks went to the keypad buttons, yet typing must still reach the field afterwards.
        QTRY_VERIFY(pin.field()->hasFocus());
    }

    void patternPadFormsTheTextTheCoverForms_data()
    {
        QTest::addColumn<std::vector<QPointF>>("cells");
        QTest::addColumn<QString>("pattern");
        // Dots are numbered row by row, so the index is row * 3 + column: d5 lies in row 1, column
        // 2, and 1 * 3 + 2 is 5.
        const QPointF d0(0.5, 0.5), d1(1.5, 0.5), d2(2.5, 0.5), d4(1.5, 1.5), d5(2.5, 1.5), d8(2.5, 2.5);
        QTest::newRow("a fast move from 0 to 2 takes 1") << std::vector<QPointF>{d0, d2} << "0-1-2";
        QTest::newRow("0 to 8 takes 4") << std::vector<QPointF>{d0, d8} << "0-4-8";
        // Halfway between dots 0 and 5 there is no dot, so none is added. Between 0 and 8 the
        // halfway point is dot 4.
        QTest::newRow("a knight's move takes nothing") << std::vector<QPointF>{d0, d5} << "0-5";
        QTest::newRow("visited dots are not taken again")
            << std::vector<QPointF>{d0, d1, d2, d1, d0} << "0-1-2";
        // The way from 2 to 0 crosses dot 1, which is already in the pattern: it is passed over,
        // and 0 is still taken.
        QTest::newRow("from 1 over 2 back to 0") << std::vector<QPointF>{d1, d2, d0} << "1-2-0";
        QTest::newRow("a tap on a dot") << std::vector<QPointF>{d4} << "4";
        // The point (1, 1) is the corner where four cells meet, as far from a dot as the inside of
        // the grid allows.
        QTest::newRow("a tap between dots") << std::vector<QPointF>{QPointF(1, 1)} << "";
    }
    void patternPadFormsTheTextTheCoverForms()
    {
        QFETCH(std::vector<QPointF>, cells);
        QFETCH(QString, pattern);
        PatternPad pad(Qt::blue, 216);
        QCOMPARE(drag(pad, cells), pattern);
        QVERIFY(pad.path().empty()); // every drag starts a new pattern
    }

    void clearingThePadDropsADragUnderWay()
    {
        PatternPad pad(Qt::blue, 216);
        const QPoint first = pad.dotCenter(0).toPoint();
        QTest::mousePress(&pad, Qt::LeftButton, {}, first);
        // The press alone takes the dot under it, before any move or release.
        QCOMPARE(pad.path(), std::vector<int>{0});
        pad.clear();
        QVERIFY(pad.path().empty());
    }
};

QTEST_MAIN(LockInputsTest)
#include "LockInputsTest.moc"

/*
 * Lets the keyboard and the on-screen keys write into one hidden line edit, whose text is the sole
 * copy of the digits. Whatever changes that text comes back through textEdited, which cuts it down
 * to permitted digits, then updates the dots, announces the digits and submits once the known
 * length is reached. The row of dots is given two counts and not the digits, so nothing typed is
 * drawn. Showing the widget or pressing a key hands the focus back to the hidden field, so typing
 * and clicking can be mixed.
 */
#include "ui/lock/PinEntry.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ovl {

namespace {

// The row of dots, one per digit of the PIN, filled as far as digits are entered.
class PinDots : public SchemeAware<QWidget> {
public:
    PinDots(const QColor& tint, QWidget* parent) : SchemeAware<QWidget>(parent), m_tint(tint)
    {
        setFixedHeight(18);
    }
    void show(int count, int filled)
    {
        m_count = count;
        m_filled = filled;
        // Dots are 13 wide with gaps of 10, so four need 4 * 13 + 3 * 10 = 82.
        setMinimumWidth(count * 13 + (count - 1) * 10);
        setAccessibleName(QString::number(filled) + " digits entered");
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = m_count * 13 + (m_count - 1) * 10;
        // Centres the row when the widget is wider than the dots need; at 100 wide, four dots
        // start at (100 - 82) / 2 = 9.
        qreal x = (this->width() - width) / 2;
        // The step of 23 is one dot and one gap, matching the width worked out above.
        for (int i = 0; i < m_count; ++i, x += 23) {
            const QRectF dot(x, (height() - 13) / 2.0, 13, 13);
            const bool filled = i < m_filled;
            painter.setBrush(filled ? QBrush(m_tint) : Qt::NoBrush);
            painter.setPen(QPen(filled ? m_tint : Drawing::withOpacity(Palette::secondaryText(), 0.5), 1.5));
            // Half of the 1.5 pen lies outside the outline it follows, so drawing 0.75 further in
            // keeps the ring within its 13 by 13 square.
            painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }

private:
    QColor m_tint;
    int m_count = 4;
    int m_filled = 0;
};

// A key of the keypad: a digit, or the delete symbol, in a rounded box.
class KeypadKey : public SchemeAware<QAbstractButton> {
public:
    KeypadKey(const QString& name, QWidget* parent) : SchemeAware<QAbstractButton>(parent)
    {
        setText(name);
        setAccessibleName(name);
        setFixedSize(54, 40);
        // A click must not take the focus from the hidden field, or typing would stop after the
        // first key pressed.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        // The button's text is also its identity: PinEntry::key finds keys by it, so the delete
        // key keeps the word and draws a symbol in its place.
        if (text() == "Delete") {
            paintSymbol(painter, "delete.left", box.center(), 16, Palette::secondaryText(),
                        devicePixelRatioF());
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? Palette::border() : Palette::subtleFill());
        painter.drawPath(Drawing::roundedRect(box, 10));
        Drawing::strokeInside(painter, box, 10, Palette::border(), 1);
        painter.setPen(Palette::text());
        painter.setFont(Drawing::systemFont(19, QFont::Medium));
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

PinEntry::PinEntry(const QColor& tint, std::optional<int> length, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_tint(tint), m_length(length)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* dots = new PinDots(tint, this);
    m_dots = dots;
    column->addWidget(m_dots, 0, Qt::AlignHCenter);

    // Takes what is typed without showing it: one point square and see-through.
    m_field = new QLineEdit(this);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAccessibleName("PIN");
    m_field->setFixedSize(1, 1);
    m_field->setFrame(false);
    m_field->setStyleSheet("background: transparent; color: transparent; border: none;");
    m_field->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_field, 0, Qt::AlignHCenter);
    // The keypad's keys are for the pointer: the keyboard types into the field.
    setFocusProxy(m_field);
    // textChanged also fires for setText, unlike QLineEdit's own textEdited signal, so keypad
    // presses and setDigits go through the same filter as typing.
    connect(m_field, &QLineEdit::textChanged, this, &PinEntry::textEdited);

    m_keypad = new QWidget(this);
    auto* grid = new QGridLayout(m_keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    for (int digit = 1; digit <= 9; ++digit) {
        auto* key = new KeypadKey(QString::number(digit), m_keypad);
        // Counts from zero to find the cell: digit 6 gives 5 / 3 = row 1 and 5 % 3 = column 2.
        grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3);
        connect(key, &QAbstractButton::clicked, this, [this, digit] { press(QString::number(digit)); });
    }
    // Fills the bottom left cell at a key's size, which keeps 0 under 8.
    auto* blank = new QWidget(m_keypad);
    blank->setFixedSize(54, 40);
    grid->addWidget(blank, 3, 0);
    auto* zero = new KeypadKey("0", m_keypad);
    grid->addWidget(zero, 3, 1);
    connect(zero, &QAbstractButton::clicked, this, [this] { press("0"); });
    auto* erase = new KeypadKey("Delete", m_keypad);
    grid->addWidget(erase, 3, 2);
    connect(erase, &QAbstractButton::clicked, this, [this] { press("Delete"); });
    column->addWidget(m_keypad, 0, Qt::AlignHCenter);
    // The field has not changed yet, so textEdited has not run and the first dots are set here:
    // four empty ones when no length is known.
    dots->show(dotCount(m_length, 0), 0);
}

QString PinEntry::sanitized(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // Compares with the ASCII range because QChar::isDigit would also accept the digits of
        // other scripts.
        if (c >= u'0' && c <= u'9')
            digits += c;
        // Stops at the limit, so a long paste keeps its beginning: "12-34 567890" becomes
        // "12345678".
        if (digits.size() == kMaxDigits)
            break;
    }
    return digits;
}

QString PinEntry::digits() const
{
    return m_field->text();
}

void PinEntry::setDigits(const QString& digits)
{
    m_field->setText(digits);
}

void PinEntry::setLength(std::optional<int> length)
{
    m_length = length;
    // The cast relies on the constructor having put a PinDots in m_dots. A new length redraws the
    // dots but does not submit, even if the digits already fit it; submission follows a change of
    // the text.
    static_cast<PinDots*>(m_dots)->show(dotCount(m_length, int(digits().size())), int(digits().size()));
}

QWidget* PinEntry::key(const QString& name) const
{
    for (auto* key : m_keypad->findChildren<QAbstractButton*>())
        if (key->text() == name)
            return key;
    return nullptr;
}

void PinEntry::focusEntry()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

void PinEntry::showEvent(QShowEvent* event)
{
    SchemeAware<QWidget>::showEvent(event);
    focusEntry();
}

void PinEntry::textEdited()
{
    const QString text = m_field->text();
    const QString kept = sanitized(text);
    if (kept != text) {
        // Setting the kept digits runs this again with them.
        m_field->setText(kept);
        // The nested run has already updated the dots and sent the signals, so going on here would
        // announce the same digits twice.
        return;
    }
    static_cast<PinDots*>(m_dots)->show(dotCount(m_length, int(kept.size())), int(kept.size()));
    emit digitsChanged(kept);
    // Tests for equality, after digitsChanged has gone out. With a length of 4, a fifth digit
    // still shows as a fifth dot and is announced, but does not submit again.
    if (m_length && kept.size() == *m_length)
        emit submitted();
}

void PinEntry::press(const QString& key)
{
    const QString current = digits();
    if (key == "Delete") {
        if (!current.isEmpty())
            setDigits(current.left(current.size() - 1));
    } else if (current.size() < kMaxDigits) {
        // The changed text reaches the dots and the signals through textEdited. At eight digits a
        // further key does nothing.
        setDigits(current + key);
    }
    focusEntry();
}

} // namespace ovl

/*
 * Shows a shortcut button in one of three states: key caps, placeholder or recording. Both setters
 * end in refresh(), which fits the child widgets, the accessible name and the size to the state,
 * while paintEvent() draws fill, outline and focus ring beneath the children. The button neither
 * reads keys nor changes state on a click; its owner listens to clicked() and answers through the
 * setters.
 */
#include "ui/foundation/ShortcutRecordButton.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ovl {

namespace {

QStringList keycapTexts(const KeyCombo& combo)
{
    QStringList texts;
    for (const std::string& cap : combo.keycaps())
        texts << QString::fromStdString(cap);
    return texts;
}

} // namespace

ShortcutRecordButton::ShortcutRecordButton(QString placeholder, QWidget* parent)
    : SchemeColored<QAbstractButton>(parent), m_placeholder(std::move(placeholder)), m_mark(new QLabel(this)),
      m_text(new QLabel(this)), m_keycaps(new Keycaps({}, false, this))
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab but not focused by a click, so clicking leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("Click to record a new shortcut"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    // The equal stretches on both sides keep the visible parts centred; hidden parts take no room
    // in the layout.
    layout->addStretch(1);
    for (QWidget* part :
         {static_cast<QWidget*>(m_mark), static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_keycaps)}) {
        // The whole rectangle is the button: its parts take no clicks of their own.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(part, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    m_text->setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text colour; it has its own.
    m_text->setForegroundRole(QPalette::WindowText);
    m_text->setFont(Drawing::systemFont(12, QFont::Normal));
    m_mark->setFixedSize(13, 13);
    refresh();
}

void ShortcutRecordButton::setCombo(const std::optional<KeyCombo>& combo)
{
    // The recorder passes its combination on at each of its own refreshes, so an unchanged one
    // stops here without a new layout.
    if (m_combo == combo)
        return;
    m_combo = combo;
    refresh();
}

void ShortcutRecordButton::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    refresh();
}

QString ShortcutRecordButton::accessibilityLabel(bool recording, const std::optional<KeyCombo>& combo)
{
    // Tested before the combination, because a button that is recording may still hold the old
    // one.
    if (recording)
        return QStringLiteral("Recording. Press the new shortcut.");
    if (combo)
        return QStringLiteral("Shortcut ") + QString::fromStdString(combo->spokenName());
    return QStringLiteral("No shortcut");
}

// Derives everything from m_recording and m_combo, so it can run at any time. It also serves as
// applyColors(), which is why the tests for an unchanged value sit in the setters and not here:
// new colours must get through while the state stays the same.
void ShortcutRecordButton::refresh()
{
    // Recording hides the key caps but leaves m_combo alone, so the old combination comes back
    // when recording ends without a new one.
    const bool showsCombo = !m_recording && m_combo;
    m_mark->setVisible(m_recording);
    m_text->setVisible(!showsCombo);
    m_keycaps->setVisible(showsCombo);
    QPalette colors = m_text->palette();
    if (m_recording) {
        m_mark->setPixmap(symbolPixmap("record.circle", 13, Palette::red(), devicePixelRatioF()));
        m_text->setText(QStringLiteral("Press keys\u2026"));
        colors.setColor(QPalette::WindowText, Palette::accent());
    } else {
        m_text->setText(m_placeholder);
        colors.setColor(QPalette::WindowText, Palette::secondaryText());
    }
    m_text->setPalette(colors);
    if (showsCombo)
        m_keycaps->setKeys(keycapTexts(*m_combo));
    setAccessibleName(accessibilityLabel(m_recording, m_combo));
    updateGeometry();
    update();
}

QSize ShortcutRecordButton::sizeHint() const
{
    const QSize content = layout()->sizeHint();
    // The layout's hint already includes its margins. Content 60 wide gives a button of 92,
    // content 120 wide stays at 120.
    return {std::max(kMinimumWidth, content.width()), content.height()};
}

void ShortcutRecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    if (m_recording) {
        painter.fillPath(Drawing::roundedRect(shape, kCornerRadius), Palette::accentSoft());
        QPen dashed(Palette::accent(), 1);
        dashed.setDashPattern({3, 2});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // The line is 1 wide and centred on its path, so the path moves in by half of that to keep
        // the whole line inside the widget. The radius shrinks by the same 0.5, which keeps the
        // curve parallel to the edge of the fill.
        painter.drawPath(Drawing::roundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
    } else {
        if (m_hovering)
            painter.fillPath(Drawing::roundedRect(shape, kCornerRadius), Palette::graySoft());
        Drawing::strokeInside(painter, shape, kCornerRadius, Palette::border(), 1);
    }
    if (hasFocus() && m_keyboardFocus) {
        // Keyboard focus, in the accent colour like other focused controls.
        Drawing::strokeInside(painter, shape, kCornerRadius, Drawing::withOpacity(Palette::accent(), 0.55),
                              2);
    }
}

void ShortcutRecordButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShortcutRecordButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShortcutRecordButton::focusInEvent(QFocusEvent* event)
{
    // Other reasons clear the flag, so focus that comes back because the window became active
    // again shows no ring, even if Tab had brought it there at first.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    SchemeAware<QAbstractButton>::focusInEvent(event);
}

void ShortcutRecordButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    SchemeAware<QAbstractButton>::focusOutEvent(event);
}

} // namespace ovl

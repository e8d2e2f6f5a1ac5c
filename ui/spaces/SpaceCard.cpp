/*
 * Draws one Space as a card and turns mouse, hover and drag events into signals, a drop callback
 * or an open/quit command. A change of the card's row leads to a fresh copy of the Space and its
 * look, which is applied to the child widgets, then laid out and repainted. Layout and painting
 * both start from the card rectangle, which moves with the hover progress, so the hover animation
 * repeats both steps at each new value. The text and warning symbol are painted by the card
 * itself, while the icon, badges, dot, spinner and button are children placed to match.
 */
#include "ui/spaces/SpaceCard.h"

#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/ProgressSpinner.h"
#include "ui/foundation/RunningDot.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/models/SpaceListModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace ovl {

namespace {

constexpr qreal kIconPoints = 84;
constexpr qreal kHoveredIconScale = 1.04;
constexpr qreal kBadgeInset = 9;
constexpr qreal kFooterSide = 14;
constexpr qreal kFooterTopBottom = 12;
constexpr qreal kPlayStopPoints = 30;
constexpr qreal kDragIconPoints = 56;
constexpr int kHoverMilliseconds = 180;
// The hover frames the card chrome is drawn for; between them, the nearest is shown.
constexpr int kChromeHoverSteps = 8;

QFont nameFont()
{
    return Drawing::systemFont(14, QFont::Bold);
}

QFont appFont()
{
    return Drawing::systemFont(11.5, QFont::Normal);
}

QFont statusFont()
{
    return Drawing::systemFont(11, QFont::Medium);
}

qreal lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

// Padding, three lines of text and the gaps between them. The same steps are spelled out again
// where the children are placed and where the text is painted, so a change to one gap has to be
// made in all three.
qreal footerHeight()
{
    return kFooterTopBottom + lineHeight(nameFont()) + 3 + lineHeight(appFont()) + 3 + 3 +
           std::max(lineHeight(statusFont()), RunningDot::kSide) + kFooterTopBottom;
}

// Linear blend, not clamped: from 6 to 14 at progress 0.5 gives 10.
qreal mix(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

// The small lock among the badges: the symbol on a round patch of the Space's tint.
class LockSymbol : public SchemeAware<QWidget> {
public:
    static constexpr qreal kSymbolPoints = 9;
    static constexpr qreal kPadding = 5;

    explicit LockSymbol(QWidget* parent) : SchemeAware<QWidget>(parent)
    {
        // 9 points of symbol and 5 of padding on both sides make a 19-point circle.
        const int side = qRound(kSymbolPoints + 2 * kPadding);
        setFixedSize(side, side);
    }
    void setColorHex(const QString& colorHex)
    {
        m_colorHex = colorHex;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintColorFromHex(m_colorHex));
        painter.drawEllipse(QRectF(rect()));
        paintSymbol(painter, "lock.fill", QRectF(rect()).center(), kSymbolPoints, inkColorFromHex(m_colorHex),
                    devicePixelRatioF());
    }

private:
    QString m_colorHex;
};

} // namespace

// Builds the children once; later changes only show, hide or restyle them. The persistent index
// follows the Space's row when rows are inserted, removed or moved above it. The final refresh
// fills the Space and look, which are default values until then.
SpaceCard::SpaceCard(SpaceListModel& spaces, const Uuid& spaceID, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_spaces(spaces), m_row(spaces.indexOf(spaceID)),
      m_icon(new SpaceIcon(kIconPoints, this)), m_badges(new QWidget(this)),
      m_badgeRow(new QHBoxLayout(m_badges)), m_lockedPill(new Pill(QStringLiteral("Locked"))),
      m_lockSymbol(new LockSymbol(m_badges)),
      m_mutedPill(new Pill(QStringLiteral("Muted"), PillStyle::gray())),
      m_updatePill(new Pill(QStringLiteral("Update"), PillStyle::blue())), m_keycaps(new Keycaps({}, false)),
      m_dot(new RunningDot(false, this)), m_spinner(new ProgressSpinner(10, this)),
      m_playStop(new PlayStopButton(kPlayStopPoints, this))
{
    setObjectName(QStringLiteral("spaceCard"));
    setAcceptDrops(true);
    setMouseTracking(true);
    setFixedHeight(heightWithShadow());
    setAccessibleDescription(QString());

    m_lockedPill->setSymbol(QStringLiteral("lock.fill"));
    m_mutedPill->setSymbol(QStringLiteral("bell.slash.fill"));
    m_badgeRow->setContentsMargins(0, 0, 0, 0);
    m_badgeRow->setSpacing(5);
    // The pills and keycaps are created without a parent; adding them to the row makes them
    // children of the badge strip, which then owns them.
    for (QWidget* badge :
         {static_cast<QWidget*>(m_lockedPill), m_lockSymbol, static_cast<QWidget*>(m_mutedPill),
          static_cast<QWidget*>(m_updatePill), static_cast<QWidget*>(m_keycaps)})
        m_badgeRow->addWidget(badge, 0, Qt::AlignVCenter);
    m_lockedPill->setObjectName(QStringLiteral("lockedBadge"));
    m_lockSymbol->setObjectName(QStringLiteral("lockBadge"));
    m_mutedPill->setObjectName(QStringLiteral("mutedBadge"));
    m_updatePill->setObjectName(QStringLiteral("updateBadge"));
    m_playStop->setObjectName(QStringLiteral("playStop"));

    m_hover.setDuration(kHoverMilliseconds);
    m_hover.setEasingCurve(QEasingCurve::OutCubic);
    m_hover.setStartValue(0.0);
    m_hover.setEndValue(1.0);
    connect(&m_hover, &QVariantAnimation::valueChanged, this, [this] {
        placeChildren();
        update();
    });

    // Passes the running state as last drawn, so a click does what the button showed even if the
    // Space has changed since.
    connect(m_playStop, &QAbstractButton::clicked, this,
            [this] { toggleRunning(m_spaces, m_space.id, m_look.running); });
    connect(&m_spaces, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom) {
                // Only a changed range that covers this row counts: a card at row 4 refreshes for
                // rows 2 to 6, not for 5 to 6.
                if (m_row.isValid() && top.row() <= m_row.row() && m_row.row() <= bottom.row())
                    refresh();
            });
    refresh();
}

int SpaceCard::heightWithShadow()
{
    // Rounded up so the footer is not cut: a footer of 76.4 gives 189 for the card, and 24 of
    // shadow room makes 213.
    return qCeil(kHeaderHeight + footerHeight()) + kShadowRoom.top() + kShadowRoom.bottom();
}

void SpaceCard::setSelected(bool selected)
{
    // Setting the same state again returns early and costs no repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (selected)
        setAccessibleDescription(QStringLiteral("selected"));
    else
        setAccessibleDescription(QString());
    update();
}

void SpaceCard::toggleRunning(SpaceListModel& spaces, const Uuid& spaceID, bool drawnRunning)
{
    AppState& state = spaces.state();
    if (drawnRunning)
        state.spaceCommands().askToQuit(spaceID); // nothing when the Space or its copy is gone
    else
        state.spaceCommands().openSpace(spaceID); // runs on by itself; a failure ends in the alert
}

// Copies the Space and derives the look from it and its status, so painting and signals work on
// the card's own values rather than on pointers into the model. When either is missing, the last
// drawn values stay.
void SpaceCard::refresh()
{
    const Space* space = SpaceListModel::spaceAt(m_row);
    const SpaceStatus* status = SpaceListModel::statusAt(m_row);
    if (!space || !status)
        return; // the grid drops a card whose Space is gone
    m_space = *space;
    m_look = SpaceCardLook::of(*space, *status);
    applyLook();
}

// Pushes the look into the children. The warning lead has no widget: the dot and spinner are both
// hidden for it, and the paint event draws its symbol.
void SpaceCard::applyLook()
{
    const QString colorHex = QString::fromStdString(m_space.colorHex);
    m_icon->setSpace(m_space);
    m_lockedPill->setPillStyle(PillStyle::space(colorHex));
    m_lockedPill->setVisible(m_look.lock == SpaceCardLook::LockMark::lockedPill);
    // The member is a plain QWidget because the lock's class exists only in this source file; the
    // constructor creates it as that class, which makes the cast valid.
    static_cast<LockSymbol*>(m_lockSymbol)->setColorHex(colorHex);
    m_lockSymbol->setVisible(m_look.lock == SpaceCardLook::LockMark::lockSymbol);
    m_lockSymbol->setToolTip(m_look.lockHelp);
    m_lockSymbol->setAccessibleName(m_look.lockHelp);
    m_mutedPill->setVisible(m_look.mutedBadge);
    m_updatePill->setVisible(m_look.updateBadge);
    m_keycaps->setKeys(m_look.keycaps);
    m_keycaps->setVisible(!m_look.keycaps.isEmpty());

    m_dot->setRunning(m_look.running);
    m_dot->setVisible(m_look.lead == SpaceCardLook::Lead::dot);
    m_spinner->setVisible(m_look.lead == SpaceCardLook::Lead::spinner);
    m_playStop->setColorHex(colorHex);
    m_playStop->setRunning(m_look.running);
    m_playStop->setBusy(m_look.busy);

    setAccessibleName(m_look.accessibleName);
    // Comes after the visibility changes, since hidden badges take no room and the strip's width
    // depends on which ones show.
    placeChildren();
    update();
}

// From 0 at rest to 1 fully lifted. The animation's value counts only while it runs; otherwise the
// hover flag decides.
qreal SpaceCard::hoverProgress() const
{
    return m_hover.state() == QAbstractAnimation::Running ? m_hover.currentValue().toReal()
                                                          : (m_hovering ? 1.0 : 0.0);
}

// The widget less its shadow room, raised by up to 2 points. The widget itself stays put, so the
// lift uses up part of the room at the top.
QRectF SpaceCard::cardRect() const
{
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
    return inner.translated(0, -2 * hoverProgress());
}

// Must run after anything that alters the size, the hover progress or the visible badges.
// Everything is placed relative to the lifted card, so the children rise with it.
void SpaceCard::placeChildren()
{
    const QRectF card = cardRect();
    const qreal progress = hoverProgress();

    // Grows about the header's centre, from 84 points to 87.36 at full hover.
    const qreal iconSide = kIconPoints * mix(1.0, kHoveredIconScale, progress);
    m_icon->setSize(iconSide);
    const QPointF headerCentre(card.center().x(), card.top() + kHeaderHeight / 2);
    m_icon->setGeometry(
        QRectF(headerCentre - QPointF(iconSide / 2, iconSide / 2), QSizeF(iconSide, iconSide)).toRect());

    // Anchored at the right, so the strip grows to the left as badges appear.
    m_badges->adjustSize();
    const QSize badges = m_badges->sizeHint();
    m_badges->setGeometry(qRound(card.right() - kBadgeInset - badges.width()),
                          qRound(card.top() + kBadgeInset), badges.width(), badges.height());

    const qreal footerTop = card.top() + kHeaderHeight;
    const QSize button = m_playStop->size(); // fixed by the button itself
    const qreal footerMiddle = footerTop + footerHeight() / 2;
    // The button's own margin is added back, which puts the widget's edge that much closer to the
    // card's edge than the footer inset.
    m_playStop->setGeometry(
        qRound(card.right() - kFooterSide - button.width() + PlayStopButton::margin(kPlayStopPoints)),
        qRound(footerMiddle - button.height() / 2.0), button.width(), button.height());

    // Has to equal the height the paint event reaches for its status line; the 6 is the two gaps
    // of 3 in the footer's height. The dot and spinner are centred on the taller of text and dot.
    const qreal statusTop =
        footerTop + kFooterTopBottom + lineHeight(nameFont()) + 3 + lineHeight(appFont()) + 6;
    const qreal statusMiddle = statusTop + std::max(lineHeight(statusFont()), RunningDot::kSide) / 2;
    const int left = qRound(card.left() + kFooterSide);
    m_dot->setGeometry(left, qRound(statusMiddle - RunningDot::kSide / 2), RunningDot::kSide,
                       RunningDot::kSide);
    const int spinner = m_spinner->width();
    m_spinner->setGeometry(left, qRound(statusMiddle - spinner / 2.0), spinner, spinner);
}

void SpaceCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

// The result is cached, so whatever this reads must follow from the cache key: size, pixel ratio,
// colour, selection, hover step and scheme. A new input needs a place in the key, or cards would
// show each other's picture.
void SpaceCard::paintChrome(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const qreal progress = hoverProgress();
    const QString colorHex = QString::fromStdString(m_space.colorHex);

    Drawing::drawShadow(painter, card, kCornerRadius, QColor(0, 0, 0, qRound(255 * mix(0.04, 0.1, progress))),
                        mix(6, 14, progress), QPointF(0, mix(2, 6, progress)));
    painter.fillPath(Drawing::roundedRect(card, kCornerRadius), Palette::cardBackground());

    // The header: the Space's tint fading towards the bottom-trailing corner, its top
    // corners rounded with the card's.
    const QRectF header(card.topLeft(), QSizeF(card.width(), kHeaderHeight));
    // A rounded rectangle joined with a plain one that starts a corner radius lower: the top
    // corners stay round and the bottom edge meets the footer square.
    QPainterPath headerShape = Drawing::roundedRect(header, kCornerRadius);
    QPainterPath squareBottom;
    squareBottom.addRect(header.adjusted(0, kCornerRadius, 0, 0));
    headerShape = headerShape.united(squareBottom);
    QLinearGradient tint(header.topLeft(), header.bottomRight());
    const QColor top = tintColorFromHex(colorHex);
    tint.setColorAt(0, top);
    tint.setColorAt(1, Drawing::withOpacity(top, 0.35));
    painter.fillPath(headerShape, tint);
    // The icon's coloured shadow.
    const QRectF icon = QRectF(m_icon->geometry());
    // Reads the icon's geometry, so the children must already be placed. The shape is 6 points
    // smaller on each side than the icon.
    Drawing::drawShadow(painter, icon.adjusted(6, 6, -6, -6), icon.width() * 0.22,
                        Drawing::withOpacity(colorFromHex(colorHex), 0.25), 10, QPointF(0, 4));

    // The border: the Space's colour while selected.
    if (m_selected)
        Drawing::strokeInside(painter, card, kCornerRadius, colorFromHex(colorHex), 2);
    else
        Drawing::strokeInside(painter, card, kCornerRadius, Palette::border(), 1);
}

void SpaceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();

    // The soft shadows cost many fills; a card draws them from a picture shared by
    // every card of its size, colour and state, and by the frames of its hover that
    // round to the same step, so a card that lifts under the pointer as the list
    // changes (as it does while the user types a search) costs little to repaint.
    const qreal ratio = devicePixelRatioF();
    // Nine steps, 0 to 8. The picture keeps the lift of the frame that first drew it, and frames
    // sharing a step differ by at most a quarter of a point.
    const int hoverStep = qRound(hoverProgress() * kChromeHoverSteps);
    const QString key = QStringLiteral("ovl-card:%1x%2@%3:%4:%5:%6:%7")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(QString::fromStdString(m_space.colorHex))
                            .arg(m_selected)
                            .arg(hoverStep)
                            .arg(currentColorScheme() == ColorScheme::Dark);
    QPixmap chrome;
    if (!QPixmapCache::find(key, &chrome)) {
        // Allocated in device pixels and then given the ratio, so the chrome is painted in the
        // widget's own coordinates. The fill is needed because a new pixmap's content is
        // undefined.
        chrome = QPixmap(size() * ratio);
        chrome.setDevicePixelRatio(ratio);
        chrome.fill(Qt::transparent);
        QPainter onChrome(&chrome);
        paintChrome(onChrome);
        onChrome.end();
        QPixmapCache::insert(key, chrome);
    }
    painter.drawPixmap(0, 0, chrome);

    // The footer's texts, each on one line, cut short of the play/stop button.
    const qreal left = card.left() + kFooterSide;
    // The text ends 10 points before the button's edge, with the button's margin not counted as
    // part of it.
    const qreal right = m_playStop->geometry().left() + PlayStopButton::margin(kPlayStopPoints) - 10;
    qreal y = card.top() + kHeaderHeight + kFooterTopBottom;
    // Draws one elided line at the current height and moves `y` past it, so the calls must run
    // from top to bottom. On a very narrow card the width stops at 0 instead of going negative.
    const auto drawLine = [&](const QFont& font, const QColor& color, const QString& text, qreal x) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetricsF metrics(font);
        const QRectF line(x, y, std::max<qreal>(0, right - x), metrics.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, line.width()));
        y += metrics.height();
    };
    drawLine(nameFont(), Palette::text(), QString::fromStdString(m_space.name), left);
    y += 3;
    drawLine(appFont(), Palette::secondaryText(), QString::fromStdString(m_space.source.name), left);
    y += 6;

    QColor statusColor = Palette::secondaryText();
    if (m_look.lead == SpaceCardLook::Lead::warning)
        statusColor = Palette::orange();
    else if (m_look.lead == SpaceCardLook::Lead::dot && m_look.running)
        statusColor = Palette::green();
    const qreal statusLine = std::max(lineHeight(statusFont()), RunningDot::kSide);
    qreal textLeft = left;
    if (m_look.lead == SpaceCardLook::Lead::warning) {
        // Given by its centre: 5.5 to the right of the inset puts an 11-point symbol flush with
        // the text above, and the status text starts 16 points in.
        paintSymbol(painter, m_look.symbol.toStdString(), QPointF(left + 5.5, y + statusLine / 2), 11,
                    statusColor, devicePixelRatioF());
        textLeft += 11 + 5;
    } else if (m_look.lead == SpaceCardLook::Lead::dot) {
        textLeft += RunningDot::kSide + 5;
    } else {
        textLeft += m_spinner->width() + 5;
    }
    // Centres the text when the dot is taller than the font; otherwise it adds nothing.
    y += (statusLine - lineHeight(statusFont())) / 2;
    drawLine(statusFont(), statusColor, m_look.statusText, textLeft);
}

// Reversing a running animation continues from where it stands, so there is no jump: a pointer
// that leaves after 60 of the 180 milliseconds sees the card sink for 60. A stopped animation is
// started afresh.
void SpaceCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    m_hover.setDirection(QAbstractAnimation::Forward);
    if (m_hover.state() != QAbstractAnimation::Running)
        m_hover.start();
}

void SpaceCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    m_hover.setDirection(QAbstractAnimation::Backward);
    if (m_hover.state() != QAbstractAnimation::Running)
        m_hover.start();
}

// Tests the rectangle as lifted now, so the area that takes the mouse moves with the card.
bool SpaceCard::onCard(const QPointF& point) const
{
    return cardRect().contains(point);
}

void SpaceCard::mousePressEvent(QMouseEvent* event)
{
    // The shadow's room belongs to the grid behind.
    if (!onCard(event->position())) {
        event->ignore();
        return;
    }
    // The click is reported on press, not on release, and the position is kept as the possible
    // start of a drag. Other buttons do neither.
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position().toPoint();
        emit clicked(m_space.id);
    }
}

void SpaceCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Horizontal and vertical travel are added: with a drag distance of 10, moving 6 across and 4
    // down is enough.
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so further moves cannot start a second one from the same
    // press.
    m_pressedAt.reset();
    startDrag();
}

// Qt delivers the second press as this event, so a double click reports one click first and then
// the double click.
void SpaceCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!onCard(event->position())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(m_space.id);
}

void SpaceCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onCard(event->pos())) {
        event->ignore();
        return;
    }
    // The hit test uses widget coordinates, while the signal carries the global position a menu is
    // opened at.
    emit contextMenuRequested(m_space.id, event->globalPos());
}

// The dragged text is the Space's id, which is what another card's drop handler receives. Qt
// deletes the drag object, and the drag owns its payload.
void SpaceCard::startDrag()
{
    auto* payload = new QMimeData;
    payload->setText(QString::fromStdString(m_space.id.toString()));
    auto* drag = new QDrag(this);
    drag->setMimeData(payload);
    SpaceIcon preview(m_space, kDragIconPoints);
    drag->setPixmap(QPixmap::fromImage(preview.image(devicePixelRatioF())));
    drag->setHotSpot(QPoint(qRound(kDragIconPoints / 2), qRound(kDragIconPoints / 2)));
    m_dragging = true;
    // Returns only when the drag is over, with events still handled meanwhile. The flag is written
    // afterwards, so the card has to exist until then. The resulting action is not used here.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    m_dragging = false;
}

void SpaceCard::dragEnterEvent(QDragEnterEvent* event)
{
    // Plain text only: files dropped on the window are the window's to take.
    if (event->mimeData()->hasText() && !event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SpaceCard::dragMoveEvent(QDragMoveEvent* event)
{
    // Set here rather than on entry, as Qt sends a move right after an accepted enter.
    m_dragTarget = event->mimeData()->hasText() && !event->mimeData()->hasUrls();
    if (m_dragTarget)
        event->acceptProposedAction();
    else
        event->ignore();
}

void SpaceCard::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dragTarget = false;
    QWidget::dragLeaveEvent(event);
}

void SpaceCard::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the flag is cleared here as well. Without a
    // handler, or when it answers false, the drop is refused.
    m_dragTarget = false;
    if (m_dropHandler && m_dropHandler(m_space.id, event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace ovl

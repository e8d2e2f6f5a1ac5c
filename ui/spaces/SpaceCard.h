#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/spaces/SpaceCardLook.h"

#include <QPersistentModelIndex>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPainter;

namespace ovl {

class Keycaps;
class Pill;
class PlayStopButton;
class ProgressSpinner;
class RunningDot;
class SpaceIcon;
class SpaceListModel;

// The card of one Space in the grid: its coloured header with the Dock icon and
// badges, its name, its app's name and a status line, and a play/stop button. A thin
// view of the Space's row in the Space list: it redraws whenever the list announces a
// change of that row and keeps nothing but its hover and selection. Clicks, the
// context menu and drops are the grid's; the card only reports them.
class SpaceCard : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    // Room around the card for its shadow and its lift, inside the widget.
    static constexpr QMargins kShadowRoom{8, 8, 8, 16};
    static constexpr qreal kHeaderHeight = 112;
    static constexpr qreal kCornerRadius = 14;

    SpaceCard(SpaceListModel& spaces, const Uuid& spaceID, QWidget* parent = nullptr);

    const Space& space() const { return m_space; }
    const SpaceCardLook& look() const { return m_look; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    PlayStopButton& playStopButton() const { return *m_playStop; }

    // The height of a card, shadow room included.
    static int heightWithShadow();
    // The card's own rectangle inside the widget, as drawn now.
    QRectF cardRect() const;

    // Opens a stopped Space; asks a running one to quit. `drawnRunning` is the state
    // the button showed when clicked: a copy that has quit meanwhile is left alone.
    static void toggleRunning(SpaceListModel& spaces, const Uuid& spaceID, bool drawnRunning);

    // What a drop of plain text on the card does: given the card's Space and the text,
    // answers whether the drop is taken. None: every drop is refused.
    using DropHandler = std::function<bool(const Uuid& cardSpaceID, const QString& text)>;
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    // Whether a drag of this card is under way; the card must outlive it.
    bool isDragging() const { return m_dragging; }
    // Whether plain text is being dragged over the card now (it shows nothing of it).
    bool isDragTarget() const { return m_dragTarget; }

signals:
    void clicked(const ovl::Uuid& spaceID);
    void doubleClicked(const ovl::Uuid& spaceID);
    void contextMenuRequested(const ovl::Uuid& spaceID, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void applyLook();
    // The shadow, fill, tinted header, icon shadow and border.
    void paintChrome(QPainter& painter) const;
    void placeChildren();
    bool onCard(const QPointF& point) const;
    void startDrag();
    qreal hoverProgress() const;

    SpaceListModel& m_spaces;
    QPersistentModelIndex m_row;
    Space m_space;
    SpaceCardLook m_look;
    bool m_selected = false;
    bool m_hovering = false;
    QVariantAnimation m_hover;
    std::optional<QPoint> m_pressedAt;
    DropHandler m_dropHandler;
    bool m_dragging = false;
    bool m_dragTarget = false;

    SpaceIcon* m_icon;
    QWidget* m_badges;
    QHBoxLayout* m_badgeRow;
    Pill* m_lockedPill;
    QWidget* m_lockSymbol;
    Pill* m_mutedPill;
    Pill* m_updatePill;
    Keycaps* m_keycaps;
    RunningDot* m_dot;
    ProgressSpinner* m_spinner;
    PlayStopButton* m_playStop;
};

} // namespace ovl

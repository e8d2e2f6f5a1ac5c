#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ovl {

// The frameless window that hangs below the menu-bar item and holds the panel. Like a
// transient popover it stays open until the user clicks anywhere outside it (or
// presses Escape); `closed` follows every close, however it came about. Main thread
// only.
class PanelPopover : public QFrame {
    Q_OBJECT

public:
    explicit PanelPopover(QWidget* parent = nullptr);

    // The content, built once and kept for the whole run; the popover takes it over.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Shows the popover below `anchor` (the item's place on screen), or at the
    // pointer when the tray does not tell where its item is, and makes it key.
    void showBelow(const QRect& anchor);
    bool isShown() const { return isVisible(); }

    // Where a popover of `size` goes: centred below the anchor (a one-pixel anchor at
    // `cursor` when the anchor is empty), above it when there is no room below, and
    // moved inside `screen` either way.
    static QPoint placement(const QSize& size, const QRect& anchor, const QPoint& cursor,
                            const QRect& screen);

    // How long after opening a loss of the keyboard is not taken for the user leaving.
    static constexpr int kSettleMilliseconds = 600;

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Moves a popover of `size` to its place by the anchor of the last showing.
    void place(const QSize& size);

    QWidget* m_content = nullptr;
    QRect m_anchor;
    QPoint m_cursor;
    QElapsedTimer m_shownAt;
};

} // namespace ovl

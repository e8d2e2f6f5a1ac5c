#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ovl {

// The ring round a button that the keyboard reached. The application's buttons are
// drawn in many ways (cards, swatches, segments, pills), most without a focus
// mark of their own: one ring, drawn just outside the button in the accent colour,
// follows whichever button Tab or Shift+Tab moves to, and goes when the focus leaves
// it. Buttons that draw their own mark say so with the property kOwnRing. The ring
// lies in the nearest widget round the button with room for it, so a row without
// margins does not cut it off; it never leaves a scroll area's viewport or the window.
class FocusRing : public QWidget {
public:
    static constexpr const char* kOwnRing = "drawsOwnFocusRing";
    static constexpr int kGap = 3;

    // Watches `widget` when it is a button; others are left be.
    static void watch(QWidget* widget);
    static void unwatch(QWidget* widget);
    // The button the ring shows round now, if any.
    static QWidget* target();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing();
    static FocusRing& shared();
    static QWidget* holderFor(const QWidget* button);
    void showRound(QWidget* button);
    void place();
    void leave();
    void followAncestors(QWidget* holder);

    QPointer<QWidget> m_target;
    // The widgets between the button and the ring's parent: moving one moves the button.
    QList<QPointer<QWidget>> m_between;
};

} // namespace ovl

#pragma once

#include <QObject>

class QWidget;

namespace ovl {

// Keeps the wheel for scrolling. A combo box, spin box or slider changes its value
// by the wheel only while it has the keyboard focus; otherwise the wheel scrolls
// whatever holds it, so scrolling a page or the inspector past a setting never
// changes it. Nor does the wheel give such a control the focus.
class WheelGuard : public QObject {
public:
    // Guards `widget` when it is a control the wheel can change; others are left be.
    static void guard(QWidget* widget);
    static void release(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static WheelGuard& shared();
};

} // namespace ovl

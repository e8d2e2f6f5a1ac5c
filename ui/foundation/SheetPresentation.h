#pragma once

#include <QWidget>

class QDialog;

namespace ovl {

// The veil over a window's content while a sheet is open over it: it keeps the page
// from competing with the sheet and follows the window's size.
class SheetDimmer : public QWidget {
    Q_OBJECT

public:
    explicit SheetDimmer(QWidget& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows `dialog` as a sheet of `host`'s window, the one way every sheet is shown: a
// window-modal panel without title bar, painted opaque with a rounded border and a
// shadow of its own, centred over the window, which is dimmed while the sheet
// shows. Where see-through windows come out black (X without a compositing manager),
// the panel is square and shadowless instead. Without a host the panel floats in the
// middle of the screen, undimmed.
// Call once, before the dialog is first shown.
void presentAsSheet(QDialog& dialog, QWidget* host);

// The width around the panel that its shadow is drawn in.
inline constexpr int kSheetShadowMargin = 18;
// The radius of the panel's corners, which content along its edge follows.
inline constexpr qreal kSheetCornerRadius = 12;

// The dimming layer over `window` now; none while no sheet shows over it.
SheetDimmer* sheetDimmer(const QWidget& window);

} // namespace ovl

#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace ovl {

// The on/off switch every toggle of a page is drawn as: a capsule in the accent colour
// when on, grey when off, with a white knob that slides across. Its text is not drawn;
// it is what a screen reader says, the row beside it showing the title instead.
class Switch : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    static constexpr QSizeF kTrackSize{34, 20};

    explicit Switch(const QString& accessibleTitle = {}, QWidget* parent = nullptr);

    // The track's fill: the accent when on, a grey that suits the scheme when off.
    static QColor trackColor(bool on, ColorScheme scheme = currentColorScheme());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    QVariantAnimation m_knob;     // 0 at the off end, 1 at the on end
    bool m_keyboardFocus = false; // the ring shows only for focus reached by keyboard
};

} // namespace ovl

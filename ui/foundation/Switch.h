#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>

namespace ovl {

// An on/off switch at the small control size: a capsule in the accent colour with
// its knob at the trailing end when on, a grey capsule with the knob at the leading
// end when off. Space toggles it when it has the focus; a disabled switch keeps
// showing its value, faded.
class Switch : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

} // namespace ovl

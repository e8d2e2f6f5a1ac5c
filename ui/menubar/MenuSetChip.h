#pragma once

#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/menubar/MenuSetChipState.h"

#include <QAbstractButton>

namespace ovl {

// One Set in the menu-bar panel's chip strip: a capsule in the Set's colour with its
// emoji and name, filled and marked with a cross while the Set is focused on. The
// capsule is what takes clicks; what a click does is the strip's.
class MenuSetChip : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    struct Look {
        QColor foreground;
        QColor background;
    };

    explicit MenuSetChip(const MenuSetChipState& chip, QWidget* parent = nullptr);

    void setChip(const MenuSetChipState& chip);
    const MenuSetChipState& chip() const { return m_chip; }

    static Look look(bool focused, const QString& colorHex, ColorScheme scheme = currentColorScheme());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    MenuSetChipState m_chip;
};

} // namespace ovl

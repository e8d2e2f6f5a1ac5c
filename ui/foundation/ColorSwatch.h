#pragma once

#include "model/SpaceColor.h"
#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>

namespace ovl {

// One swatch of the colour picker: a dot in a preset colour, with a check mark and a
// ring around it when it is the chosen one. The picker decides what is chosen;
// clicking only reports the click.
class ColorSwatch : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    static constexpr qreal kPadding = 3;
    static constexpr qreal kRingWidth = 2;

    ColorSwatch(const SpaceColor& color, qreal size, QWidget* parent = nullptr);

    const SpaceColor& color() const { return m_color; }
    void setSelected(bool selected) { setChecked(selected); }
    bool isSelected() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The picker, not the click, changes what is selected.
    void nextCheckState() override {}

private:
    SpaceColor m_color;
    qreal m_size;
};

} // namespace ovl

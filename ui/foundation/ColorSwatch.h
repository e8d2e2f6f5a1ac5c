#pragma once

#include "model/SpaceColor.h"
#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QVariantAnimation>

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
    // A click's choice fades the check mark and ring in and out; a change made
    // elsewhere shows at once.
    void setSelected(bool selected, bool animated = false);
    bool isSelected() const { return isChecked(); }
    // How much of the check mark and ring shows now, from 0 to 1.
    qreal shownSelection() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The picker, not the click, changes what is selected.
    void nextCheckState() override {}

private:
    SpaceColor m_color;
    qreal m_size;
    QVariantAnimation m_selection;
};

} // namespace ovl

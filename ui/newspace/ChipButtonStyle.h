#pragma once

#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace ovl {

// The capsule of a name chip: the card fill and border, or, when `selected`, the
// accent's soft fill and ink with an accent border; faded while pressed.
struct ChipButtonStyle {
    bool selected = false;

    struct Look {
        QFont font;
        QColor text;
        QColor fill;
        QColor border;
        qreal opacity;
    };

    Look look(bool pressed, ColorScheme scheme = currentColorScheme()) const;
};

// A small capsule button drawn in ChipButtonStyle.
class ChipButton : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    explicit ChipButton(const QString& text, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_style.selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChipButtonStyle m_style;
};

} // namespace ovl

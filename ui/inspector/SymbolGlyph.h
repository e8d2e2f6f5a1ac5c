#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

namespace ovl {

// One symbol at a fixed point size, centred in a box of its own width, in a colour
// asked for at every paint so it follows light and dark.
class SymbolGlyph : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    using Color = std::function<QColor()>;

    SymbolGlyph(std::string symbol, qreal pointSize, Color color, qreal width = 0, QWidget* parent = nullptr);

    void setColor(Color color);
    const std::string& symbol() const { return m_symbol; }
    QColor color() const { return m_color(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    qreal m_pointSize;
    Color m_color;
    qreal m_width;
};

} // namespace ovl

#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

namespace ovl {

// A symbol beside a card's text, in a colour asked for at every paint so it follows
// a switch between light and dark; centred in a frame of the width given.
class SectionSymbol : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    using Color = std::function<QColor()>;

    SectionSymbol(qreal pointSize, int frameWidth, QWidget* parent = nullptr);

    void setSymbol(std::string name, Color color);
    const std::string& symbol() const { return m_name; }
    QColor color() const { return m_color ? m_color() : QColor(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_pointSize;
    int m_frameWidth;
    std::string m_name;
    Color m_color;
};

} // namespace ovl

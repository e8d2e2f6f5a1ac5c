#pragma once

#include <cstdlib>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace ovl::test {

// The widget drawn on a transparent image, without a window background; at its
// preferred size unless it was given one.
inline QImage rendered(QWidget& widget)
{
    widget.ensurePolished();
    if (!widget.testAttribute(Qt::WA_Resized))
        widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether two colours differ by at most `tolerance` in each component.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The standard palette with another window colour, which decides light or dark.
inline QPalette paletteWithWindow(const QColor& window)
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace ovl::test

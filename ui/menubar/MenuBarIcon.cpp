/*
 * Computes the picture's width from the height, the title and the optional plate, then paints
 * plate, mark and title into a transparent pixmap. Sizes are shares of the height, so the picture
 * scales as one. An alpha below 1 adds a second pass that copies the finished picture at that
 * opacity.
 */
#include "ui/menubar/MenuBarIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ovl {

namespace {

// Ombrivel's mark: two copies of one window, the back one outlined, the front one
// filled with a notch of its title bar left open, in a square of side `side`.
void drawMark(QPainter& painter, const QRectF& square, const QColor& ink)
{
    const qreal side = square.width();
    const qreal radius = side * 0.16;
    const qreal pane = side * 0.64;
    // In shares of the side, the back pane spans 0.06 to 0.70 and the front one 0.30 to 0.94, so
    // they overlap in the middle.
    const QRectF back(square.left() + side * 0.06, square.top() + side * 0.06, pane, pane);
    const QRectF front(square.right() - side * 0.06 - pane, square.bottom() - side * 0.06 - pane, pane, pane);

    QPen outline(ink, std::max<qreal>(1.0, side * 0.09));
    outline.setJoinStyle(Qt::RoundJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // A pen draws half its width to each side of the path; moving the path inwards by that half
    // keeps the outline within the pane.
    painter.drawRoundedRect(back.adjusted(outline.widthF() / 2, outline.widthF() / 2, -outline.widthF() / 2,
                                          -outline.widthF() / 2),
                            radius, radius);

    QPainterPath filled;
    filled.addRoundedRect(front, radius, radius);
    QPainterPath titleBar;
    titleBar.addRect(QRectF(front.left() + pane * 0.2, front.top() + pane * 0.18, pane * 0.6, pane * 0.12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(filled.subtracted(titleBar));
}

QFont countFont(int height)
{
    QFont font = QGuiApplication::font();
    // A height of 22 gives 13.64, rounded to 14 pixels; small icons stop at 8.
    font.setPixelSize(std::max(8, static_cast<int>(std::lround(height * 0.62))));
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QPixmap drawMenuBarIcon(const StatusButton& button, const QColor& ink, int height, qreal devicePixelRatio,
                        const QColor& plate)
{
    const QFont font = countFont(height);
    const QFontMetricsF metrics(font);
    const qreal inset = plate.isValid() ? height * 0.16 : 0.0;
    const qreal markSide = height * 0.82 - inset;
    const qreal textWidth = button.title.isEmpty() ? 0.0 : metrics.horizontalAdvance(button.title);
    // At height 22 without a plate the mark takes 18.04, so a title 8 wide gives 27.04, rounded up
    // to 28. Without a title the picture is a square of 22.
    const int width =
        static_cast<int>(std::ceil(std::max<qreal>(height, markSide + textWidth + 1 + 2 * inset)));

    // Allocated in physical pixels, 44 high for a height of 22 at ratio 2; once the ratio is set,
    // the painting below works in device-independent units.
    QPixmap pixmap(QSize(width, height) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (plate.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(0, 0, width, height), height * 0.24, height * 0.24);
    }
    const qreal markLeft = button.title.isEmpty() ? (width - markSide) / 2 : inset;
    drawMark(painter, QRectF(markLeft, (height - markSide) / 2, markSide, markSide), ink);
    if (!button.title.isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(inset + markSide, 0, width - markSide - 2 * inset, height),
                         Qt::AlignLeft | Qt::AlignVCenter, button.title);
    }
    painter.end();
    if (button.alpha >= 1.0)
        return pixmap;
    // Dimmed as a whole, so that where parts overlap they are no darker.
    QPixmap dimmed(pixmap.size());
    dimmed.setDevicePixelRatio(devicePixelRatio);
    dimmed.fill(Qt::transparent);
    QPainter fader(&dimmed);
    fader.setOpacity(button.alpha);
    fader.drawPixmap(0, 0, pixmap);
    return dimmed;
}

} // namespace ovl

#pragma once

#include <QRect>
#include <QStyle>

class QPainter;
class QStyleOptionSlider;

// The application's scroll bars: a thin rounded handle with no arrow buttons over a
// track that shows only while the bar is pointed at, both mixed from the bar's own
// text and background colours so they fit a light and a dark palette alike.
namespace ovl::ScrollBarLook {

// How thick a bar is across, and the shortest its handle gets.
constexpr int kThickness = 12;
constexpr int kMinimumHandle = 32;

// Where a part of `bar` lies: the groove is the whole bar, the line buttons are
// empty, the pages are the groove on either side of the handle.
QRect partRect(const QStyleOptionSlider& bar, QStyle::SubControl part);

void paint(QPainter& painter, const QStyleOptionSlider& bar);

} // namespace ovl::ScrollBarLook

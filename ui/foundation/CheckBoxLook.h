#pragma once

class QPainter;
class QStyleOption;

// The application's check box: a rounded box with a clear frame while off, and a box
// filled with the accent holding a white tick (or a dash, when partly on) while on,
// in light and in dark alike.
namespace ovl::CheckBoxLook {

void paint(QPainter& painter, const QStyleOption& box);

} // namespace ovl::CheckBoxLook

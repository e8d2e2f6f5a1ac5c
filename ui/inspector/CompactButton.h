#pragma once

#include <QString>

class QPushButton;
class QStyle;

namespace ovl {

// A push button at the small control size with the little side room a narrow
// inspector column leaves: the desktop's usual padding would push a row of three or
// four of them out of the card.
QPushButton* compactButton(const QString& title);
// The style that gives such a button its size.
QStyle* compactButtonStyle();

} // namespace ovl

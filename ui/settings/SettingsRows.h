#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

class QLabel;
class QWidget;

namespace ovl {

class CardRow;

// Pieces the settings pages share.
namespace settings_rows {

// A label that shows its text as it stands, never as markup: texts from the network
// and from users pass through these.
QLabel* plainLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
                   bool wraps = false);

// A symbol followed by its text, both in one colour; the text label is named "text".
QWidget* symbolLabel(std::string_view symbol, const QString& text, qreal points, QFont::Weight weight,
                     const QColor& color);

// A small endless progress indicator.
QWidget* busyIndicator();

// A row of a title, its detail in the secondary colour, and a switch named after the
// title that calls `set` when the user flips it.
CardRow* switchRow(const QString& title, const std::optional<QString>& detail, bool on,
                   std::function<void(bool)> set, bool divider);

} // namespace settings_rows

} // namespace ovl

#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace ovl::page_parts {

// Text that is shown as it stands, never read as markup: names of apps, Spaces,
// schemes and tools come from outside.
QLabel* plainText(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color,
                  bool wraps = false, QWidget* parent = nullptr);

} // namespace ovl::page_parts

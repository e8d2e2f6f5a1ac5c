/*
 * Makes a label with a fixed text format, font and colour, and wraps it on request.
 */
#include "ui/pages/PageParts.h"

#include "ui/foundation/Drawing.h"

#include <QLabel>
#include <QPalette>

namespace ovl::page_parts {

QLabel* plainText(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color, bool wraps,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(pointSize, weight));
    // The label's palette is copied and only the text role changed, so its other colours stay as
    // they were.
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    if (wraps) {
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    return label;
}

} // namespace ovl::page_parts

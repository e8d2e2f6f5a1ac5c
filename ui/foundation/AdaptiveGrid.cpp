/*
 * Lays child widgets out in equally wide columns, as many as the width allows, row by row in the
 * order they were added. Size queries and placement share the same column and row calculations, so
 * the height reported for a width is the height the views take up.
 */
#include "ui/foundation/AdaptiveGrid.h"

#include <algorithm>

namespace ovl {

AdaptiveGrid::AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent)
    : QWidget(parent), m_minimumColumnWidth(minimumColumnWidth), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveGrid::addView(QWidget* view)
{
    view->setParent(this);
    m_views << view;
    view->show();
    updateGeometry();
    placeViews();
}

int AdaptiveGrid::columns(int width) const
{
    // The extra spacing stands for the gap the last column lacks. With minimum 100 and spacing 10,
    // width 320 gives 330 / 110 = 3 columns and 319 gives 2. At least 1 keeps the divisions by
    // this count valid.
    return std::max(1, (width + m_spacing) / (m_minimumColumnWidth + m_spacing));
}

int AdaptiveGrid::columnWidth(int width) const
{
    const int count = columns(width);
    // Whole pixels only: 325 wide gives (325 - 20) / 3 = 101, leaving 2 unused. Below the minimum
    // the cell keeps its width and overhangs.
    return std::max(m_minimumColumnWidth, (width - (count - 1) * m_spacing) / count);
}

QList<int> AdaptiveGrid::rowHeights(int width) const
{
    const int perRow = columns(width);
    const int cell = columnWidth(width);
    QList<int> heights;
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        const QWidget* view = m_views[i];
        const int height = view->hasHeightForWidth() ? view->heightForWidth(cell) : view->sizeHint().height();
        // The first view of a row opens its entry, so back() below has one to raise.
        if (i % perRow == 0)
            heights << height;
        else
            heights.back() = std::max(heights.back(), height);
    }
    return heights;
}

int AdaptiveGrid::heightForWidth(int width) const
{
    const QList<int> heights = rowHeights(width);
    if (heights.isEmpty())
        return 0;
    int total = static_cast<int>(heights.size() - 1) * m_spacing;
    for (const int height : heights)
        total += height;
    return total;
}

QSize AdaptiveGrid::sizeHint() const
{
    const int width = 4 * m_minimumColumnWidth + 3 * m_spacing;
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGrid::minimumSizeHint() const
{
    return QSize(m_minimumColumnWidth, 0);
}

void AdaptiveGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeViews();
}

void AdaptiveGrid::placeViews()
{
    const int perRow = columns(width());
    const int cell = columnWidth(width());
    const QList<int> heights = rowHeights(width());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int y = 0;
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        const int row = static_cast<int>(i / perRow);
        if (i > 0 && i % perRow == 0)
            y += heights[row - 1] + m_spacing;
        const int x = static_cast<int>(i % perRow) * (cell + m_spacing);
        m_views[i]->setGeometry(rightToLeft ? width() - x - cell : x, y, cell, heights[row]);
    }
}

} // namespace ovl

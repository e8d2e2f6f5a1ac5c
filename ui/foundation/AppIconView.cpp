#include "ui/foundation/AppIconView.h"

#include "builder/AppIcon.h"

namespace ovl {

AppIconView::AppIconView(const QString& path, qreal size, QWidget* parent)
    : SquareImageView(size, parent), m_path(path)
{
}

void AppIconView::setPath(const QString& path)
{
    m_path = path;
    imageChanged();
}

QImage AppIconView::image(qreal) const
{
    // The icon cache keeps one rendering per path, large enough for every list.
    return appIcon(m_path.toStdString());
}

} // namespace ovl

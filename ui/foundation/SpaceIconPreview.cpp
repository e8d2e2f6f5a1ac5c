/*
 * Draws an icon from a path and a style that are set separately; either setter drops the kept
 * image, so the next paint composes from both current values.
 */
#include "ui/foundation/SpaceIconPreview.h"

#include "builder/IconComposer.h"

namespace ovl {

SpaceIconPreview::SpaceIconPreview(qreal size, QWidget* parent) : SquareImageView(size, parent) {}

void SpaceIconPreview::setSourcePath(const QString& path)
{
    m_sourcePath = path;
    imageChanged();
}

void SpaceIconPreview::setIconStyle(const IconStyle& style)
{
    m_style = style;
    imageChanged();
}

QImage SpaceIconPreview::image(qreal) const
{
    return IconComposer::preview(m_sourcePath.toStdString(), m_style, pointSize());
}

} // namespace ovl

/*
 * Draws a Space's icon from its source path, its style and the widget's point size; setSpace()
 * swaps the Space and drops the image the base class kept.
 */
#include "ui/foundation/SpaceIcon.h"

#include "builder/IconComposer.h"

namespace ovl {

SpaceIcon::SpaceIcon(qreal size, QWidget* parent) : SquareImageView(size, parent) {}

SpaceIcon::SpaceIcon(const Space& space, qreal size, QWidget* parent)
    : SquareImageView(size, parent), m_space(space)
{
}

void SpaceIcon::setSpace(const Space& space)
{
    m_space = space;
    imageChanged();
}

QImage SpaceIcon::image(qreal) const
{
    return IconComposer::preview(m_space.source.path, IconComposer::style(m_space), pointSize());
}

} // namespace ovl

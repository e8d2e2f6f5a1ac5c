#pragma once

#include "model/Space.h"
#include "ui/foundation/SquareImageView.h"

namespace ovl {

// A Space's Dock icon as its copy shows it: the original app's icon in the Space's
// colour, badge and ring. A changed Space shows its new icon at the next paint.
class SpaceIcon : public SquareImageView {
    Q_OBJECT

public:
    explicit SpaceIcon(qreal size = 32, QWidget* parent = nullptr);
    SpaceIcon(const Space& space, qreal size, QWidget* parent = nullptr);

    void setSpace(const Space& space);
    const Space& space() const { return m_space; }

    QImage image(qreal devicePixelRatio) const override;

private:
    Space m_space;
};

} // namespace ovl

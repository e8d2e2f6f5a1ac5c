#pragma once

#include "ui/foundation/SquareImageView.h"

#include <QIcon>

namespace ovl {

// Ombrivel's logo, the "Logo" image of the program's resources, `size` points square.
class Logo : public SquareImageView {
    Q_OBJECT

public:
    explicit Logo(qreal size = 64, QWidget* parent = nullptr);

    QImage image(qreal devicePixelRatio) const override;

    // The logo drawn at `pixels` square.
    static QImage render(int pixels);
    // The logo as the windows' icon: drawn at each size the window system asks for,
    // when it asks.
    static QIcon icon();
};

} // namespace ovl

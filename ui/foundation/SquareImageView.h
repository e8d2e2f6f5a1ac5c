#pragma once

#include "ui/foundation/SchemeAware.h"
#include <QImage>
#include <QWidget>

namespace ovl {

// The base of the views that show one square image: drawn resizable into a square of
// `size` points with smooth interpolation. Hidden from accessibility: such images
// sit beside a text that names what they show.
class SquareImageView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    explicit SquareImageView(qreal size, QWidget* parent = nullptr);

    void setSize(qreal size);
    qreal pointSize() const { return m_size; }

    // The image drawn now, for a device of `devicePixelRatio`.
    virtual QImage image(qreal devicePixelRatio) const = 0;

protected:
    // Subclasses call this when what image() returns changes; the image is kept
    // between paints otherwise, since making it can mean drawing a vector icon.
    void imageChanged();
    void paintEvent(QPaintEvent* event) override;

private:
    // Icons from the theme can differ between the light and the dark scheme.
    void applyColors() override { imageChanged(); }

    qreal m_size;
    QImage m_shown;
    qreal m_shownRatio = 0;
};

} // namespace ovl

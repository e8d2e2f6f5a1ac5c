#pragma once

#include <QImage>
#include <QWidget>

namespace ovl {

// The base of the views that show one square image: drawn resizable into a square of
// `size` points with smooth interpolation. Hidden from accessibility: such images
// sit beside a text that names what they show.
class SquareImageView : public QWidget {
    Q_OBJECT

public:
    explicit SquareImageView(qreal size, QWidget* parent = nullptr);

    void setSize(qreal size);
    qreal pointSize() const { return m_size; }

    // The image drawn now, for a device of `devicePixelRatio`.
    virtual QImage image(qreal devicePixelRatio) const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

} // namespace ovl

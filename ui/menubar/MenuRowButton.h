#pragma once

#include <QAbstractButton>

class QLayout;

namespace ovl {

// A full-width row of the menu-bar panel that clicks as one button: it hosts the
// row's content and, while pressed, lays a faint wash of the text colour over its
// whole rectangle (no padding, no rounding). The content takes no clicks of its own.
class MenuRowButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit MenuRowButton(QWidget* parent = nullptr);

    // The row inside the button, filling it; replaces an earlier content.
    void setContent(QWidget* content);
    void setContentLayout(QLayout* layout);
    // Off for a plain button, whose look does not change while pressed.
    void setPressedBackground(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The wash drawn while pressed; transparent otherwise.
    static QColor pressedFill(bool pressed, const QColor& primary);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
    bool m_pressedBackground = true;
};

} // namespace ovl

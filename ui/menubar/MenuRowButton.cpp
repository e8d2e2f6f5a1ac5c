/*
 * Makes a button out of whatever widget it is given: the layout set up in the constructor
 * stretches the content over the whole rectangle and supplies both size hints. The content lets
 * mouse events through, so a press reaches the button, and paintEvent turns its down state into a
 * wash beneath the content. A bare layout is wrapped in a plain widget and then goes the same way.
 */
#include "ui/menubar/MenuRowButton.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ovl {

MenuRowButton::MenuRowButton(QWidget* parent) : QAbstractButton(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MenuRowButton::setContent(QWidget* content)
{
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop, so a handler inside the old content may replace it.
        m_content->deleteLater();
    }
    m_content = content;
    if (!content)
        return;
    // Clicks anywhere on the row belong to the button, not to a label inside it.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(content);
    updateGeometry();
}

void MenuRowButton::setContentLayout(QLayout* contentLayout)
{
    auto* content = new QWidget(this);
    content->setLayout(contentLayout);
    setContent(content);
}

void MenuRowButton::setPressedBackground(bool shown)
{
    m_pressedBackground = shown;
    update();
}

QSize MenuRowButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize MenuRowButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

QColor MenuRowButton::pressedFill(bool pressed, const QColor& primary)
{
    if (!pressed)
        return Qt::transparent;
    return Drawing::withOpacity(primary, 0.08);
}

void MenuRowButton::paintEvent(QPaintEvent*)
{
    if (!m_pressedBackground || !isDown())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), pressedFill(true, Palette::text()));
}

} // namespace ovl

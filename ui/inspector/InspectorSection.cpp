/*
 * Stacks a caption above a padded card around the given content, as one widget that takes the
 * width it gets.
 */
#include "ui/inspector/InspectorSection.h"

#include "ui/foundation/Card.h"
#include "ui/foundation/SectionLabel.h"

#include <QVBoxLayout>

namespace ovl {

InspectorSection::InspectorSection(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_caption(new SectionLabel(title)), m_card(new Card(kPadding)), m_content(content)
{
    // Caption and card are made without a parent; adding them to this layout makes the section
    // their owner.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCaptionSpacing);
    column->addWidget(m_caption, 0, Qt::AlignLeft);
    m_card->addContent(m_content);
    column->addWidget(m_card);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString InspectorSection::title() const
{
    return m_caption->text();
}

} // namespace ovl

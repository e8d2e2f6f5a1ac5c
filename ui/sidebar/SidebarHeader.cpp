/*
 * Builds a section title with an optional "+" button beside it and colours both from the palette.
 * The constructor makes the widgets once and sets what stays the same; applyColors sets only what
 * depends on the colour scheme.
 */
#include "ui/sidebar/SidebarHeader.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/sidebar/SidebarLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ovl {

SidebarHeader::SidebarHeader(const QString& title, std::function<void()> add, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_title(title), m_label(new QLabel(title.toUpper()))
{
    QFont font = Drawing::systemFont(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_label->setFont(font);
    m_label->setTextFormat(Qt::PlainText);
    // The label draws the title in upper case, so the accessible name keeps it as given: "Sets" is
    // shown as "SETS" but read out as "Sets".
    m_label->setAccessibleName(title);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 3);
    layout->addWidget(m_label);
    layout->addStretch(1);
    // An empty function makes no button and leaves m_add null, which applyColors has to check for.
    if (add) {
        m_add = new QToolButton;
        m_add->setAutoRaise(true);
        m_add->setFocusPolicy(Qt::NoFocus);
        m_add->setCursor(Qt::ArrowCursor);
        m_add->setToolTip(headerAddHelp(title));
        m_add->setAccessibleName(headerAddLabel(title));
        m_add->setIconSize({11, 11});
        m_add->setStyleSheet(
            QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        connect(m_add, &QToolButton::clicked, this, std::move(add));
        layout->addWidget(m_add);
    }
    // Comes last, because it colours the label and the button made above.
    applyColors();
}

void SidebarHeader::applyColors()
{
    QPalette colors = m_label->palette();
    colors.setColor(QPalette::WindowText, Palette::secondaryText());
    m_label->setPalette(colors);
    if (m_add)
        m_add->setIcon(symbolIcon("plus", Palette::secondaryText()));
}

} // namespace ovl

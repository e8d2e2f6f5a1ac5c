/*
 * Shows a symbol, two lines of text and a button in one card row, the stretch between them pushing
 * the button to the far end.
 */
#include "ui/foundation/NoSpacesRow.h"

#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Symbol.h"

#include <QLabel>
#include <QPushButton>

namespace ovl {

namespace {

constexpr qreal kSymbolPoints = 16;

} // namespace

NoSpacesRow::NoSpacesRow(const QString& text, std::function<void()> newSpace, QWidget* parent)
    : SchemeColored<CardRow>(false, parent), m_symbol(new QLabel(this)),
      m_text(new RowText(QStringLiteral("No Spaces yet"), text, this)),
      m_button(new QPushButton(QStringLiteral("New Space\u2026"), this))
{
    // The detail keeps RowText's own colour, the secondary text of the palette.
    AccentButtonStyle::apply(m_button, true, false);
    connect(m_button, &QPushButton::clicked, this, [newSpace = std::move(newSpace)] {
        // Calling an empty std::function throws, so a row made without a callback has a button
        // that does nothing.
        if (newSpace)
            newSpace();
    });
    // The symbol label has no picture until this call.
    applyColors();
    addContent(m_symbol);
    addContent(m_text);
    addStretch();
    addContent(m_button);
}

void NoSpacesRow::applyColors()
{
    // The colour is drawn into the pixmap, so a new scheme needs a new pixmap.
    m_symbol->setPixmap(symbolPixmap("square.on.square.dashed", kSymbolPoints, Palette::secondaryText(),
                                     devicePixelRatioF()));
}

} // namespace ovl

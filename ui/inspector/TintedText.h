#pragma once

#include "ui/foundation/SchemeAware.h"
#include <QColor>
#include <QFont>
#include <QLabel>

#include <functional>

namespace ovl {

// A card's plain text in a colour of the palette, taken again whenever the colours of
// the scheme may have changed. Shown as it stands, never as markup: names of apps and
// Spaces come from outside.
class TintedText : public SchemeColored<QLabel> {
    Q_OBJECT

public:
    using Color = std::function<QColor()>;

    // Without a colour, the text keeps the inherited one.
    TintedText(const QString& text, qreal points, Color color = {}, QFont::Weight weight = QFont::Normal,
               QWidget* parent = nullptr);

private:
    void applyColors() override;

    Color m_color;
};

} // namespace ovl

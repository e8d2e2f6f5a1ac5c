#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QFont>
#include <QLabel>

namespace ovl {

// Plain text in the palette's text colour, or its secondary one, coloured anew at
// every change of scheme.
class PaletteLabel : public SchemeColored<QLabel> {
public:
    PaletteLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent = nullptr);

protected:
    void applyColors() override;

private:
    bool m_secondary;
};

} // namespace ovl

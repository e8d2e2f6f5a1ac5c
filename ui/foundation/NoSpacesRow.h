#pragma once

#include "ui/foundation/CardRow.h"
#include "ui/foundation/SchemeAware.h"

#include <functional>

class QLabel;
class QPushButton;

namespace ovl {

class RowText;

// The row a page shows in place of its list of Spaces while there are none: "No
// Spaces yet", the page's own line under it, and a button that starts a new Space.
class NoSpacesRow : public SchemeColored<CardRow> {
    Q_OBJECT

public:
    // `newSpace` opens the New Space sheet with no app chosen (the window manager's
    // newSpace with nothing given).
    NoSpacesRow(const QString& text, std::function<void()> newSpace, QWidget* parent = nullptr);

    QPushButton* newSpaceButton() const { return m_button; }
    RowText* rowText() const { return m_text; }

private:
    void applyColors() override;

    QLabel* m_symbol;
    RowText* m_text;
    QPushButton* m_button;
};

} // namespace ovl

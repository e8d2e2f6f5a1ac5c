#pragma once

#include "ui/foundation/SchemeAware.h"
#include <QWidget>

class QVBoxLayout;

namespace ovl {

// A settings page that keeps nothing of its own: it builds its whole column from what
// it shows, and builds it again, once per turn of the event loop, whenever one of
// those things or the colour scheme changes.
class RebuiltPage : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    explicit RebuiltPage(QWidget* parent = nullptr);

protected:
    // Fills the empty column; subclasses call redraw() once their members are set.
    virtual void build(QVBoxLayout& column) = 0;
    // Builds the column again now.
    void redraw();
    // Builds it again at the next turn of the event loop.
    void requestRedraw();

private:
    void applyColors() override { requestRedraw(); }

    QVBoxLayout* m_column;
    bool m_pending = false;
};

} // namespace ovl

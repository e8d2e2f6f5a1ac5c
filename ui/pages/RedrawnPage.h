#pragma once

#include "ui/foundation/SchemeAware.h"
#include <QWidget>

class QVBoxLayout;

namespace ovl {

class RefreshScheduler;

// A page that keeps nothing of its own: its whole body is made anew from the state,
// once per turn of the event loop however many changes came in it, and when the
// light or dark appearance changes.
class RedrawnPage : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    explicit RedrawnPage(QWidget* parent = nullptr);

    // The body drawn last; the one before is hidden until it is deleted.
    QWidget* body() const { return m_body; }

protected:
    // Asks for a redraw at the next turn of the event loop.
    void redraw();
    // Draws the first body at once; call at the end of the subclass's constructor.
    void drawNow();
    virtual QWidget* makeBody() = 0;

private:
    void applyColors() override { redraw(); }

    RefreshScheduler* m_refresh;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
};

} // namespace ovl

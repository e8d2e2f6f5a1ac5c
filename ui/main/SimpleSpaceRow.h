#pragma once

#include "model/Space.h"

#include <QWidget>

class QLabel;

namespace ovl {

class PlayStopButton;
class RunningDot;
class SpaceIcon;

// One Space in the plain list: its icon, its display label, whether it runs, and the
// button that opens or quits it. What a click does is the list's (toggled()).
class SimpleSpaceRow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kIconSize = 30;
    static constexpr qreal kButtonSize = 30;

    explicit SimpleSpaceRow(QWidget* parent = nullptr);

    // Shows the Space as it stands, running or not and busy or not.
    void setSpace(const Space& space, bool running, bool busy);

    const Space& space() const { return m_space; }
    QString label() const;
    RunningDot& dot() const { return *m_dot; }
    PlayStopButton& button() const { return *m_button; }

signals:
    // The button was clicked while the row showed the Space running (or stopped).
    void toggled(const ovl::Uuid& spaceID, bool wasRunning);

private:
    Space m_space;
    SpaceIcon* m_icon;
    QLabel* m_label;
    RunningDot* m_dot;
    PlayStopButton* m_button;
};

} // namespace ovl

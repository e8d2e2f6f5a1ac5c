#pragma once

#include "ui/pages/RedrawnPage.h"

#include <functional>

namespace ovl {

class AppState;

// Whether each Space's copy may alert now: mutes and unmutes one Space or all of them
// for one of three durations, opens a copy's notification settings and explains how
// banners are labelled. Drawn anew from the state after every change.
class NotificationsPage : public RedrawnPage {
    Q_OBJECT

public:
    NotificationsPage(AppState& state, std::function<void()> newSpace, QWidget* parent = nullptr);

protected:
    QWidget* makeBody() override;

private:
    AppState& m_state;
    std::function<void()> m_newSpace;
};

} // namespace ovl

#pragma once

#include "ui/settings/WelcomeView.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace ovl {

class AppState;
class MainUIState;

// Presents the welcome sheet over the main window while the navigation state asks
// for it. However the sheet closes, the request is cleared and the welcome counts as
// seen, so a later start does not show it again.
class WelcomePresenter : public QObject {
    Q_OBJECT

public:
    // `newSpace` is what the sheet's primary button asks for.
    WelcomePresenter(AppState& state, MainUIState& ui, QWidget* host, std::function<void()> newSpace,
                     QObject* parent = nullptr);
    ~WelcomePresenter() override;

    // The sheet shown now, if any.
    WelcomeView* sheet() const { return m_sheet; }

private:
    void present();
    void closed();

    AppState& m_state;
    MainUIState& m_ui;
    QWidget* m_host;
    std::function<void()> m_newSpace;
    QPointer<WelcomeView> m_sheet;
};

} // namespace ovl

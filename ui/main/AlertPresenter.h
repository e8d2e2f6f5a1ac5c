#pragma once

#include "state/AppState.h"
#include "ui/navigation/MainUIState.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace ovl {

// Presents the application's alert over the main window: a window-modal message box
// while AppState::alert holds a message. Closing it, by any button or by the window
// system, sets the alert to none; an alert that replaced it meanwhile is left alone.
class AlertPresenter : public QObject {
    Q_OBJECT

public:
    AlertPresenter(AppState& state, QWidget& host, std::function<void(SupportDraft)> showSupport,
                   QObject* parent = nullptr);
    ~AlertPresenter() override;

    // The buttons in their order: the two for the details only when there are some.
    static QStringList buttonTitles(const AppState::AlertMessage& alert);
    // What "Report Problem…" hands to the support form.
    static SupportDraft reportDraft(const AppState::AlertMessage& alert);

    // The box shown now, if any.
    QMessageBox* box() const { return m_box; }

private:
    void follow();
    void present(const AppState::AlertMessage& alert);
    // Closes the box without touching the alert.
    void dismiss();
    void closed(const Uuid& shownID);

    AppState& m_state;
    QWidget& m_host;
    std::function<void(SupportDraft)> m_showSupport;
    QPointer<QMessageBox> m_box;
    std::optional<Uuid> m_shownID;
};

} // namespace ovl

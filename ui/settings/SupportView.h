#pragma once

#include "services/SupportRequest.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/settings/SupportForm.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace ovl {

class AppState;
class CardRow;
class IconTile;
class ProgressSpinner;
class SupportContext;
class Switch;

// The content of the support window: a form that writes to Ombrivel's support service,
// and, once a message was taken, the reference it was given. One lives for the whole
// run, so what the user typed survives closing the window; every draft handed over
// through the context refills it.
class SupportView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    SupportView(AppState& state, SupportContext& context, QWidget* parent = nullptr);

    const support_form::State& form() const { return m_form; }

    // Whether the sent face shows instead of the form.
    bool showsSent() const;

    void applyDraft();
    void send();
    void emailUsInstead();
    void copyReference();
    void close();
    void checkForUpdates();
    void toggleLogShown();

private:
    QWidget* makeForm();
    QWidget* makeSent();
    QWidget* makeHeader();
    QWidget* makeFieldsCard();
    QWidget* makeDetailsCard();
    QWidget* makeErrorBlock();
    QWidget* makeFooter();
    void rebuildSpaceChoices();
    // Shows the form's state in the widgets.
    void sync();
    void applyColors() override;

    AppState& m_state;
    SupportContext& m_context;
    support_form::State m_form;
    SupportRequest::Diagnostics m_diagnostics;
    bool m_syncing = false;
    TintedLabels m_labels;

    QStackedWidget* m_faces = nullptr;
    IconTile* m_headerTile = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_headerText = nullptr;
    QComboBox* m_topic = nullptr;
    QComboBox* m_about = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_message = nullptr;
    CardRow* m_detailsRow = nullptr;
    QLabel* m_detailsText = nullptr;
    Switch* m_detailsSwitch = nullptr;
    CardRow* m_spaceRow = nullptr;
    QLabel* m_spaceText = nullptr;
    CardRow* m_logRow = nullptr;
    QPushButton* m_logToggle = nullptr;
    QPlainTextEdit* m_logText = nullptr;
    Switch* m_logSwitch = nullptr;
    QWidget* m_errorBlock = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_checkUpdates = nullptr;
    QPushButton* m_send = nullptr;
    ProgressSpinner* m_sendSpinner = nullptr;
    QLabel* m_sentText = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace ovl

#pragma once

#include "ui/main/MainViewContext.h"

#include <QObject>
#include <QPointer>

class QDialog;

namespace ovl {

class AppState;

// Presents the Set editor and the welcome sheet over the main window while the
// navigation state asks for them: a fresh sheet for every Set request (replacing one
// still open), and the welcome sheet while it is to be shown. Closing a sheet clears
// only the request it was made for; closing the welcome sheet, by any means, also
// marks it as seen.
class RequestSheets : public QObject {
    Q_OBJECT

public:
    RequestSheets(const MainViewContext& context, QWidget* host, QObject* parent = nullptr);
    ~RequestSheets() override;

    QDialog* setEditor() const { return m_setEditor; }
    QDialog* welcome() const { return m_welcome; }

private:
    void presentSetEditor();
    void presentWelcome();

    AppState& m_state;
    MainUIState& m_ui;
    std::function<QDialog*(const SetEditRequest&, QWidget*)> m_makeSetEditor;
    std::function<QDialog*(QWidget*)> m_makeWelcome;
    QWidget* m_host;
    QPointer<QDialog> m_setEditor;
    std::optional<Uuid> m_setEditorRequest;
    QPointer<QDialog> m_welcome;
};

} // namespace ovl

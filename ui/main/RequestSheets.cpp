/*
 * Keeps two window-modal dialogs in step with the navigation state. A change signal, and the
 * constructor once for requests already pending, runs a present method that opens, replaces or
 * withdraws the sheet. Closing goes the other way: the finished handler forgets the dialog, then
 * clears the request, which may signal back into the same present method. The dialogs are held in
 * QPointers, so one destroyed elsewhere reads as null.
 */
#include "ui/main/RequestSheets.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"

#include <QDialog>

namespace ovl {

namespace {

// Closes a sheet without its closing counting as the user's.
void withdraw(QPointer<QDialog>& sheet, QObject* owner)
{
    if (!sheet)
        return;
    QDialog* old = sheet;
    sheet.clear();
    // reject() emits finished, so the owner's handler is cut off first; otherwise it would run and
    // write back to the navigation state.
    old->disconnect(owner);
    old->reject();
    old->deleteLater();
}

} // namespace

RequestSheets::RequestSheets(const MainViewContext& context, QWidget* host, QObject* parent)
    : QObject(parent), m_state(context.state), m_ui(context.ui), m_makeSetEditor(context.makeSetEditor),
      m_makeWelcome(context.makeWelcome), m_host(host)
{
    connect(&m_ui, &MainUIState::editSetChanged, this, &RequestSheets::presentSetEditor);
    connect(&m_ui, &MainUIState::showsWelcomeChanged, this, &RequestSheets::presentWelcome);
    presentSetEditor();
    presentWelcome();
}

RequestSheets::~RequestSheets()
{
    // A sheet already destroyed along with its window reads as null here, and deleting null does
    // nothing.
    delete m_setEditor;
    delete m_welcome;
}

void RequestSheets::presentSetEditor()
{
    const auto& request = m_ui.editSet();
    // The same request signalled again keeps the open sheet and whatever was entered in it;
    // another id, or no request, goes on to withdraw it.
    if (m_setEditor && request && m_setEditorRequest == request->id)
        return;
    withdraw(m_setEditor, this);
    m_setEditorRequest.reset();
    if (!request || !m_makeSetEditor)
        return;
    QDialog* sheet = m_makeSetEditor(*request, m_host ? m_host->window() : nullptr);
    if (!sheet)
        return;
    sheet->setWindowModality(Qt::WindowModal);
    const Uuid id = request->id;
    connect(sheet, &QDialog::finished, this, [this, sheet, id] {
        // Forgotten before the request is cleared, so that a presentSetEditor() run by that change
        // finds no sheet to withdraw.
        if (m_setEditor == sheet)
            m_setEditor.clear();
        sheet->deleteLater();
        if (m_ui.editSet() && m_ui.editSet()->id == id)
            m_ui.setEditSet(std::nullopt);
    });
    m_setEditor = sheet;
    m_setEditorRequest = id;
    sheet->open();
}

void RequestSheets::presentWelcome()
{
    if (!m_ui.showsWelcome()) {
        // Closed from elsewhere (a new Space or Set asked for): seen all the same.
        if (m_welcome) {
            withdraw(m_welcome, this);
            m_state.prefs().setHasSeenWelcome(true);
        }
        return;
    }
    if (m_welcome || !m_makeWelcome)
        return;
    QDialog* sheet = m_makeWelcome(m_host ? m_host->window() : nullptr);
    if (!sheet)
        return;
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_welcome == sheet)
            m_welcome.clear();
        sheet->deleteLater();
        // m_welcome is already null here, so a presentWelcome() run by this change skips its own
        // marking; the next line does it instead.
        m_ui.setShowsWelcome(false);
        m_state.prefs().setHasSeenWelcome(true);
    });
    m_welcome = sheet;
    sheet->open();
}

} // namespace ovl

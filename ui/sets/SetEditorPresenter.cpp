/*
 * Keeps at most one editor sheet in step with the request in MainUIState: each change signal runs
 * follow, which compares request ids, closes the old sheet and opens the new one.
 */
#include "ui/sets/SetEditorPresenter.h"

#include "ui/foundation/SheetPresentation.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sets/SetEditorDialog.h"

namespace ovl {

SetEditorPresenter::SetEditorPresenter(SetActions actions, QWidget& host, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)), m_host(host)
{
    connect(&m_actions.ui, &MainUIState::editSetChanged, this, &SetEditorPresenter::follow);
    // Picks up a request made before the connection, for which no signal will come.
    follow();
}

SetEditorDialog* SetEditorPresenter::sheet() const
{
    return m_sheet;
}

void SetEditorPresenter::follow()
{
    const auto& request = m_actions.ui.editSet();
    // A repeated signal for the request already shown must not replace the sheet and lose its
    // edits.
    if (request && m_shownID == request->id)
        return;
    if (m_sheet) {
        // Closed without its request: the new request, or none, stays.
        m_sheet->disconnect(this);
        m_sheet->blockSignals(true);
        m_sheet->close();
        m_sheet->deleteLater();
    }
    m_shownID.reset();
    if (!request)
        return;
    m_shownID = request->id;
    m_sheet = new SetEditorDialog(m_actions, *request, &m_host);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    presentAsSheet(*m_sheet, &m_host);
    m_sheet->open();
}

} // namespace ovl

/*
 * Keeps at most one open sheet in step with the request held by the navigation state. A change of
 * the request, and construction itself, leads to present, which compares ids, drops an outdated
 * sheet and opens a new one; closing a sheet resets the request unless another has taken its
 * place.
 */
#include "ui/newspace/NewSpacePresenter.h"

#include "ui/foundation/SheetPresentation.h"

namespace ovl {

NewSpacePresenter::NewSpacePresenter(NewSpaceContext context, MainUIState& ui, QWidget* host, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_ui(ui), m_host(host)
{
    connect(&m_ui, &MainUIState::newSpaceChanged, this, [this] { present(); });
    present();
}

NewSpacePresenter::~NewSpacePresenter()
{
    // The sheet's parent is the host's window, not this object, so it would otherwise outlive the
    // presenter.
    delete m_sheet;
}

void NewSpacePresenter::present()
{
    const std::optional<NewSpaceRequest>& request = m_ui.newSpace();
    if (m_sheet && request && m_sheet->sheet().request().id == request->id)
        return;
    if (m_sheet) {
        // The request it stood for is gone or replaced: it closes without clearing.
        NewSpaceView* old = m_sheet;
        m_sheet.clear();
        old->disconnect(this);
        old->reject();
        old->deleteLater();
    }
    if (!request)
        return;
    auto* sheet = new NewSpaceView(m_context, *request, m_host ? m_host->window() : nullptr);
    presentAsSheet(*sheet, m_host);
    const Uuid id = request->id;
    connect(sheet, &QDialog::finished, this, [this, sheet, id] {
        if (m_sheet == sheet)
            m_sheet.clear();
        sheet->deleteLater();
        if (m_ui.newSpace() && m_ui.newSpace()->id == id)
            m_ui.setNewSpace(std::nullopt);
    });
    m_sheet = sheet;
    sheet->open();
}

} // namespace ovl

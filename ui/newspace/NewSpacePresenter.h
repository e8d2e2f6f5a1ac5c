#pragma once

#include "ui/navigation/MainUIState.h"
#include "ui/newspace/NewSpaceView.h"

#include <QObject>
#include <QPointer>

namespace ovl {

// Presents the New Space sheet over a window whenever the navigation state holds a
// request: a fresh sheet for every request, which replaces one still open; closing
// the sheet clears its request.
class NewSpacePresenter : public QObject {
    Q_OBJECT

public:
    NewSpacePresenter(NewSpaceContext context, MainUIState& ui, QWidget* host, QObject* parent = nullptr);
    ~NewSpacePresenter() override;

    // The sheet shown now, if any.
    NewSpaceView* sheet() const { return m_sheet; }

private:
    void present();

    NewSpaceContext m_context;
    MainUIState& m_ui;
    QWidget* m_host;
    QPointer<NewSpaceView> m_sheet;
};

} // namespace ovl

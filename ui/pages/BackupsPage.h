#pragma once

#include "ui/actions/ActionContext.h"
#include "ui/pages/RedrawnPage.h"

#include <functional>

namespace ovl {

// Moving a Space's data: restoring a backup, and for each Space the size of its data
// with duplicate, copy-out and back-up buttons, under two notes on what a backup
// holds and how it comes back. Measures every Space each time it is shown.
class BackupsPage : public RedrawnPage {
    Q_OBJECT

public:
    BackupsPage(ActionContext context, std::function<void()> newSpace, QWidget* parent = nullptr);

protected:
    QWidget* makeBody() override;
    void showEvent(QShowEvent* event) override;

private:
    ActionContext m_context;
    std::function<void()> m_newSpace;
};

} // namespace ovl

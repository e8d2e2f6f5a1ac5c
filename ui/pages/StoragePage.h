#pragma once

#include "model/Space.h"
#include "ui/actions/ActionContext.h"
#include "ui/pages/RedrawnPage.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace ovl {

// How much room the Spaces' data takes, in all and per Space, with a way to clear a
// Space's cache, show its folder and remove everything Ombrivel made. Measures every
// Space each time it is shown and on "Refresh".
class StoragePage : public RedrawnPage {
    Q_OBJECT

public:
    StoragePage(ActionContext context, std::function<void()> newSpace, QWidget* parent = nullptr);

protected:
    QWidget* makeBody() override;
    void showEvent(QShowEvent* event) override;

private:
    ActionContext m_context;
    std::function<void()> m_newSpace;
};

namespace storage_page {
// Clears the Space's cache; a copy that runs is quit for it, so the user is asked
// first then.
QCoro::Task<> clearCacheAction(ActionContext context, Space space);
} // namespace storage_page

} // namespace ovl

#pragma once

#include "ui/actions/ActionContext.h"
#include "ui/pages/RedrawnPage.h"

#include <functional>

namespace ovl {

// Lends an app's sign-in links to one Space for a few minutes: shows the lending
// under way with a way to end it, the steps, how long a lending lasts, and every
// Space whose app has links to lend. Drawn anew from the state after every change.
class SignInLinksPage : public RedrawnPage {
    Q_OBJECT

public:
    SignInLinksPage(ActionContext context, std::function<void()> newSpace, QWidget* parent = nullptr);

protected:
    QWidget* makeBody() override;

private:
    ActionContext m_context;
    std::function<void()> m_newSpace;
};

} // namespace ovl

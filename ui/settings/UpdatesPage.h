#pragma once

#include "ui/settings/RebuiltPage.h"

class QAbstractButton;
class QVBoxLayout;

namespace ovl {

class AppState;
class UpdateChecker;
struct Space;

// The page about updates: Ombrivel's own version and the check for a newer one, and
// the Spaces whose copies are older than their original apps. It keeps nothing of its
// own and draws itself again whenever something it shows changes.
class UpdatesPage : public RebuiltPage {
    Q_OBJECT

public:
    explicit UpdatesPage(AppState& state, QWidget* parent = nullptr);
    // With a checker of the caller's instead of the state's own.
    UpdatesPage(AppState& state, UpdateChecker& updates, QWidget* parent = nullptr);

    // The host named in the texts about the web site.
    static QString websiteHost();

protected:
    void build(QVBoxLayout& column) override;

private:
    QWidget* versionCard();
    QWidget* spacesCard();
    QWidget* spaceRow(const Space& space, bool divider);

    AppState& m_state;
    UpdateChecker& m_updates;
};

} // namespace ovl

#pragma once

#include "model/Space.h"
#include "ui/actions/ActionContext.h"
#include "ui/foundation/SchemeAware.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace ovl {

// What the inspector offers while several Spaces are selected: a fan of their icons,
// how many there are, and Open All, Quit All, Rebuild and Delete… for all of them.
// It acts on the Spaces it was made with; a new selection makes a new one.
class MultiSelectionInspector : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    MultiSelectionInspector(ActionContext actions, std::vector<Space> spaces, QWidget* parent = nullptr);

    const std::vector<Space>& spaces() const { return m_spaces; }
    QWidget* fan() const { return m_fan; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* button(const QString& title) const;

    // The bulk actions, in the list's order. Open All starts every opening at once;
    // Quit All asks the copies that still run to quit; Rebuild builds every copy that
    // is not running; Delete… asks once for all of them.
    static void openAll(AppState& state, const std::vector<Space>& spaces);
    static void quitAll(AppState& state, const std::vector<Space>& spaces);
    static void rebuildAll(AppState& state, const std::vector<Space>& spaces);
    static void deleteAll(const ActionContext& actions, const std::vector<Space>& spaces);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors() override;

    ActionContext m_actions;
    std::vector<Space> m_spaces;
    QWidget* m_fan;
    QLabel* m_count;
    QWidget* m_buttons = nullptr;
};

} // namespace ovl

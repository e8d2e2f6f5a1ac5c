#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceActions.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ovl {

class MultiSelectionInspector;
class SpaceInspector;

// The inspector column beside the Space list. From the window's selection it shows
// the details of the one selected Space, the bulk actions for several, or a
// placeholder when no selected Space exists. It keeps nothing of its own: it redraws
// whenever the selection or the Spaces change, and a newly chosen Space gets a fresh
// inspector.
class InspectorContainer : public QWidget {
    Q_OBJECT

public:
    InspectorContainer(SpaceActions actions, MainUIState& ui, std::function<void(SupportDraft)> showSupport,
                       QWidget* parent = nullptr);
    // With the settings cards given instead of the program's.
    InspectorContainer(SpaceActions actions, MainUIState& ui, std::function<void(SupportDraft)> showSupport,
                       std::vector<InspectorCardSpec> cards, QWidget* parent = nullptr);

    // Whichever is shown now; none of the others.
    SpaceInspector* spaceInspector() const { return m_single; }
    MultiSelectionInspector* multiSelection() const { return m_multiple; }
    QWidget* placeholder() const { return m_placeholder; }
    QLabel* placeholderDescription() const { return m_description; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showOnly(QWidget* view);
    QWidget* makePlaceholder();

    SpaceActions m_actions;
    MainUIState& m_ui;
    std::function<void(SupportDraft)> m_showSupport;
    std::vector<InspectorCardSpec> m_cards;
    QVBoxLayout* m_layout;
    QWidget* m_placeholder;
    QLabel* m_description = nullptr;
    SpaceInspector* m_single = nullptr;
    MultiSelectionInspector* m_multiple = nullptr;
    // The Spaces the bulk view was made with, so an unchanged selection keeps it.
    std::vector<Space> m_multipleSpaces;
};

} // namespace ovl

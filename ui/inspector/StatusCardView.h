#pragma once

#include "ui/actions/ActionContext.h"
#include "ui/inspector/InspectorRules.h"
#include "ui/inspector/Note.h"

#include <QCoro/QCoroTask>

#include <functional>

class QAbstractButton;

namespace ovl {

// The status card between the inspector's header and its settings: the card's texts
// and buttons in a Note. The progress card is a row with a spinner; every other card
// is a column. A button reports its action; the inspector carries it out.
class StatusCardView : public Note {
    Q_OBJECT

public:
    StatusCardView(const InspectorRules::StatusCard& card,
                   std::function<void(InspectorRules::StatusAction)> chosen, QWidget* parent = nullptr);

    const InspectorRules::StatusCard& card() const { return m_card; }
    QAbstractButton* button(InspectorRules::StatusAction action) const;

protected:
    void applyColors() override;

private:
    InspectorRules::StatusCard m_card;
};

// What the status card's buttons do to `space` as stored now. They start their work
// and return at once; what outlives the inspector holds only values and the state.
struct StatusActions {
    ActionContext actions;
    // Fills the support form; none: "Report Problem…" does nothing.
    std::function<void(SupportDraft)> showSupport;

    void run(InspectorRules::StatusAction action, const Space& space) const;
};

// Asks where the Space's original app is and, when one is chosen, takes it as the
// Space's source and builds the copy. Cancelling changes nothing.
QCoro::Task<> locateSource(ActionContext context, Space space);

} // namespace ovl

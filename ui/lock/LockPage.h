#pragma once

#include "ui/actions/ActionContext.h"
#include "ui/foundation/SchemeAware.h"

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ovl {

class Card;
class LockSummaryIcon;
class Switch;

// The App Lock page: how many Spaces have a lock and how many are locked now, a
// button that locks every open Space, every Space with its lock's switch and a "Lock
// Now" while its copy runs, and how locks work. It keeps nothing: it shows the
// Spaces, the copies' reported lock states and the running copies as they are, and
// changes a lock only through the lock actions.
class LockPage : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // `newSpace` opens the New Space sheet, for the row shown while there are no Spaces.
    LockPage(ActionContext context, std::function<void()> newSpace, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QPushButton* lockAllButton() const { return m_lockAll; }
    // The summary icon's symbol: the closed lock while a copy is locked.
    const char* iconSymbol() const;
    Card* list() const { return m_list; }
    // The row of a Space, its switch and its "Lock Now" (none when not shown).
    QWidget* row(const Uuid& id) const;
    Switch* lockSwitch(const Uuid& id) const;
    QPushButton* lockNowButton(const Uuid& id) const;
    QWidget* lockedMark(const Uuid& id) const;

    // Draws the page again from the state.
    void refresh();

private:
    QWidget* makeSummary();
    QWidget* makeSteps();
    QWidget* makeCallouts();
    void rebuildRows();
    void applyColors() override;

    ActionContext m_context;
    std::function<void()> m_newSpace;
    class RefreshScheduler* m_scheduler;
    LockSummaryIcon* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_lockAll = nullptr;
    Card* m_list = nullptr;
    QLabel* m_hint = nullptr;
    std::vector<QLabel*> m_textLabels;
    std::vector<QLabel*> m_secondaryLabels;
    struct RowParts {
        QWidget* row = nullptr;
        Switch* toggle = nullptr;
        QPushButton* lockNow = nullptr;
        QWidget* mark = nullptr;
    };
    std::map<Uuid, RowParts> m_rows;
};

} // namespace ovl

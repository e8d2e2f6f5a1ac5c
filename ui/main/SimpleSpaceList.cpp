/*
 * Shows the sorted Spaces as a column of rows and keeps it current. Changes to the Spaces, their
 * order, the builds or the running, launching and stopping copies all go through one scheduler to
 * refresh(), which matches the number of rows to the Spaces and refills them by position. A click
 * comes back through toggle(), which asks the application state to act and leaves the rows alone;
 * they change in refresh().
 */
#include "ui/main/SimpleSpaceList.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/main/SimpleSpaceRow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ovl {

SimpleSpaceList::SimpleSpaceList(AppState& state, QWidget* parent)
    : QScrollArea(parent), m_state(state), m_empty(new QLabel(emptyText())), m_refresh([this] { refresh(); })
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    m_empty->setAlignment(Qt::AlignCenter);
    // The main view gives this role the secondary text colour.
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_empty, 1);
    column->addStretch();
    setWidget(content);

    const auto request = [this] { m_refresh.request(); };
    connect(&m_state, &AppState::spacesChanged, this, request);
    connect(&m_state, &AppState::buildStatesChanged, this, request);
    connect(&m_state.prefs(), &Preferences::sortChanged, this, request);
    RunningMonitor& running = m_state.running();
    connect(&running, &RunningMonitor::runningChanged, this, request);
    connect(&running, &RunningMonitor::launchingChanged, this, request);
    connect(&running, &RunningMonitor::stoppingChanged, this, request);
    // Called directly, not through the scheduler, so the rows exist as soon as the constructor
    // returns.
    refresh();
}

std::vector<Space> SimpleSpaceList::shownSpaces(const AppState& state)
{
    return sortSpaces(state.spaces(), state.prefs().sort());
}

std::vector<SimpleSpaceRow*> SimpleSpaceList::rows() const
{
    std::vector<SimpleSpaceRow*> rows;
    // The cast holds because refresh() is the one place that fills m_rows, and it adds nothing but
    // SimpleSpaceRow widgets.
    for (int index = 0; index < m_rows->count(); ++index)
        rows.push_back(static_cast<SimpleSpaceRow*>(m_rows->itemAt(index)->widget()));
    return rows;
}

bool SimpleSpaceList::showsEmptyText() const
{
    return !m_empty->isHidden();
}

void SimpleSpaceList::refresh()
{
    const std::vector<Space> spaces = shownSpaces(m_state);
    // Rows are kept and refilled in place, so a row under the pointer keeps its hover.
    while (m_rows->count() > static_cast<int>(spaces.size())) {
        // takeAt() gives up the layout item but leaves the widget with its parent, so both need
        // deleting. With five rows and three Spaces, the rows at index 4 and then 3 go, and the
        // first three stay.
        QLayoutItem* item = m_rows->takeAt(m_rows->count() - 1);
        delete item->widget();
        delete item;
    }
    while (m_rows->count() < static_cast<int>(spaces.size())) {
        auto* row = new SimpleSpaceRow;
        connect(row, &SimpleSpaceRow::toggled, this, &SimpleSpaceList::toggle);
        m_rows->addWidget(row);
    }
    const auto rowList = rows();
    // Both counts are equal by now, so one index fits both. A row belongs to a position, not to a
    // Space: after a new sort, row 0 may take on a different Space.
    for (std::size_t index = 0; index < spaces.size(); ++index) {
        const Space& space = spaces[index];
        rowList[index]->setSpace(space, m_state.running().isRunning(space.id), m_state.isBusy(space));
    }
    m_empty->setHidden(!spaces.empty());
}

void SimpleSpaceList::toggle(const Uuid& spaceID, bool wasRunning)
{
    // Goes by what the row showed at the click, so the user gets what the button offered even if
    // the Space has started or stopped since.
    if (wasRunning)
        m_state.askToQuit(spaceID);
    else
        m_state.openSpace(spaceID); // runs on by itself; a failure ends in the alert
}

} // namespace ovl

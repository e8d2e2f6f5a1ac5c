#pragma once

#include "model/Space.h"
#include "ui/foundation/RefreshScheduler.h"

#include <QScrollArea>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace ovl {

class AppState;
class SimpleSpaceRow;

// Every Space in the chosen order, one plain row each, in a scrolling column; a short
// note when there is none. Follows the Spaces, the order, the running copies and the
// builds as they change.
class SimpleSpaceList : public QScrollArea {
    Q_OBJECT

public:
    explicit SimpleSpaceList(AppState& state, QWidget* parent = nullptr);

    // The Spaces in the order the preferences ask for.
    static std::vector<Space> shownSpaces(const AppState& state);
    static QString emptyText() { return QStringLiteral("No Spaces yet"); }

    std::vector<SimpleSpaceRow*> rows() const;
    bool showsEmptyText() const;

private:
    void refresh();
    // Opens a stopped Space; asks a running one to quit, without waiting or forcing.
    void toggle(const Uuid& spaceID, bool wasRunning);

    AppState& m_state;
    QVBoxLayout* m_rows;
    QLabel* m_empty;
    RefreshScheduler m_refresh;
};

} // namespace ovl

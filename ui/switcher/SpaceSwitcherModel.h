#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/models/SpaceListProxy.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ovl {

class SpaceListModel;

// What the Space switcher shows: the Spaces offered (taken when the panel opens, in
// the order of that moment), the text typed to find one, which of the matching
// Spaces is selected, and whether committing quits instead of opening. The matches
// are a view of the Space list, so each shows its Space as it is now. Each setter
// announces a change only when the value differs. Main thread only.
class SpaceSwitcherModel : public QObject {
    Q_OBJECT

public:
    explicit SpaceSwitcherModel(SpaceListModel& spaces, QObject* parent = nullptr);

    const std::vector<Uuid>& offered() const { return m_offered; }
    int offeredCount() const { return static_cast<int>(m_offered.size()); }
    void setOffered(std::vector<Uuid> offered);
    // A position in the matches.
    int selected() const { return m_selected; }
    void setSelected(int selected);
    const QString& query() const { return m_query; }
    // Every assignment, even of the same text, selects the first match again.
    void setQuery(const QString& query);
    bool quitInstead() const { return m_quitInstead; }
    void setQuitInstead(bool quitInstead);

    // A fresh start with `offered`: no query, the first selected, opening.
    void reset(std::vector<Uuid> offered);

    // The offered Spaces still in the list that match the query, in the order
    // offered: those whose "<app> · <name>" holds the query without regard to case,
    // or whose command-line slug holds it lower-cased. Blanks and tabs around the
    // query do not count; a query of nothing else matches every Space.
    const SpaceListProxy& matches() const { return m_matches; }
    std::vector<Space> filtered() const { return m_matches.spaces(); }
    int matchCount() const { return m_matches.rowCount(); }
    // Moves the selection by `offset` within the matches, wrapping around at both
    // ends however large the step; nothing when nothing matches.
    void moveSelection(int offset);
    // The selected match, or none when nothing matches.
    std::optional<Space> selectedSpace() const;

signals:
    void offeredChanged();
    void selectedChanged();
    void queryChanged();
    void quitInsteadChanged();

private:
    std::vector<Uuid> m_offered;
    SpaceListProxy m_matches;
    int m_selected = 0;
    QString m_query;
    bool m_quitInstead = false;
};

} // namespace ovl

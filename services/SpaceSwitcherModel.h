#pragma once

#include "model/Space.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ovl {

// What the Space switcher shows: the Spaces offered (taken when the panel opens),
// the text typed to find one, which of the matching Spaces is selected, and
// whether committing quits instead of opening. Each setter announces a change only
// when the value differs. Main thread only.
class SpaceSwitcherModel : public QObject {
    Q_OBJECT

public:
    explicit SpaceSwitcherModel(QObject* parent = nullptr);

    const std::vector<Space>& spaces() const { return m_spaces; }
    void setSpaces(std::vector<Space> spaces);
    // A position in filtered().
    int selected() const { return m_selected; }
    void setSelected(int selected);
    const QString& query() const { return m_query; }
    // Every assignment, even of the same text, selects the first match again.
    void setQuery(const QString& query);
    bool quitInstead() const { return m_quitInstead; }
    void setQuitInstead(bool quitInstead);

    // A fresh start with `spaces`: no query, the first selected, opening.
    void reset(std::vector<Space> spaces);

    // The Spaces that match the query, in the order of spaces(): those whose
    // "<app> · <name>" contains the query without regard to case, or whose
    // command-line slug contains it lower-cased. Blanks and tabs around the query
    // do not count; a query of nothing else matches every Space.
    std::vector<Space> filtered() const;
    // Moves the selection by `offset` within the matches, wrapping around at both
    // ends however large the step; nothing when nothing matches.
    void moveSelection(int offset);
    // The selected match, or none when nothing matches.
    std::optional<Space> selectedSpace() const;

signals:
    void spacesChanged();
    void selectedChanged();
    void queryChanged();
    void quitInsteadChanged();

private:
    std::vector<Space> m_spaces;
    int m_selected = 0;
    QString m_query;
    bool m_quitInstead = false;
};

} // namespace ovl

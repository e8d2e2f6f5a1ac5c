#pragma once

#include "builder/AppInfo.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/newspace/AppPickerRules.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace ovl {

class AppCatalog;
class AppTile;
class NewSpaceState;
class ProgressSpinner;

// The first step of the New Space sheet: a search field over the installed apps, the
// popular ones first, each a tile; clicking one that can be copied hands it to
// `choose`. The search text is the sheet's, so it outlives the step. Redraws when
// the catalogue or the search changes; never starts a scan.
class AppPicker : public QWidget {
    Q_OBJECT

public:
    using Choose = std::function<void(const AppInfo&)>;

    AppPicker(const AppCatalog& catalog, NewSpaceState& sheet, Choose choose, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    ProgressSpinner* spinner() const { return m_spinner; }
    // The section titles and tiles shown now, in order.
    QStringList sectionTitles() const;
    QList<AppTile*> tiles() const;
    // The placeholder of a search without results, when shown.
    QWidget* noResultsView() const;

private:
    void refresh();
    QWidget* makeSection(const QString& title, const std::vector<AppInfo>& apps);

    // What the grid shows now; a catalogue published again with the same apps
    // leaves the tiles, and the focus on one, alone.
    std::optional<AppPickerRules::Content> m_shown;
    const AppCatalog& m_catalog;
    NewSpaceState& m_sheet;
    Choose m_choose;
    QLineEdit* m_search;
    ProgressSpinner* m_spinner;
    QScrollArea* m_scroll;
    RefreshScheduler m_refresh;
};

} // namespace ovl

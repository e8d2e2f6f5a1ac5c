#pragma once

#include "builder/AppInfo.h"
#include "ui/spaces/SpaceActions.h"

#include <QScrollArea>

#include <vector>

class QVBoxLayout;

namespace ovl {

class AdaptiveGrid;

// One of the three numbered steps of the first-run page: the number on an accent
// circle, a title and an explanation that wraps to its full height.
class StepCard : public QWidget {
    Q_OBJECT

public:
    StepCard(int number, const QString& title, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What the main window shows while no Space exists: the product in one scrolling
// page, the two ways to start (a first Space, a backup), the installed apps the
// catalogue recommends, and three steps. Asks the catalogue to rescan a stale scan
// each time it is shown.
class EmptyLibraryView : public QScrollArea {
    Q_OBJECT

public:
    struct Step {
        int number;
        QString title;
        QString text;
    };
    static const std::vector<Step>& steps();
    static constexpr std::size_t kMaxTiles = 12;
    // The apps that get a tile: the first twelve of the recommended ones, in order.
    static std::vector<AppInfo> tileApps(const std::vector<AppInfo>& popular);

    explicit EmptyLibraryView(SpaceActions actions, QWidget* parent = nullptr);

    // The tiles' apps as shown now; empty while the section is absent.
    const std::vector<AppInfo>& shownApps() const { return m_shownApps; }
    QWidget* appSection() const { return m_appSection; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshApps();

    SpaceActions m_actions;
    QWidget* m_appSection;
    AdaptiveGrid* m_tiles = nullptr;
    QVBoxLayout* m_appColumn;
    std::vector<AppInfo> m_shownApps;
};

} // namespace ovl

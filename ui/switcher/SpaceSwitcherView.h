#pragma once

#include "model/KeyCombo.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace ovl {

class SpaceSwitcherModel;

// The decisions of the switcher's card, apart from any widget so that they can be
// checked without a display.
namespace SpaceSwitcherLayout {

inline constexpr int kCellWidth = 132;
inline constexpr int kCellSpacing = 10;
inline constexpr int kPadding = 18;

// The card's width for `spaceCount` Spaces offered: room for three to five cells.
int cardWidth(int spaceCount);
// How far the up and down keys step: a full row of the widest grid.
int rowLength(int spaceCount);
// Columns of the grid: as many as matches, at most a row.
int gridColumns(int matchCount, int spaceCount);
// The hint under a cell: the Space's own shortcut, else Control and the cell's
// number for the first nine, else a blank that keeps the cells the same height.
QString keyHint(int position, const std::optional<KeyCombo>& hotKey);
// Shown in place of the grid when nothing matches; the query as typed.
QString emptyText(const QString& query);

struct FooterHint {
    QString key;
    QString label;
};
std::vector<FooterHint> footerHints();

// What a key press in the search field does. Inside the panel Control plays the
// part of Command and Alt that of Option, as in every Qt application.
struct KeyOutcome {
    enum class Kind {
        Ignored, // goes on to the text field
        Step,    // moves the selection by `value`
        Close,
        Commit,  // `quit`: quits instead of opening
        Jump,    // selects position `value` and commits
        Swallow, // handled, nothing happens
    };
    Kind kind = Kind::Ignored;
    int value = 0;
    bool quit = false;

    bool operator==(const KeyOutcome&) const = default;
};
KeyOutcome keyOutcome(int key, Qt::KeyboardModifiers modifiers, const QString& text, int rowLength,
                      int matchCount);

} // namespace SpaceSwitcherLayout

// The search field: takes the switcher's keys before the text does.
class SpaceSwitcherSearchField : public QLineEdit {
    Q_OBJECT

public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;
    SpaceSwitcherSearchField(KeyHandler handler, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KeyHandler m_handler;
};

// The content of the switcher panel: a search field, a grid of the matching Spaces
// and a line of key hints on a dark rounded card. Each cell shows one match of the
// model as the Space list has it now. It changes the model's query, selection and
// quit mode itself and leaves opening, quitting and hiding to the two actions it is
// given.
class SpaceSwitcherView : public QWidget {
    Q_OBJECT

public:
    // `switcherShortcut`: the switcher's own hot key, shown in the search row.
    SpaceSwitcherView(SpaceSwitcherModel& model, std::optional<KeyCombo> switcherShortcut,
                      std::function<void()> open, std::function<void()> close, QWidget* parent = nullptr);

    SpaceSwitcherSearchField* searchField() const { return m_search; }
    // The cell widgets in filter order (tests, accessibility).
    const std::vector<QWidget*>& cells() const { return m_cells; }
    QLabel* emptyLabel() const { return m_empty; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    // Lays out a cell per match, keeping the cell of a Space that stays matched.
    void syncGrid();
    void updateCells();

    SpaceSwitcherModel& m_model;
    std::function<void()> m_open;
    std::function<void()> m_close;
    SpaceSwitcherSearchField* m_search = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_empty = nullptr;
    std::vector<QWidget*> m_cells;
};

} // namespace ovl

#pragma once

#include "model/lock/Uuid.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/spaces/SpaceActions.h"

#include <QScrollArea>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovl {

class MainUIState;
class SpaceCard;
class SpaceListProxy;

// The Spaces of a list as cards in adaptive columns. Cards are made only for the rows
// in and near the visible part, so a long list costs only what shows. Clicks select
// (Ctrl toggles, Shift selects a range), a double click opens, the context menu is the
// Space's action menu, and dropping one card on another moves it there in the manual
// order. The list's order and filter are the proxy's; the grid never sorts.
class SpaceGridView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr qreal kMinColumn = 220;
    static constexpr qreal kMaxColumn = 300;
    static constexpr qreal kSpacing = 16;
    static constexpr qreal kPadding = 20;

    struct Columns {
        int count = 1;
        qreal width = kMinColumn;
        // Where the first column starts.
        qreal left = kPadding;

        bool operator==(const Columns&) const = default;
    };

    SpaceGridView(SpaceListProxy& spaces, MainUIState& ui, SpaceActions actions, QWidget* parent = nullptr);

    // The cards that exist now, in list order.
    std::vector<SpaceCard*> cards() const;
    SpaceCard* cardFor(const Uuid& id) const;

    // How `width` points fit adaptive columns of 220 to 300 points.
    static Columns columns(qreal width);
    // The selection after a click on `clicked` among `shown` (display order) with
    // `modifiers` held: Ctrl toggles it; Shift selects the range from an anchor (the
    // first selected id) that the list shows; anything else selects it alone.
    static std::set<Uuid> selectionAfterClick(const Uuid& clicked, const std::vector<Uuid>& shown,
                                              const std::set<Uuid>& selection,
                                              Qt::KeyboardModifiers modifiers);
    // The Space a text dropped on the card of `target` moves; none when the drop is
    // refused (not a Space id, or the card's own).
    static std::optional<Uuid> droppedSpace(const QString& text, const Uuid& target);

    // What the grid does on a click, a drop and a double click (the cards call them).
    void handleClick(const Uuid& id);
    bool handleDrop(const Uuid& target, const QString& text);
    void open(const Uuid& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutCards();
    void applySelection();
    void showMenu(const Uuid& id, const QPoint& globalPos);
    SpaceCard* makeCard(const Uuid& id);

    SpaceListProxy& m_spaces;
    MainUIState& m_ui;
    SpaceActions m_actions;
    QWidget* m_canvas;
    std::map<Uuid, SpaceCard*> m_cards;
    RefreshScheduler m_layout;
};

} // namespace ovl

/*
 * Lays a list of Spaces out as cards on a scrolled canvas, keeping cards only for the rows within
 * about one screen of the visible ones. List changes and scrolling request a layout through
 * m_layout, while construction and resizing run layoutCards at once. Cards report clicks, double
 * clicks, drops and menu requests to the grid, which turns them into selection changes in
 * MainUIState or commands on AppState. The selection lives in MainUIState and comes back to the
 * cards through applySelection.
 */
#include "ui/spaces/SpaceGridView.h"

#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceCard.h"
#include "ui/spaces/SpaceMenu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace ovl {

SpaceGridView::SpaceGridView(SpaceListProxy& spaces, MainUIState& ui, SpaceActions actions, QWidget* parent)
    : QScrollArea(parent), m_spaces(spaces), m_ui(ui), m_actions(std::move(actions)), m_canvas(new QWidget),
      m_layout([this] { layoutCards(); })
{
    setObjectName(QStringLiteral("spaceGrid"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutCards sizes the canvas itself; with a resizable widget the scroll area would set the
    // size instead.
    setWidgetResizable(false);
    m_canvas->setObjectName(QStringLiteral("gridBackground"));
    m_canvas->installEventFilter(this);
    setWidget(m_canvas);
    // The window's background shows through.
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);

    // Scrolling needs a layout too, because rows further away have no cards yet. dataChanged is
    // left out: it moves no card.
    const auto relayout = [this] { m_layout.request(); };
    connect(&m_spaces, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(&m_spaces, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(&m_spaces, &QAbstractItemModel::rowsMoved, this, relayout);
    connect(&m_spaces, &QAbstractItemModel::layoutChanged, this, relayout);
    connect(&m_spaces, &QAbstractItemModel::modelReset, this, relayout);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, relayout);
    connect(&m_ui, &MainUIState::selectionChanged, this, &SpaceGridView::applySelection);
    layoutCards();
}

// Fits as many columns of minimum width as there is room for, then widens them up to the maximum.
// One gap is added before dividing because n columns have only n - 1 gaps. A width of 720 leaves
// 680: 696 / 236 gives 2 columns, 332 wide before the clamp and 300 after it, and half of the
// spare 64 puts left at 52. A width too small for one column still yields one of 220.
SpaceGridView::Columns SpaceGridView::columns(qreal width)
{
    const qreal room = std::max<qreal>(0, width - 2 * kPadding);
    const int count = std::max(1, static_cast<int>(std::floor((room + kSpacing) / (kMinColumn + kSpacing))));
    const qreal column = std::clamp((room - kSpacing * (count - 1)) / count, kMinColumn, kMaxColumn);
    const qreal used = column * count + kSpacing * (count - 1);
    // Columns that cannot grow any wider leave the rest of the width on both sides.
    return {count, column, kPadding + std::max<qreal>(0, (room - used) / 2)};
}

std::set<Uuid> SpaceGridView::selectionAfterClick(const Uuid& clicked, const std::vector<Uuid>& shown,
                                                  const std::set<Uuid>& selection,
                                                  Qt::KeyboardModifiers modifiers)
{
    // Tested before Shift, so Ctrl and Shift together toggle as well.
    if (modifiers & Qt::ControlModifier) {
        std::set<Uuid> toggled = selection;
        if (!toggled.erase(clicked))
            toggled.insert(clicked);
        return toggled;
    }
    if ((modifiers & Qt::ShiftModifier) && !selection.empty()) {
        // The set is sorted by Uuid, so the anchor is the lowest selected id, not the one clicked
        // last. With C, A, D, B shown and A selected, a Shift click on B selects A, D and B;
        // minmax lets the range run upwards too. An anchor that is not shown leads to a plain
        // selection.
        const auto anchor = std::find(shown.begin(), shown.end(), *selection.begin());
        const auto target = std::find(shown.begin(), shown.end(), clicked);
        if (anchor != shown.end() && target != shown.end()) {
            const auto [first, last] = std::minmax(anchor, target);
            return {first, std::next(last)};
        }
    }
    return {clicked};
}

std::optional<Uuid> SpaceGridView::droppedSpace(const QString& text, const Uuid& target)
{
    // Only the first item counts; a drag carries one Space.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    const auto id = Uuid::parse(first.toStdString());
    if (!id || *id == target)
        return std::nullopt;
    return id;
}

void SpaceGridView::handleClick(const Uuid& id)
{
    // The keys held now, not when the click was queued.
    m_ui.setSelection(
        selectionAfterClick(id, m_spaces.ids(), m_ui.selection(), QGuiApplication::queryKeyboardModifiers()));
}

bool SpaceGridView::handleDrop(const Uuid& target, const QString& text)
{
    const auto dropped = droppedSpace(text, target);
    if (!dropped)
        return false;
    AppState& state = m_actions.state();
    // A Space deleted meanwhile is taken and changes nothing.
    if (const auto space = state.spaceWithID(target))
        state.spaceCommands().moveSpaces(*dropped, space->sortIndex);
    return true;
}

void SpaceGridView::open(const Uuid& id)
{
    m_actions.state().spaceCommands().openSpace(id); // runs on by itself; a failure ends in the alert
}

std::vector<SpaceCard*> SpaceGridView::cards() const
{
    // Walks the list because m_cards is sorted by Uuid; ids without a card are skipped.
    std::vector<SpaceCard*> cards;
    for (const Uuid& id : m_spaces.ids())
        if (SpaceCard* card = cardFor(id))
            cards.push_back(card);
    return cards;
}

SpaceCard* SpaceGridView::cardFor(const Uuid& id) const
{
    const auto found = m_cards.find(id);
    return found == m_cards.end() ? nullptr : found->second;
}

SpaceCard* SpaceGridView::makeCard(const Uuid& id)
{
    auto* card = new SpaceCard(m_spaces.spaceList(), id, m_canvas);
    connect(card, &SpaceCard::clicked, this, &SpaceGridView::handleClick);
    connect(card, &SpaceCard::doubleClicked, this, &SpaceGridView::open);
    connect(card, &SpaceCard::contextMenuRequested, this, &SpaceGridView::showMenu);
    card->setDropHandler(
        [this](const Uuid& target, const QString& text) { return handleDrop(target, text); });
    // applySelection reaches only the cards in m_cards, so a new one must pick up its selection
    // here.
    card->setSelected(m_ui.selection().count(id) != 0);
    card->show();
    return card;
}

void SpaceGridView::layoutCards()
{
    const std::vector<Uuid> ids = m_spaces.ids();
    const Columns grid = columns(viewport()->width());
    const int cardHeight = SpaceCard::heightWithShadow();
    // The card's height includes the room for its shadow; the step between rows counts the card
    // without it, so neighbouring widgets may overlap in the gap.
    const qreal rowStep =
        cardHeight - SpaceCard::kShadowRoom.top() - SpaceCard::kShadowRoom.bottom() + kSpacing;
    // Rounds up: 10 Spaces in 4 columns make (10 + 3) / 4 = 3 rows, and an empty list makes 0. The
    // last row has no gap below it, hence the spacing taken off the height.
    const int rows = (static_cast<int>(ids.size()) + grid.count - 1) / grid.count;
    const int height = qCeil(2 * kPadding + std::max(0, rows) * rowStep - (rows > 0 ? kSpacing : 0));
    // At least as tall as the viewport, so that a click below a short list still lands on the
    // canvas and clears the selection.
    m_canvas->resize(viewport()->width(), std::max(height, viewport()->height()));

    // The rows in view and one screen around them.
    const int top = verticalScrollBar()->value() - viewport()->height();
    const int bottom = verticalScrollBar()->value() + 2 * viewport()->height();
    const int firstRow = std::max(0, static_cast<int>(std::floor((top - kPadding) / rowStep)));
    // An empty list gives -1 here, so the loop below places nothing.
    const int lastRow = std::min(rows - 1, static_cast<int>(std::ceil((bottom - kPadding) / rowStep)));

    std::map<Uuid, SpaceCard*> kept;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < grid.count; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * grid.count + column);
            if (index >= ids.size())
                break;
            const Uuid& id = ids[index];
            SpaceCard* card = cardFor(id);
            // Taking a reused card out of m_cards leaves only the cards to drop in there for the
            // last loop.
            if (card)
                m_cards.erase(id);
            else
                card = makeCard(id);
            const QMargins room = SpaceCard::kShadowRoom;
            // The geometry reaches out by the shadow room on each side, so the card's body lands
            // on the grid position.
            card->setGeometry(qRound(grid.left + column * (grid.width + kSpacing)) - room.left(),
                              qRound(kPadding + row * rowStep) - room.top(),
                              qRound(grid.width) + room.left() + room.right(), cardHeight);
            kept.emplace(id, card);
        }
    }
    // Cards out of range go, unless one is being dragged: the drag needs its source.
    for (auto& [id, card] : m_cards) {
        // A dragged card leaves m_cards as well; if its row comes into range again, a new card is
        // made for it.
        if (card->isDragging()) {
            card->hide();
            card->deleteLater();
        } else {
            delete card;
        }
    }
    m_cards = std::move(kept);
}

void SpaceGridView::applySelection()
{
    for (auto& [id, card] : m_cards)
        card->setSelected(m_ui.selection().count(id) != 0);
}

void SpaceGridView::showMenu(const Uuid& id, const QPoint& globalPos)
{
    const auto space = m_actions.state().spaceWithID(id);
    if (!space)
        return;
    // Built now from the state as it is; owned by the grid, so a card that goes while
    // the menu is open takes nothing with it.
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    populateMenu(*menu, spaceMenuEntries(*space, m_actions));
    menu->popup(globalPos);
}

void SpaceGridView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutCards();
}

bool SpaceGridView::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the background between or below the cards clears the selection.
    if (watched == m_canvas && event->type() == QEvent::MouseButtonPress)
        m_ui.setSelection({});
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ovl

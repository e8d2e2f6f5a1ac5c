/*
 * Keeps the main area of the window in step with the sidebar, the search, the preferences and the
 * library. Scope, search and order go into one proxy list, m_spaces, which the table and the grid
 * both show. Changes that can alter the page also ask m_refresh for a refresh, which picks one
 * page of the stack: the empty library, the table, the grid or the empty state. Above the stack a
 * strip holds the banners and, while a Set is chosen, its bar. The proxy must have its scope,
 * search and order before a refresh, since the row count decides the page.
 */
#include "ui/spaces/SpacesContentView.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/spaces/BannerStack.h"
#include "ui/spaces/CentredRow.h"
#include "ui/spaces/EmptyLibraryView.h"
#include "ui/spaces/SpaceGridView.h"
#include "ui/spaces/SpaceTableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ovl {

namespace {

// Limits the buttons only: with five matching pages the first three in kAllAppPages order get one.
constexpr std::size_t kMaxPageButtons = 3;
constexpr qreal kEmptySymbolPoints = 40;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// An item that is neither an app, a Set nor Running falls through to all Spaces, so the list has a
// scope whatever the sidebar holds.
SpaceScope scopeOf(const SidebarItem& sidebar)
{
    if (const auto* app = sidebar.as<SidebarItem::App>())
        return SpaceScope::app(app->bundleID);
    if (const auto* set = sidebar.as<SidebarItem::Set>())
        return SpaceScope::set(set->setID);
    if (sidebar.as<SidebarItem::Running>())
        return SpaceScope::running();
    return SpaceScope::all();
}

// The colour is copied into the label's palette and stays until the next call, so callers set it
// again whenever they redraw for new colours.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

// The plain header of a Set until a richer one is handed in: its emoji and name.
QWidget* plainSetBar(const SpaceSet& set, QWidget* parent)
{
    auto* title = new QLabel(text(set.emoji + "  " + set.name), parent);
    title->setObjectName(QStringLiteral("setBar"));
    // The name is shown character for character: a Set called "<b>Work</b>" keeps its angle
    // brackets instead of turning bold.
    title->setTextFormat(Qt::PlainText);
    title->setFont(Drawing::systemFont(17, QFont::Bold));
    setTextColor(title, Palette::text());
    return title;
}

} // namespace

// The search as pages are matched against: trimmed and in lower case. "  Mail\t" has first = 2 and
// last = 5, so four characters are kept and the result is "mail". A search of blanks alone gives
// an empty string, which of() treats as no search.
std::string EmptyListState::query(const std::string& search)
{
    // Blanks and tabs only: a line break is part of what was typed.
    const auto first = search.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = search.find_last_not_of(" \t");
    // Lowering goes through QString so that letters beyond ASCII change too, "É" to "é"; lowering
    // byte by byte would miss them in UTF-8.
    return QString::fromStdString(search.substr(first, last - first + 1)).toLower().toStdString();
}

EmptyListState EmptyListState::of(const SidebarItem& sidebar, const std::string& search)
{
    const std::string query = EmptyListState::query(search);
    EmptyListState state;
    // A search outranks the sidebar: in an empty Set it gives "No Spaces Match" and page buttons,
    // and offersSetEditor is not set on this path.
    if (!query.empty()) {
        for (const AppPage page : kAllAppPages)
            if (matches(page, query) && state.pages.size() < kMaxPageButtons)
                state.pages.push_back(page);
        bool anyPage = false;
        for (const AppPage page : kAllAppPages)
            anyPage = anyPage || matches(page, query);
        state.title = QStringLiteral("No Spaces Match");
        state.symbol = QStringLiteral("magnifyingglass");
        // Quotes the search as it was typed, not the trimmed, lowered query.
        state.description = QStringLiteral("No Space matches “") + text(search) +
                            (anyPage ? QStringLiteral("”, but these pages do:") : QStringLiteral("”."));
        return state;
    }
    if (sidebar.as<SidebarItem::Set>()) {
        state.title = QStringLiteral("No Spaces in This Set");
        state.symbol = QStringLiteral("rectangle.stack");
        state.description =
            QStringLiteral("Choose which Spaces belong here, or drag a Space onto the Set in the sidebar.");
        // Set only when the sidebar item is a Set; showEmptyState relies on that when it reads the
        // Set's ID.
        state.offersSetEditor = true;
    } else if (sidebar.as<SidebarItem::Running>()) {
        state.title = QStringLiteral("Nothing Running");
        state.symbol = QStringLiteral("moon.zzz");
        state.description = QStringLiteral("Open a Space with its play button, or press its shortcut.");
    } else {
        state.title = QStringLiteral("No Spaces");
        state.symbol = QStringLiteral("square.dashed");
        state.description = QStringLiteral("Make a Space to get started.");
    }
    return state;
}

// The parameter `actions` is moved from in the initialisers, so whatever needs the actions
// afterwards takes m_actions.
SpacesContentView::SpacesContentView(MainUIState& ui, SpaceActions actions, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_ui(ui), m_actions(std::move(actions)),
      m_spaces(new SpaceListProxy(SpaceListModel::of(m_actions.state()), this)), m_strip(new QVBoxLayout),
      m_banners(new BannerStack(ui, m_actions)), m_stack(new QStackedWidget), m_empty(new QWidget),
      m_emptySymbol(new QLabel), m_emptyTitle(new QLabel), m_emptyDescription(new QLabel),
      m_emptyActions(new QHBoxLayout), m_refresh([this] { refresh(); })
{
    setObjectName(QStringLiteral("spacesContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip->setContentsMargins(0, 0, 0, 0);
    m_strip->setSpacing(0);
    m_strip->addWidget(m_banners);
    layout->addLayout(m_strip);
    layout->addWidget(m_stack, 1);

    // The empty state: a symbol, a title, a description and its buttons, centred.
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(m_empty);
    column->setSpacing(10);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // centred vertically.
    column->addStretch(1);
    for (QLabel* label : {m_emptySymbol, m_emptyTitle, m_emptyDescription}) {
        label->setAlignment(Qt::AlignHCenter);
        // The description repeats what the user typed, so markup in a search must show as plain
        // characters.
        label->setTextFormat(Qt::PlainText);
    }
    column->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    column->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    column->addLayout(centredRow(m_emptyDescription, 420));
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyDescription->setObjectName(QStringLiteral("emptyDescription"));
    m_emptyTitle->setFont(Drawing::systemFont(17, QFont::Bold));
    m_emptyDescription->setFont(Drawing::systemFont(13, QFont::Normal));
    m_emptyDescription->setWordWrap(true);
    m_emptyActions->setSpacing(8);
    m_emptyActions->setContentsMargins(0, 6, 0, 0);
    column->addLayout(m_emptyActions);
    column->addStretch(1);
    // The only page made up front; the other three join the stack when refresh() first needs them.
    m_stack->addWidget(m_empty);

    setAutoFillBackground(true);
    const auto request = [this] { m_refresh.request(); };
    AppState& state = m_actions.state();
    follow(this, request)
        .on(state, &AppState::spacesChanged, &AppState::setsChanged)
        .on(state.prefs(), &Preferences::viewModeChanged);
    // Order alone never changes which page shows, so no refresh is requested here.
    connect(&state.prefs(), &Preferences::sortChanged, this,
            [this] { m_spaces->setOrder(m_actions.state().prefs().sort()); });
    connect(m_spaces, &QAbstractItemModel::rowsInserted, this, request);
    connect(m_spaces, &QAbstractItemModel::rowsRemoved, this, request);
    connect(m_spaces, &QAbstractItemModel::modelReset, this, request);
    // The refresh is requested even if no row changes: going from "ab" to "abc" with no match for
    // either leaves the list empty, but the description must quote the new search.
    connect(&m_ui, &MainUIState::searchChanged, this, [this] {
        m_spaces->setSearch(SpaceSearch(text(m_ui.search()), SpaceSearch::Rule::labelOrSlug));
        m_refresh.request();
    });
    connect(&m_ui, &MainUIState::sidebarChanged, this, &SpacesContentView::applySidebar);

    // The signals tell only of later changes, so the present order, search and scope are put in by
    // hand before the first refresh. applyScope() is used rather than applySidebar(), which would
    // also cut down the window's selection.
    m_spaces->setOrder(state.prefs().sort());
    m_spaces->setSearch(SpaceSearch(text(m_ui.search()), SpaceSearch::Rule::labelOrSlug));
    applyScope();
    refresh();
}

SpacesContentView::~SpacesContentView() = default;

// Forgetting m_setBarFor and the bar gets refreshSetBar() past its early return, so a Set on show
// is rebuilt with the new factory at once. The pointer is cleared because refreshSetBar() deletes
// it again.
void SpacesContentView::setSetBarFactory(SetBarFactory factory)
{
    m_setBarFactory = std::move(factory);
    m_setBarFor.reset();
    delete m_setBar;
    m_setBar = nullptr;
    refreshSetBar();
}

std::vector<Space> SpacesContentView::visibleSpaces() const
{
    return m_spaces->spaces();
}

void SpacesContentView::applyScope()
{
    m_spaces->setScope(scopeOf(m_ui.sidebar()));
}

void SpacesContentView::applySidebar()
{
    // The scope comes first, because ids() below must list the new rows. With A, B and C selected
    // and a new list of B and D, only B stays selected.
    applyScope();
    // Selected Spaces the new list shows stay selected; the others are let go.
    std::set<Uuid> kept;
    for (const Uuid& id : m_spaces->ids())
        if (m_ui.selection().count(id) != 0)
            kept.insert(id);
    m_ui.setSelection(std::move(kept));
    // Asked for directly, since moving between two empty Sets may change no row yet needs another
    // bar.
    m_refresh.request();
}

// Keeps m_setBar and m_setBarFor in step: both are empty, or the bar is the one built for that
// Set.
void SpacesContentView::refreshSetBar()
{
    const auto* item = m_ui.sidebar().as<SidebarItem::Set>();
    const auto set = item ? m_actions.state().setWithID(item->setID) : std::nullopt;
    // Made anew only when the Set changes, so a menu opened from it stays.
    if (set == m_setBarFor && (m_setBar || !set))
        return;
    delete m_setBar;
    m_setBar = nullptr;
    m_setBarFor = set;
    if (!set)
        return;
    auto* holder = new QWidget;
    auto* padding = new QVBoxLayout(holder);
    padding->setContentsMargins(20, 14, 20, 0);
    // The holder is the bar's parent, so deleting m_setBar takes the bar with it.
    padding->addWidget(m_setBarFactory ? m_setBarFactory(*set, holder) : plainSetBar(*set, holder));
    m_setBar = holder;
    // Position 0 puts the bar above the banners, which were added first.
    m_strip->insertWidget(0, m_setBar);
}

void SpacesContentView::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(colors);
}

void SpacesContentView::refresh()
{
    applyColors();
    refreshSetBar();

    AppState& state = m_actions.state();
    // Asks the whole library, not the filtered list: with five Spaces and a search that matches
    // none, the empty state shows instead; with no Spaces at all, this page shows whatever the
    // search.
    if (state.spaces().empty()) {
        if (!m_emptyLibrary) {
            m_emptyLibrary = new EmptyLibraryView(m_actions);
            m_stack->addWidget(m_emptyLibrary);
        }
        m_content = Content::emptyLibrary;
        m_stack->setCurrentWidget(m_emptyLibrary);
        return;
    }
    if (m_spaces->rowCount() > 0) {
        if (state.prefs().viewMode() == SpaceViewMode::List) {
            // Made at the first need and then kept, so switching between list and grid reuses the
            // same views.
            if (!m_table) {
                m_table = new SpaceTableView(*m_spaces, m_ui, m_actions);
                m_stack->addWidget(m_table);
            }
            m_content = Content::table;
            m_stack->setCurrentWidget(m_table);
        } else {
            if (!m_grid) {
                m_grid = new SpaceGridView(*m_spaces, m_ui, m_actions);
                m_stack->addWidget(m_grid);
            }
            m_content = Content::grid;
            m_stack->setCurrentWidget(m_grid);
        }
        return;
    }
    m_content = Content::emptyState;
    showEmptyState();
    m_stack->setCurrentWidget(m_empty);
}

void SpacesContentView::showEmptyState()
{
    m_emptyState = EmptyListState::of(m_ui.sidebar(), m_ui.search());
    m_emptySymbol->setPixmap(symbolPixmap(m_emptyState.symbol.toStdString(), kEmptySymbolPoints,
                                          Palette::secondaryText(), devicePixelRatioF()));
    m_emptyTitle->setText(m_emptyState.title);
    setTextColor(m_emptyTitle, Palette::text());
    m_emptyDescription->setText(m_emptyState.description);
    setTextColor(m_emptyDescription, Palette::secondaryText());

    // takeAt() hands over the item but not its widget, so both are deleted here. A stretch has no
    // widget, and deleting null does nothing; an emptied layout returns null and ends the loop.
    while (QLayoutItem* item = m_emptyActions->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_emptyActions->addStretch(1);
    if (m_emptyState.offersSetEditor) {
        auto* edit = new QPushButton(QStringLiteral("Edit Set…"));
        edit->setObjectName(QStringLiteral("editSet"));
        AccentButtonStyle::apply(edit, true);
        // The ID is copied into the handler, so the button edits the Set it was made for.
        const Uuid setID = m_ui.sidebar().as<SidebarItem::Set>()->setID;
        connect(edit, &QPushButton::clicked, this, [this, setID] {
            if (m_actions.editSet)
                m_actions.editSet(setID, {}, std::nullopt);
        });
        m_emptyActions->addWidget(edit);
    }
    // Pages are filled only for a search, so these buttons never stand beside Edit Set.
    for (const AppPage page : m_emptyState.pages) {
        auto* button = new QPushButton(text(std::string(title(page))));
        button->setObjectName(QStringLiteral("page"));
        button->setIcon(symbolIcon(symbol(page), Palette::text()));
        AccentButtonStyle::apply(button, false);
        connect(button, &QPushButton::clicked, this,
                [this, page] { m_ui.setSidebar(SidebarItem::page(page)); });
        m_emptyActions->addWidget(button);
    }
    m_emptyActions->addStretch(1);
}

} // namespace ovl

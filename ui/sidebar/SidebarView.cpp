/*
 * Builds the sidebar column: a search field, a scrolling list of titled sections and a footer.
 * Typing, clicks and arrow keys do not touch the rows; they write to MainUIState or call a
 * function of the context, and the signals that follow restyle the rows or request a refresh.
 * refresh() sets the present rows and headers aside as spares, lets the add functions claim them
 * by key or title or make new ones, places the result and discards what nobody claimed. Since rows
 * outlive a refresh, their handlers hold ids and look the record up when they run.
 */
#include "ui/sidebar/SidebarView.h"

#include "builder/AppInspector.h"
#include "model/preferences/Preferences.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/AppIconView.h"
#include "ui/foundation/Divider.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/KeyNames.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/models/SpaceListModel.h"
#include "ui/sidebar/SetRow.h"
#include "ui/sidebar/SidebarHeader.h"
#include "ui/sidebar/SidebarHelpBar.h"
#include "ui/sidebar/SidebarIcons.h"
#include "ui/sidebar/SidebarRow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace ovl {

namespace {

// Passes the length along, as a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// The rounded field behind the search row, ringed in the accent while it has focus.
class SearchBarFrame : public SchemeAware<QWidget> {
public:
    explicit SearchBarFrame(QWidget* parent = nullptr) : SchemeAware<QWidget>(parent) {}

    void setFocused(bool focused)
    {
        if (focused == m_focused)
            return;
        m_focused = focused;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a point in from each edge, so the smoothed outline is not clipped by the widget's
        // bounds.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(Drawing::roundedRect(frame, 8), Drawing::withOpacity(Palette::text(), 0.06));
        if (m_focused)
            Drawing::strokeInside(painter, frame, 8, Drawing::withOpacity(Palette::accent(), 0.55), 1.5);
    }

private:
    bool m_focused = false;
};

// The list draws no focus ring; the selected row shows where the arrows go on from.
class SidebarScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void focusInEvent(QFocusEvent* event) override { QAbstractScrollArea::focusInEvent(event); }
    void focusOutEvent(QFocusEvent* event) override { QAbstractScrollArea::focusOutEvent(event); }
};

} // namespace

SidebarFooter::SidebarFooter(const SidebarContext& context, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Divider);
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(10, 8, 10, 10);
    stack->setSpacing(8);
    auto* newSpace = new QPushButton(QStringLiteral("New Space"));
    newSpace->setObjectName(QStringLiteral("sidebarNewSpaceButton"));
    newSpace->setIcon(symbolIcon("plus", Qt::white));
    newSpace->setToolTip(QStringLiteral("Make another copy of an app (%1)").arg(keys::newSpace()));
    newSpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reached with Tab, but a click does not take the focus away from the list or the search
    // field.
    newSpace->setFocusPolicy(Qt::TabFocus);
    AccentButtonStyle::apply(newSpace, true, false);
    // The function is copied into the handler, so a click does not depend on the context passed in
    // still being there. An empty function makes the click do nothing.
    connect(newSpace, &QPushButton::clicked, this, [newSpaceRequest = context.newSpace] {
        if (newSpaceRequest)
            newSpaceRequest();
    });
    m_newSpace = newSpace;
    m_helpBar = new SidebarHelpBar(context.state, context.checkForUpdates, context.reportBug);
    stack->addWidget(newSpace);
    stack->addWidget(m_helpBar);
    outer->addLayout(stack);
}

// The order matters: the widgets come first, then the search results, then the connections that
// use both, and last the first colouring and filling.
SidebarView::SidebarView(SidebarContext context, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_context(std::move(context)), m_refresh([this] { refresh(); })
{
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildSearchBar(column);

    m_list = new SidebarScrollArea;
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // The filter sees the arrow keys before the scroll area does, which would scroll with them
    // instead of moving the selection.
    m_list->installEventFilter(this);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_sections = new QVBoxLayout(m_content);
    m_sections->setContentsMargins(8, 0, 8, 10);
    m_sections->setSpacing(1);
    m_nothing = new QLabel;
    m_nothing->setObjectName(QStringLiteral("nothingMatches"));
    // The text quotes what was typed, so a search such as "<b>" must show as it is and not be read
    // as markup.
    m_nothing->setTextFormat(Qt::PlainText);
    m_nothing->setWordWrap(true);
    m_nothing->setFont(Drawing::systemFont(12, QFont::Normal));
    m_nothing->setContentsMargins(10, 14, 10, 14);
    m_nothing->hide();
    // This label and the stretch after it stay in the layout for good. placeShown() counts on
    // both: the label follows the last section, and the stretch remains the last item.
    m_sections->addWidget(m_nothing);
    m_sections->addStretch(1);
    m_list->setWidget(m_content);
    m_list->viewport()->setAutoFillBackground(false);
    column->addWidget(m_list, 1);

    m_footer = new SidebarFooter(m_context);
    column->addWidget(m_footer);
    // SidebarLists reads the found Spaces from this model, so it has to exist before the first
    // refresh().
    m_results = new SidebarSearchResults(SpaceListModel::of(m_context.state), m_context.ui,
                                         m_context.state.prefs(), this);
    followSearchResults();

    const auto request = [this] { m_refresh.request(); };
    AppState& state = m_context.state;
    MainUIState& ui = m_context.ui;
    connect(&ui, &MainUIState::searchChanged, this, [this, request] {
        const QString text = fromStd(m_context.ui.search());
        // While the user types, the field already holds this text. Setting it again would send the
        // cursor to the end, so only a search changed from elsewhere is written back.
        if (m_search->text() != text)
            m_search->setText(text);
        m_clear->setVisible(!text.isEmpty());
        request();
    });
    connect(&ui, &MainUIState::sidebarChanged, this, [this] {
        // Only the selected look changes; no row comes or goes.
        for (const auto& [key, row] : m_rows)
            row->setSelected(key == RowKey(m_context.ui.sidebar()));
        scrollToSelection();
    });
    // A request that comes while the sidebar is hidden is dropped, not kept for the next time it
    // shows.
    connect(&ui, &MainUIState::searchFocusRequestChanged, this, [this] {
        if (isVisible())
            m_search->setFocus(Qt::ShortcutFocusReason);
    });
    // The Space rows follow the search's results; the counts and the apps follow the
    // records.
    follow(this, request)
        .on(state, &AppState::spacesChanged, &AppState::setsChanged, &AppState::setFocusChanged,
            &AppState::sourceStampsChanged, &AppState::missingSourcesChanged)
        .on(state.prefs(), &Preferences::sortChanged)
        .on(state.running(), &RunningMonitor::runningChanged)
        .on(state.links(), &LinkRouter::routeChanged)
        .on(state.updates(), &UpdateChecker::availableChanged);

    applyColors();
    refresh();
}

SidebarView::~SidebarView() = default;

void SidebarView::buildSearchBar(QVBoxLayout* column)
{
    auto* frame = new SearchBarFrame;
    // eventFilter() casts m_searchBar back to SearchBarFrame, so no other kind of widget may be
    // put here.
    m_searchBar = frame;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    m_magnifier = new QLabel;
    m_magnifier->setFixedSize(13, 13);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("sidebarSearch"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search Spaces and features"));
    m_search->setAccessibleName(QStringLiteral("Search Spaces and features"));
    m_search->setFont(Drawing::systemFont(12.5, QFont::Normal));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // Lets eventFilter() draw the focus ring around the frame and take Down and Return before the
    // field handles them.
    m_search->installEventFilter(this);
    // Files dragged over the field are for the window, which makes Spaces of them.
    m_search->setAcceptDrops(false);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("sidebarClearSearch"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_clear->setIconSize({13, 13});
    m_clear->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    // The first state is read here, since searchChanged reports later changes only.
    m_clear->setVisible(!m_context.ui.search().empty());
    m_search->setText(fromStd(m_context.ui.search()));
    row->addWidget(m_magnifier);
    row->addWidget(m_search, 1);
    row->addWidget(m_clear);

    // textEdited comes from the user's edits and not from setText(), so a search written into the
    // field by the searchChanged handler is not sent back to the state.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_context.ui.setSearch(text.toStdString()); });
    // Clears the state alone; the searchChanged handler then empties the field and hides this
    // button.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_context.ui.setSearch({}); });

    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(10, 4, 10, 6);
    holder->addWidget(frame);
    column->addLayout(holder);
}

bool SidebarView::isSearchFocused() const
{
    return m_search->hasFocus();
}

bool SidebarView::isListFocused() const
{
    return m_list->hasFocus();
}

// The colours end up fixed inside a pixmap, an icon, palettes and a style sheet, none of which
// follow Palette by themselves. Running this again is what brings them up to date after a change
// of scheme.
void SidebarView::applyColors()
{
    const qreal ratio = devicePixelRatioF();
    m_magnifier->setPixmap(symbolPixmap("magnifyingglass", 12.5, Palette::secondaryText(), ratio));
    m_clear->setIcon(symbolIcon("xmark.circle.fill", Palette::secondaryText()));
    QPalette colors = m_search->palette();
    colors.setColor(QPalette::Text, Palette::text());
    colors.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    m_search->setPalette(colors);
    // A slim bar without arrows, in the text colour, as the rest of the sidebar.
    const QColor handle = Drawing::withOpacity(Palette::text(), 0.25);
    // HexArgb writes the handle's colour as #AARRGGBB; the shorter #RRGGBB would lose its opacity
    // and give a solid bar.
    m_list->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 2px 1px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.name(QColor::HexArgb)));
    QPalette nothing = m_nothing->palette();
    nothing.setColor(QPalette::WindowText, Palette::secondaryText());
    m_nothing->setPalette(nothing);
}

// m_wasShown limits the focus change to the first show, so hiding the sidebar and showing it again
// does not pull the focus to the list. A focus widget the window already has is left alone.
void SidebarView::showEvent(QShowEvent* event)
{
    SchemeAware<QWidget>::showEvent(event);
    // The window opens with the list ready for the arrow keys, not with a cursor in
    // the search field, which would otherwise take the focus as the first field.
    if (!m_wasShown && !window()->focusWidget())
        m_list->setFocus(Qt::OtherFocusReason);
    m_wasShown = true;
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::subtleFill());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Palette::border());
}

// Returning true keeps the key from the watched widget, returning false lets it through. Focus
// events are only observed: Qt has moved the focus by the time it sends them, so hasFocus() gives
// the new state for FocusIn and FocusOut alike.
bool SidebarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        static_cast<SearchBarFrame*>(m_searchBar)->setFocused(m_search->hasFocus());
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_search) {
            if (key->key() == Qt::Key_Down) {
                // One press both moves to the list and takes a step there. With nothing listed the
                // focus still moves, but the key goes on to the field.
                m_list->setFocus(Qt::OtherFocusReason);
                return moveSelection(+1);
            }
            // Taken even when the search leads nowhere, so Return never goes on to the field.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                submitSearch();
                return true;
            }
        } else if (watched == m_list && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            return moveSelection(key->key() == Qt::Key_Down ? +1 : -1);
        }
    }
    return SchemeAware<QWidget>::eventFilter(watched, event);
}

// Answers whether the key was used. At either end moveTarget() still gives an entry, so the key is
// taken there too and does not scroll the list. Only the state is written; the sidebarChanged
// handler marks the new row and scrolls to it.
bool SidebarView::moveSelection(int step)
{
    const auto target = lists().moveTarget(step);
    if (!target)
        return false;
    m_context.ui.setSidebar(*target);
    return true;
}

// A Space to reveal goes first. When there is none, or the context has no revealSpace function, an
// entry to select is used if the submission holds one.
void SidebarView::submitSearch()
{
    const SidebarLists::Submission submission = lists().submission();
    if (submission.reveal && m_context.revealSpace)
        m_context.revealSpace(*submission.reveal);
    else if (submission.select)
        m_context.ui.setSidebar(*submission.select);
}

// Rows take no focus of their own, so the list gets it and the arrow keys go on from the clicked
// row.
void SidebarView::select(const SidebarItem& item)
{
    m_context.ui.setSidebar(item);
    m_list->setFocus(Qt::MouseFocusReason);
}

void SidebarView::scrollToSelection()
{
    // Null when the search has filtered the selected entry out; the list then stays where it is.
    SidebarRow* row = rowFor(m_context.ui.sidebar());
    if (!row)
        return;
    // The first row of a section brings its section's title along, so a revealed row
    // never sits under a title cut in half.
    for (const Section& section : m_shown) {
        if (!section.rows.empty() && section.rows.front() == row) {
            m_list->ensureWidgetVisible(section.header, 0, 0);
            break;
        }
    }
    // Comes after the title, so that the row wins when the list is too low to show both. The 8
    // points keep it off the upper and lower edges.
    m_list->ensureWidgetVisible(row, 0, 8);
}

// Rows that come, go or move anywhere in the results can shift others into the shown part or
// change whether there are any, so those signals always request a refresh.
void SidebarView::followSearchResults()
{
    const auto request = [this] { m_refresh.request(); };
    connect(m_results, &QAbstractItemModel::rowsInserted, this, request);
    connect(m_results, &QAbstractItemModel::rowsRemoved, this, request);
    connect(m_results, &QAbstractItemModel::rowsMoved, this, request);
    connect(m_results, &QAbstractItemModel::layoutChanged, this, request);
    connect(m_results, &QAbstractItemModel::modelReset, this, request);
    // Changed data matters only if it reaches the shown rows, and the first changed row decides
    // that: with 8 shown, a change of rows 5 to 12 requests a refresh, one of rows 8 to 12 does
    // not.
    connect(m_results, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        if (first.row() < static_cast<int>(SidebarLists::kShownSpaceResults))
            m_refresh.request();
    });
}

// Starts the section that the following takeRow() calls fill. Titles are the keys under which
// headers are kept, so no two sections may share one. A kept header goes on with the function it
// was made with; add is used for a new one only.
void SidebarView::addSection(const QString& title, std::function<void()> add)
{
    SidebarHeader* header = nullptr;
    if (auto kept = m_spare.headers.extract(title))
        header = kept.mapped();
    else
        header = new SidebarHeader(title, std::move(add));
    m_shown.push_back({title, header, {}});
}

// Needs an addSection() before it, as the row joins the last section. Both make and click are used
// only when no spare has this key, so a kept row still runs its first handler. Callers must
// therefore set whatever can change, such as title, icon, count or dot, on the row they get back.
SidebarRow* SidebarView::takeRow(const RowKey& key, const std::function<SidebarRow*()>& make,
                                 std::function<void()> click)
{
    SidebarRow* row = nullptr;
    auto& spare = m_spare.rows;
    if (const auto kept =
            std::find_if(spare.begin(), spare.end(), [&](const auto& pair) { return pair.first == key; });
        kept != spare.end()) {
        row = kept->second;
        // Out of the spares, or discard() would delete a row that is on show.
        spare.erase(kept);
    } else {
        row = make();
        // Connected once in a row's life; connecting a kept row again would run its action twice
        // per click.
        connect(row, &QAbstractButton::clicked, this, std::move(click));
    }
    row->setSelected(key == RowKey(m_context.ui.sidebar()));
    m_rows.emplace_back(key, row);
    m_shown.back().rows.push_back(row);
    return row;
}

// The item is both the row's key and what a click selects, so the two cannot drift apart.
SidebarRow* SidebarView::takeItemRow(const SidebarItem& item, const std::function<SidebarRow*()>& make)
{
    return takeRow(item, make, [this, item] { select(item); });
}

// To be called once per row, when it is made. The menu is filled anew at each request, so it shows
// the state of that moment.
void SidebarView::showMenuOnRequest(SidebarRow* row, std::function<void(QMenu&)> fill)
{
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this,
            [this, row, fill = std::move(fill)](const QPoint& at) {
                auto* menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                fill(*menu);
                if (menu->isEmpty()) {
                    // A menu that was never shown never closes, so WA_DeleteOnClose would not
                    // remove it.
                    delete menu;
                    return;
                }
                // Returns at once with the menu still open, which is why the menu lives on the
                // heap and deletes itself.
                menu->popup(row->mapToGlobal(at));
            });
}

void SidebarView::refresh()
{
    // A Set row being dragged must outlive its drag; the sidebar catches up after.
    if (SetRow::isDragging()) {
        m_refresh.request();
        return;
    }
    // Read before rows come and go, and put back at the end, so that a refresh does not move the
    // list under the user. A value beyond the scroll bar's range is clamped.
    const int scrolled = m_list->verticalScrollBar()->value();
    // From here to discard() every present row and header is a spare until an add function claims
    // it.
    m_spare.rows = std::move(m_rows);
    m_rows.clear();
    for (const Section& section : m_shown)
        m_spare.headers.emplace(section.title, section.header);
    m_shown.clear();

    const SidebarLists lists = this->lists();
    // The order of these calls is the order on screen. The arrow keys walk
    // SidebarLists::visibleItems(), which has to list the entries in the same order.
    addSpaceResults(lists);
    addLibrary(lists);
    addApps(lists);
    addSets(lists);
    addPages(lists, QStringLiteral("Features"), lists.matchingFeaturePages());
    addPages(lists, QStringLiteral("Settings"), lists.matchingSettingsPages());
    const QString nothing = lists.nothingMatchesText();
    m_nothing->setText(nothing);
    m_nothing->setHidden(nothing.isEmpty());

    placeShown();
    // Hands over what nobody claimed and leaves m_spare empty for the next refresh.
    discard(std::exchange(m_spare, {}));
    m_list->verticalScrollBar()->setValue(scrolled);
}

void SidebarView::addSpaceResults(const SidebarLists& lists)
{
    const std::vector<Space> results = lists.spaceResults();
    if (results.empty())
        return;
    addSection(QStringLiteral("Spaces"), {});
    // With 12 Spaces found this gives 8 rows, with 3 it gives 3.
    const std::size_t shown = std::min(results.size(), SidebarLists::kShownSpaceResults);
    for (std::size_t i = 0; i < shown; ++i) {
        const Space& space = results[i];
        const Uuid id = space.id;
        // Capturing by reference is fine for make, which takeRow() calls at once or not at all.
        // The menu and click handlers run much later and hold the id instead; for a Space that is
        // gone the menu stays empty and does not open.
        const auto make = [&] {
            auto* row =
                new SidebarRow(fromStd(space.displayName()), new SpaceIcon(space, SidebarRow::kIconSize));
            if (m_context.fillSpaceMenu)
                showMenuOnRequest(row, [this, id](QMenu& menu) {
                    if (const auto current = m_context.state.spaceWithID(id))
                        m_context.fillSpaceMenu(menu, *current);
                });
            return row;
        };
        // Not takeItemRow(), as a click reveals the Space instead of selecting a sidebar entry.
        SidebarRow* row = takeRow(id, make, [this, id] {
            if (m_context.revealSpace)
                m_context.revealSpace(id);
        });
        // A kept row may still carry an earlier name or icon. The cast below holds because each
        // row keyed by a Space's id is made above with a SpaceIcon.
        row->setTitle(fromStd(space.displayName()));
        if (auto* icon = static_cast<SpaceIcon*>(row->icon()); icon->space() != space)
            icon->setSpace(space);
    }
}

void SidebarView::addLibrary(const SidebarLists& lists)
{
    const auto library = lists.libraryRows();
    if (library.empty())
        return;
    addSection(QStringLiteral("Library"), {});
    for (const SidebarLists::LibraryRow& entry : library) {
        SidebarRow* row = takeItemRow(entry.item, [&] {
            // as() gives null for an entry of another kind, so whatever is not All gets the play
            // tile.
            const bool all = entry.item.as<SidebarItem::All>() != nullptr;
            auto* icon = new IconTile(
                all ? QStringLiteral("square.grid.2x2.fill") : QStringLiteral("play.fill"),
                all ? QStringLiteral("E5484D") : QStringLiteral("2FA37A"), SidebarRow::kIconSize);
            return new SidebarRow(entry.title, icon);
        });
        row->setBadge(lists.count(entry.item));
    }
}

void SidebarView::addApps(const SidebarLists& lists)
{
    const auto apps = lists.matchingApps();
    if (apps.empty())
        return;
    addSection(QStringLiteral("Apps"), {});
    for (const SourceAppCount& app : apps) {
        const std::string bundleID = app.app.bundleID;
        SidebarRow* row = takeItemRow(SidebarItem::app(bundleID), [&] {
            auto* made = new SidebarRow(fromStd(app.app.name),
                                        new AppIconView(fromStd(app.app.path), SidebarRow::kIconSize));
            made->setContextMenuPolicy(Qt::CustomContextMenu);
            // Looks the app up again by its bundle ID, so the menu uses its present name and path.
            // Once no Space of that app is left, no menu opens.
            connect(made, &QWidget::customContextMenuRequested, this,
                    [this, made, bundleID](const QPoint& at) {
                        for (const SourceAppCount& current : sourceApps(m_context.state.spaces()))
                            if (current.app.bundleID == bundleID)
                                return showAppMenu(current.app, made->mapToGlobal(at));
                    });
            return made;
        });
        row->setTitle(fromStd(app.app.name));
        if (auto* icon = static_cast<AppIconView*>(row->icon()); icon->path() != fromStd(app.app.path))
            icon->setPath(fromStd(app.app.path));
        row->setBadge(app.count);
    }
}

void SidebarView::addSets(const SidebarLists& lists)
{
    if (!lists.showsSetsSection())
        return;
    addSection(QStringLiteral("Sets"), m_context.openNewSetEditor);
    const auto& focus = m_context.state.setFocus();
    for (const SpaceSet& set : lists.matchingSets()) {
        const Uuid id = set.id;
        // The cast holds as long as rows keyed by a Set are made here alone, as SetRow.
        auto* row = static_cast<SetRow*>(takeItemRow(SidebarItem::set(id), [&] {
            // Asks the state for the Set at the time of the drop; if it has been deleted
            // meanwhile, the drop is refused.
            auto* made = new SetRow(set, [this, id](const QStringList& texts) {
                const auto current = m_context.state.setWithID(id);
                return current && dropOnSet(m_context.state, texts, *current);
            });
            // refresh() does nothing but ask again while a row is dragged, so the end of the drag
            // requests the update that was put off.
            connect(made, &SetRow::dragEnded, this, [this] { m_refresh.request(); });
            if (m_context.fillSetMenu)
                showMenuOnRequest(made, [this, id](QMenu& menu) {
                    if (const auto current = m_context.state.setWithID(id))
                        m_context.fillSetMenu(menu, *current);
                });
            return made;
        }));
        row->setSet(set);
        row->setBadge(static_cast<int>(set.spaceIDs.size()));
        row->setDot(focus && focus->setID == id);
    }
    if (lists.showsNewSetRow()) {
        const auto make = [] {
            auto* row = new SidebarRow(QStringLiteral("New Set\u2026"), new PlusTile(SidebarRow::kIconSize));
            row->setObjectName(QStringLiteral("newSetRow"));
            row->setToolTip(QStringLiteral("Group Spaces you use together, like everything for Work"));
            return row;
        };
        // The key is not a sidebar item, so this row never shows as selected; a click opens the
        // editor and leaves the selection alone.
        takeRow(NewSetRow{}, make, [this] {
            if (m_context.openNewSetEditor)
                m_context.openNewSetEditor();
        });
    }
}

void SidebarView::addPages(const SidebarLists& lists, const QString& title, const std::vector<AppPage>& pages)
{
    if (pages.empty())
        return;
    addSection(title, {});
    for (AppPage page : pages) {
        const SidebarItem item = SidebarItem::page(page);
        SidebarRow* row = takeItemRow(item, [page] {
            // The ovl:: is needed, as the parameter title hides the function of that name.
            return new SidebarRow(
                fromUtf8(ovl::title(page)),
                new IconTile(fromUtf8(symbol(page)), fromUtf8(colorHex(page)), SidebarRow::kIconSize));
        });
        row->setBadge(lists.count(item));
        row->setDot(lists.hasDot(page));
    }
}

// Compares the layout with the wanted order first and leaves it untouched if they agree. The 1
// added is the stretch: two sections of three rows make 8 widgets, with the label 9, so 10 items
// are expected.
void SidebarView::placeShown()
{
    std::vector<QWidget*> order;
    for (const Section& section : m_shown) {
        order.push_back(section.header);
        order.insert(order.end(), section.rows.begin(), section.rows.end());
    }
    order.push_back(m_nothing);
    bool inPlace = m_sections->count() == static_cast<int>(order.size()) + 1;
    for (std::size_t i = 0; inPlace && i < order.size(); ++i)
        inPlace = m_sections->itemAt(static_cast<int>(i))->widget() == order[i];
    if (inPlace)
        return;
    // Taken out and put back in order; no widget is made again.
    for (QWidget* widget : order)
        m_sections->removeWidget(widget);
    // Inserting from index 0 pushes unclaimed spares behind the wanted widgets, where discard()
    // takes them out, and keeps the stretch last. New widgets get their parent here.
    for (std::size_t i = 0; i < order.size(); ++i)
        m_sections->insertWidget(static_cast<int>(i), order[i]);
}

// Hides the widgets at once but leaves deleting them to the event loop, so a row is not destroyed
// while one of its own signals is still being handled.
void SidebarView::discard(Spare spare)
{
    const auto let = [this](QWidget* widget) {
        m_sections->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    };
    for (const auto& [key, row] : spare.rows)
        let(row);
    for (const auto& [title, header] : spare.headers)
        let(header);
}

// The actions run after this function has returned, so they hold copies of the bundle ID and path;
// app may be gone by then. The captured state refers to the AppState itself, not to a local.
void SidebarView::showAppMenu(const SourceApp& app, const QPoint& at)
{
    const QString name = fromStd(app.name);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AppState& state = m_context.state;
    const std::string bundleID = app.bundleID;
    menu->addAction(QStringLiteral("Open All %1 Spaces").arg(name), this,
                    [&state, bundleID] { state.spaceCommands().openAllSpaces(bundleID); });
    menu->addAction(QStringLiteral("Quit All %1 Spaces").arg(name), this, [&state, bundleID] {
        // Not waiting, not forcing, not asking: a copy that declines to quit runs on.
        for (const Space& space : state.spaces())
            if (space.source.bundleID == bundleID && state.running().isRunning(space.id))
                state.spaceCommands().askToQuit(space.id);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("New %1 Space\u2026").arg(name), this, [this, path = app.path] {
        if (m_context.newSpaceFromApp)
            m_context.newSpaceFromApp(path);
    });
    menu->popup(at);
}

// Like the lookups below, tells what the last refresh() built, which may lag behind a change whose
// refresh is still to come.
QStringList SidebarView::sectionTitles() const
{
    QStringList titles;
    for (const Section& section : m_shown)
        titles << section.title;
    return titles;
}

// The pointers hold until a refresh discards the rows. An unknown title, or a section not on show,
// gives an empty list.
std::vector<SidebarRow*> SidebarView::rows(const QString& sectionTitle) const
{
    for (const Section& section : m_shown)
        if (section.title == sectionTitle)
            return section.rows;
    return {};
}

SidebarHeader* SidebarView::header(const QString& sectionTitle) const
{
    for (const Section& section : m_shown)
        if (section.title == sectionTitle)
            return section.header;
    return nullptr;
}

// Finds entries only; Space results and the "New Set…" row have keys of other kinds. Null when the
// entry is not listed.
SidebarRow* SidebarView::rowFor(const SidebarItem& item) const
{
    for (const auto& [key, row] : m_rows)
        if (key == RowKey(item))
            return row;
    return nullptr;
}

// isHidden() asks whether the label itself was hidden, so the answer is right even while the
// window is not on screen, when isVisible() would be false.
QString SidebarView::nothingMatchesShown() const
{
    return m_nothing->isHidden() ? QString() : m_nothing->text();
}

} // namespace ovl

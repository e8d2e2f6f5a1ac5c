/*
 * Builds the main window's sidebar, toolbar and detail area, and keeps them in step with the
 * application and navigation state. Controls write to that state or call the context's callbacks;
 * change signals then request a refresh, which works out titles, buttons and the visible pane
 * afresh. The detail area is a stack of the Space list with its inspector and, while the sidebar
 * selects one, a page. File drags set a flag in the navigation state that shows the overlay, and a
 * drop is turned into a new Space or a restore after the drag has ended.
 */
#include "ui/main/MainView.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/KeyNames.h"
#include "ui/foundation/PageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/main/AlertPresenter.h"
#include "ui/main/DetailColumns.h"
#include "ui/main/DropOverlay.h"
#include "ui/main/PageContents.h"
#include "ui/newspace/NewSpacePresenter.h"
#include "ui/sets/SetEditorPresenter.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/spaces/SpaceMenu.h"
#include "ui/spaces/SpacesContentView.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Calls `visit` with each Space a list item stands for; Running stands for every Space,
// not only those that run. The whole list is walked in place: the subtitle asks at
// every refresh, and a copy of every Space is costly with a thousand of them.
template <class Visit> void forEachSpaceOf(const SidebarItem& sidebar, const AppState& state, Visit visit)
{
    // A Set that no longer exists gets no visits, so it counts as empty and not as every Space.
    if (const auto* set = sidebar.as<SidebarItem::Set>()) {
        if (const auto found = state.setWithID(set->setID))
            for (const Space& space : state.spacesInSet(*found))
                visit(space);
        return;
    }
    // Stays null for All Spaces and for Running, which makes the test below let every Space
    // through.
    const auto* app = sidebar.as<SidebarItem::App>();
    for (const Space& space : state.spaces())
        if (!app || space.source.bundleID == app->bundleID)
            visit(space);
}

// "4 Spaces · 2 open", "1 Space · none open".
QString countText(std::size_t spaces, std::size_t open)
{
    QString text = QString::number(spaces) + QStringLiteral(" Space");
    // Zero takes the plural too: an empty Set reads "0 Spaces · none open".
    if (spaces != 1)
        text += QLatin1Char('s');
    text += QStringLiteral(" \u00B7 ");
    text += open > 0 ? QString::number(open) + QStringLiteral(" open") : QStringLiteral("none open");
    return text;
}

// A drag the window takes: one that carries at least one file.
bool carriesFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    // Links to web pages are URLs as well, so having URLs is not enough; one must name a local
    // file.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QToolButton* toolButton(const QString& objectName, const QString& text, const QString& help)
{
    // Made without a parent; adding it to the toolbar's row gives it to the bar, which then owns
    // it.
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolTip(help);
    button->setAutoRaise(true);
    // Reachable with the Tab key, while a click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setIconSize({17, 17});
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

MainView::MainView(MainViewContext context, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_context(std::move(context)), m_refresh([this] { refresh(); })
{
    setAcceptDrops(true);

    SidebarContext sidebar{.state = m_context.state, .ui = m_context.ui};
    sidebar.revealSpace = m_context.revealSpace;
    sidebar.newSpace = m_context.newSpace;
    sidebar.newSpaceFromApp = m_context.newSpaceFromApp;
    sidebar.openNewSetEditor = m_context.openNewSetEditor;
    sidebar.checkForUpdates = m_context.checkForUpdates;
    // Holds a copy of the callback, which may be empty; in that case reporting does nothing. The
    // draft names the kind of request and leaves the rest blank.
    sidebar.reportBug = [show = m_context.showSupport] {
        if (show)
            show(SupportDraft{SupportRequest::Kind::problem, {}, {}, std::nullopt, std::nullopt});
    };
    // The actions are copied into the closure, while the entries are made from the Space passed at
    // each call and so match its state then.
    sidebar.fillSpaceMenu = [actions = spaceActions(m_context)](QMenu& menu, const Space& space) {
        populateMenu(menu, spaceMenuEntries(space, actions));
    };
    sidebar.fillSetMenu = [actions = setActions(m_context)](QMenu& menu, const SpaceSet& set) {
        populateSetMenu(menu, set, actions);
    };
    m_sidebar = new SidebarView(std::move(sidebar));

    m_detail = new QWidget;
    auto* detail = new QVBoxLayout(m_detail);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(0);
    detail->addWidget(buildToolbar());

    m_stack = new QStackedWidget;
    m_listPane = new QSplitter(Qt::Horizontal);
    m_listPane->setChildrenCollapsible(false);
    m_listPane->setHandleWidth(1);
    m_spacesContent = makeSpacesContent(m_context, nullptr);
    m_inspector = makeInspector(m_context, nullptr);
    m_inspector->setMinimumWidth(kInspectorMinimumWidth);
    m_inspector->setMaximumWidth(kInspectorMaximumWidth);
    m_listPane->addWidget(m_spacesContent);
    m_listPane->addWidget(m_inspector);
    // Extra width goes to the Space list; the inspector keeps its own, within the limits set
    // above.
    m_listPane->setStretchFactor(0, 1);
    m_listPane->setStretchFactor(1, 0);
    m_listPane->setSizes({600, kInspectorIdealWidth});
    m_stack->addWidget(m_listPane);
    detail->addWidget(m_stack, 1);

    m_columns = new QSplitter(Qt::Horizontal);
    m_columns->setChildrenCollapsible(false);
    m_columns->setHandleWidth(1);
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(m_detail);
    m_columns->setStretchFactor(0, 0);
    // The same division one level up: widening the window widens the detail area and leaves the
    // sidebar as it is.
    m_columns->setStretchFactor(1, 1);
    m_columns->setSizes({SidebarView::kIdealWidth, 900});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_columns);

    // Belongs to the window but to no layout, so that it can lie over both columns. resizeEvent
    // has to place it.
    m_overlay = new DropOverlay(this);
    m_overlay->hide();

    m_alerts = new AlertPresenter(m_context.state, *this, m_context.showSupport, this);
    m_newSpace = new NewSpacePresenter(NewSpaceContext{m_context.state, m_context.revealSpace}, m_context.ui,
                                       this, this);
    m_setEditor = new SetEditorPresenter(setActions(m_context), *this, this);

    setAutoFillBackground(true);
    // Sets icons on the toolbar's buttons, so it must come after buildToolbar has made them.
    applyColors();

    const auto request = [this] { m_refresh.request(); };
    AppState& state = m_context.state;
    MainUIState& ui = m_context.ui;
    connect(&ui, &MainUIState::sidebarChanged, this, request);
    connect(&ui, &MainUIState::showsInspectorChanged, this, request);
    // Drag feedback changes the overlay alone and is applied at once, without a refresh. Raising
    // it puts it above any sibling stacked over it since.
    connect(&ui, &MainUIState::isDropTargetedChanged, this, [this] {
        m_overlay->setVisible(m_context.ui.isDropTargeted());
        m_overlay->raise();
    });
    follow(this, request)
        .on(state, &AppState::spacesChanged, &AppState::setsChanged)
        .on(state.running(), &RunningMonitor::runningChanged)
        .on(state.prefs(), &Preferences::viewModeChanged);
    // The signals report changes only, so the first state has to be read here.
    refresh();
}

MainView::~MainView() = default;

QWidget* MainView::buildToolbar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("mainToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 14, 10);
    row->setSpacing(6);

    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("mainTitle"));
    // App and Set names may contain characters that look like markup; plain text shows them
    // literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Drawing::systemFont(15, QFont::Bold));
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("mainSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(Drawing::systemFont(11.5, QFont::Normal));
    // Borrows the placeholder role, to which applyColors gives the secondary text colour, so the
    // label follows the palette without a colour of its own.
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    row->addLayout(heading);
    row->addStretch(1);

    const QString viewHelp = QStringLiteral("Show Spaces as a grid or a list");
    auto* grid = toolButton(QStringLiteral("gridButton"), QStringLiteral("Grid"), viewHelp);
    auto* list = toolButton(QStringLiteral("listButton"), QStringLiteral("List"), viewHelp);
    // A button group is exclusive by default, so checking one mode unchecks the other. The group
    // does not own the buttons; the bar does.
    auto* modes = new QButtonGroup(bar);
    for (QToolButton* button : {grid, list}) {
        button->setCheckable(true);
        modes->addButton(button);
        row->addWidget(button);
    }
    // Writes the preference and leaves the view alone; viewModeChanged then leads to the refresh
    // that checks the right button.
    connect(grid, &QToolButton::clicked, this,
            [this] { m_context.state.prefs().setViewMode(SpaceViewMode::Grid); });
    connect(list, &QToolButton::clicked, this,
            [this] { m_context.state.prefs().setViewMode(SpaceViewMode::List); });
    m_grid = grid;
    m_listMode = list;

    m_more =
        toolButton(QStringLiteral("moreButton"), QStringLiteral("More"), QStringLiteral("Sort and more"));
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* moreMenu = new QMenu(m_more);
    // Built afresh each time it opens, so its checks and enabled states are current.
    connect(moreMenu, &QMenu::aboutToShow, this, [this, moreMenu] {
        // The actions belong to the child menu of the last build, so clear() takes them out
        // without deleting them. Deleting that child below is what frees them, together with its
        // Sort By submenu.
        moreMenu->clear();
        for (QMenu* old : moreMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            old->deleteLater();
        // This menu is not shown itself; it owns the actions that moreMenu displays. It must
        // therefore live as long as they are on show, and stays a child of moreMenu until the next
        // opening.
        QMenu* fresh = buildMoreMenu(moreMenu);
        for (QAction* action : fresh->actions())
            moreMenu->addAction(action);
    });
    m_more->setMenu(moreMenu);
    row->addWidget(m_more);

    auto* newSpace = toolButton(QStringLiteral("toolbarNewSpaceButton"), QStringLiteral("New Space"),
                                QStringLiteral("Make a new Space (%1)").arg(keys::newSpace()));
    newSpace->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(newSpace, &QToolButton::clicked, this, [this] {
        if (m_context.newSpace)
            m_context.newSpace();
    });
    row->addWidget(newSpace);
    m_newSpaceButton = newSpace;

    auto* inspector = toolButton(QStringLiteral("inspectorButton"), QStringLiteral("Inspector"),
                                 QStringLiteral("Show or hide the Space details"));
    inspector->setCheckable(true);
    // Flips the navigation state and not the button's own check, which the click has already
    // changed. The refresh that follows sets the check from that state, so the two agree.
    connect(inspector, &QToolButton::clicked, this,
            [this] { m_context.ui.setShowsInspector(!m_context.ui.showsInspector()); });
    row->addWidget(inspector);
    m_inspectorToggle = inspector;
    return bar;
}

QMenu* MainView::buildMoreMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    AppState& state = m_context.state;
    QMenu* sort = menu->addMenu(QStringLiteral("Sort By"));
    // An action group is exclusive by default, so the checks act as a single choice among the four
    // orders.
    auto* orders = new QActionGroup(sort);
    const std::pair<SpaceSort, QString> choices[] = {
        {SpaceSort::Manual, QStringLiteral("Shortcut order")},
        {SpaceSort::Name, QStringLiteral("Name")},
        {SpaceSort::App, QStringLiteral("App")},
        {SpaceSort::Recent, QStringLiteral("Recently opened")},
    };
    for (const auto& [order, title] : choices) {
        // The order is copied into the lambda, since `choices` is gone by the time the action is
        // triggered.
        QAction* action =
            sort->addAction(title, &state, [&state, order = order] { state.prefs().setSort(order); });
        action->setCheckable(true);
        action->setChecked(state.prefs().sort() == order);
        orders->addAction(action);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open All Spaces"), &state,
                    [&state] { state.spaceCommands().openAllSpaces(); });
    QAction* quitAll = menu->addAction(QStringLiteral("Quit All Spaces"), this, [this] { quitAllSpaces(); });
    // Enabled only if something runs at the moment of building, which is enough because the menu
    // is rebuilt at each opening.
    quitAll->setEnabled(!state.running().running().empty());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Restore from Backup\u2026"), this, [this] {
        if (m_context.restoreFromBackup)
            m_context.restoreFromBackup();
    });
    menu->addAction(QStringLiteral("Space Switcher"), this, [this] {
        if (m_context.showSwitcher)
            m_context.showSwitcher();
    });
    return menu;
}

void MainView::quitAllSpaces()
{
    // Asks, without waiting or forcing: a copy that declines keeps running.
    AppState& state = m_context.state;
    // Walks a copy, so a change to the list of Spaces while copies are asked to quit cannot upset
    // the loop.
    for (const Space& space : std::vector<Space>(state.spaces()))
        if (state.running().isRunning(space.id))
            state.spaceCommands().askToQuit(space.id);
}

QString MainView::title(const SidebarItem& sidebar, const AppState& state)
{
    if (const auto* app = sidebar.as<SidebarItem::App>()) {
        // The name comes from the Spaces made from the app. If none is left while the sidebar
        // still selects it, the plain "Spaces" below stands in.
        for (const SourceAppCount& source : sourceApps(state.spaces()))
            if (source.app.bundleID == app->bundleID)
                return QString::fromStdString(source.app.name);
        return QStringLiteral("Spaces");
    }
    if (const auto* set = sidebar.as<SidebarItem::Set>()) {
        // The Set may have been deleted while still selected, and then a neutral word is shown.
        const auto found = state.setWithID(set->setID);
        return found ? QString::fromStdString(found->emoji + " " + found->name) : QStringLiteral("Set");
    }
    // The qualified call reaches the free function, which the member of the same name would
    // otherwise hide.
    if (const auto* page = sidebar.as<SidebarItem::Page>())
        return fromUtf8(ovl::title(page->page));
    if (sidebar.as<SidebarItem::Running>())
        return QStringLiteral("Running");
    return QStringLiteral("All Spaces");
}

QString MainView::windowTitleFor(const SidebarItem& sidebar, const AppState& state)
{
    // For a Set this is replaced below by its bare name: one called "Work" gives "Work –
    // Ombrivel". A deleted Set keeps the neutral word from title().
    QString name = title(sidebar, state);
    // A Set is named without its emoji, which title bars and readers show poorly.
    if (const auto* set = sidebar.as<SidebarItem::Set>())
        if (const auto found = state.setWithID(set->setID))
            name = QString::fromStdString(found->name);
    return name + QStringLiteral(" \u2013 Ombrivel");
}

QString MainView::subtitle(const SidebarItem& sidebar, const AppState& state)
{
    // An empty result makes refresh hide the label, so pages and a window without Spaces show no
    // count.
    if (sidebar.as<SidebarItem::Page>() || state.spaces().empty())
        return {};
    std::size_t spaces = 0;
    std::size_t open = 0;
    forEachSpaceOf(sidebar, state, [&](const Space& space) {
        ++spaces;
        if (state.running().isRunning(space.id))
            ++open;
    });
    return countText(spaces, open);
}

MainView::DropAction MainView::dropAction(const QList<QUrl>& urls)
{
    // The first URL alone decides what the drop does; further files are not looked at.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return {};
    // A bundle is a folder; its URL may end in a slash, which hides its extension.
    const QString path = QDir::cleanPath(urls.front().toLocalFile());
    // The suffix is what follows the last dot, compared with regard to case.
    // "/Backups/Mail.ombrix/" loses its slash above and is restored, while
    // "/Applications/Mail.app" starts a new Space.
    const auto kind = QFileInfo(path).suffix() == QLatin1String("ombrix") ? DropAction::Kind::restoreBackup
                                                                          : DropAction::Kind::newSpace;
    return {kind, std::filesystem::path(path.toStdString())};
}

bool MainView::handleDrop(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return false;
    // Worked out now and copied into the timer's lambda, because `urls` belongs to the caller and
    // may be gone when it runs. With `this` as the timer's context, the call is dropped if the
    // view is destroyed first.
    const DropAction action = dropAction(urls);
    // The drop is taken at once; what it starts runs on its own, after the drag ended.
    QTimer::singleShot(0, this, [this, action] {
        if (action.kind == DropAction::Kind::restoreBackup && m_context.restoreBackupFile)
            m_context.restoreBackupFile(action.file);
        else if (action.kind == DropAction::Kind::newSpace && m_context.newSpaceFromApp)
            m_context.newSpaceFromApp(action.file);
    });
    // Means that the drop was accepted, not that its work has begun.
    return true;
}

void MainView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Kept for dropEvent, in case the drop itself brings no URLs.
    m_draggedFiles = event->mimeData()->urls();
    m_context.ui.setIsDropTargeted(true);
}

void MainView::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // The drag is over for this window, so a later drop must not fall back on its files.
    m_draggedFiles.clear();
    m_context.ui.setIsDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void MainView::dropEvent(QDropEvent* event)
{
    // No leave event follows a drop, so the overlay has to be taken down here, before the drop can
    // be refused.
    m_context.ui.setIsDropTargeted(false);
    QList<QUrl> files = event->mimeData()->urls();
    // Some programs hand their data over once, when the drag enters, and answer the
    // drop's own request with nothing: the files are those the drag brought in.
    if (files.isEmpty())
        files = m_draggedFiles;
    // Cleared once the fallback has been read, so these files cannot be taken for those of the
    // next drag.
    m_draggedFiles.clear();
    if (!handleDrop(files)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

QString MainView::shownTitle() const
{
    return m_title->text();
}

QString MainView::shownSubtitle() const
{
    // isHidden reports whether the label itself was hidden, whereas isVisible would also be false
    // while the window is not yet on screen.
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

bool MainView::showsPage() const
{
    return m_page && m_stack->currentWidget() == m_page;
}

bool MainView::showsInspector() const
{
    // The inspector lies in the list pane, so a page covers it even though its own hidden flag is
    // unchanged.
    return !showsPage() && !m_inspector->isHidden();
}

// Derives everything from the current state and keeps no note of what changed, so it can run at
// any time and repeatedly. The sidebar, Space, Set, running and view mode signals all lead here.
void MainView::refresh()
{
    const SidebarItem& sidebar = m_context.ui.sidebar();
    const AppState& state = m_context.state;
    m_title->setText(title(sidebar, state));
    setWindowTitle(windowTitleFor(sidebar, state));
    const QString subtitle = MainView::subtitle(sidebar, state);
    m_subtitle->setText(subtitle);
    m_subtitle->setHidden(subtitle.isEmpty());

    const bool page = sidebar.as<SidebarItem::Page>() != nullptr;
    const bool hasSpaces = !state.spaces().empty();
    m_grid->setVisible(!page);
    m_listMode->setVisible(!page);
    m_more->setVisible(!page);
    m_inspectorToggle->setVisible(!page && hasSpaces);
    const bool grid = state.prefs().viewMode() == SpaceViewMode::Grid;
    // setChecked does not emit clicked, so this does not write the preference back. An exclusive
    // group refuses to uncheck its checked button: going from grid to list, the first call has no
    // effect and the second checks the list, which releases the grid.
    m_grid->setChecked(grid);
    m_listMode->setChecked(!grid);
    m_inspectorToggle->setChecked(m_context.ui.showsInspector());
    showDetail();
}

void MainView::showDetail()
{
    const SidebarItem& sidebar = m_context.ui.sidebar();
    if (const auto* page = sidebar.as<SidebarItem::Page>()) {
        // The page view is built when a page is first selected and then reused from page to page,
        // until a list is selected again.
        if (!m_page) {
            m_page =
                new PageView(page->page, [this](AppPage shown) { return makePageContent(shown, m_context); });
            m_stack->addWidget(m_page);
        } else if (m_page->page() != page->page) {
            m_page->setPage(page->page);
        }
        m_stack->setCurrentWidget(m_page);
        return;
    }
    // The list is brought to the front before the page is taken out, so the stack does not have to
    // pick a replacement.
    m_stack->setCurrentWidget(m_listPane);
    if (m_page) {
        // Coming back to a page later shows it as new.
        m_stack->removeWidget(m_page);
        // Deletion waits for the event loop, as the change of selection may have started inside
        // the page. The pointer is reset at once, so showsPage turns false and the next page gets
        // a new view.
        m_page->deleteLater();
        m_page = nullptr;
    }
    // Without Spaces there is nothing to detail, so the inspector hides but the user's choice
    // stays in the navigation state. It returns with the first Space if it was on.
    m_inspector->setVisible(m_context.ui.showsInspector() && !m_context.state.spaces().empty());
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At 1000 by 700 with an inset of 14, the overlay covers 972 by 672 from the point (14, 14).
    m_overlay->setGeometry(rect().adjusted(DropOverlay::kInset, DropOverlay::kInset, -DropOverlay::kInset,
                                           -DropOverlay::kInset));
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The memory of running copies is sampled only while someone can see it.
    m_context.state.setMainWindowVisible(true);
}

void MainView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_context.state.setMainWindowVisible(false);
}

void MainView::applyColors()
{
    // Starts from the present palette, so the roles not named here keep their colours.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    colors.setColor(QPalette::WindowText, Palette::text());
    colors.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    colors.setColor(QPalette::Highlight, Palette::accent());
    setPalette(colors);
    // The icons are made in one fixed colour, so they have to be made again whenever the text
    // colour changes.
    const QColor ink = Palette::text();
    m_grid->setIcon(symbolIcon("square.grid.2x2", ink));
    m_listMode->setIcon(symbolIcon("list.bullet", ink));
    m_more->setIcon(symbolIcon("ellipsis.circle", ink));
    m_newSpaceButton->setIcon(symbolIcon("plus", ink));
    m_inspectorToggle->setIcon(symbolIcon("sidebar.right", ink));
}

} // namespace ovl

/*
 * Builds the popover's widgets once, from header to footer, then keeps them current along two
 * paths. A change in the filtered list adds, drops or reorders row widgets at once; that and other
 * state changes also queue a rebuild, which decides the visible sections and refills their text.
 * Static functions make those decisions from the values they are given, and the view applies them.
 * Controls that open something close the popover first, while quitting and locking leave it open.
 * The app in front is asked for at each showing, and its answer leads to another rebuild.
 */
#include "ui/menubar/MenuBarPanel.h"

#include "model/preferences/Preferences.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "state/LockCommands.h"
#include "state/SpaceCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/AppIconView.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/VisualEffectBackground.h"
#include "ui/menubar/MenuRowButton.h"
#include "ui/menubar/MenuSetChips.h"
#include "ui/menubar/MenuSpaceRow.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace {

constexpr int kPanelWidth = 350;
constexpr int kListMaxHeight = 380;

// Drawn at the pixel ratio of the widget it is meant for, so that it stays sharp on a dense
// screen.
QPixmap symbol(std::string_view name, qreal points, const QColor& color, const QWidget& on)
{
    return symbolPixmap(name, points, color, on.devicePixelRatioF());
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// A Space runs when the map has an entry under its copy's bundle ID. The source app's own ID plays
// no part, so the original app running does not count.
bool runs(const Space& space, const RunningMonitor::RunningMap& running)
{
    return running.count(space.copyBundleID()) != 0;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // applyColors finds the dividers by this name; a line without it would keep its default
    // colour.
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

// A section that shows or hides as one: a divider above its content.
QWidget* dividedSection(QWidget* content)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(divider());
    layout->addWidget(content);
    return section;
}

// Makes the button without an icon, since icons depend on the colour scheme and come from
// applyColors. An empty text makes it icon-only, and such buttons need an accessible name from the
// caller.
QToolButton* footerButton(const QString& objectName, const QString& text)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    button->setAutoRaise(true);
    // The small control size.
    button->setFont(Drawing::systemFont(11, QFont::Normal));
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

// Goes through the Spaces in the state's order and asks those the predicate picks. Quitting
// everything and quitting one app's copies differ only in that predicate.
void quitRunning(AppState& state, const std::function<bool(const Space&)>& chosen)
{
    // A Space that does not run is left alone by askToQuit itself.
    for (const Space& space : state.spaces())
        if (chosen(space))
            state.spaceCommands().askToQuit(space.id);
}

} // namespace

// --- What the panel decides ---

QString MenuBarPanel::subtitle(std::size_t running, std::size_t total)
{
    // The empty case is settled first, so the texts below always have at least one Space to count.
    // With 2 of 5 running the result is "2 of 5 open"; with none running, 1 gives "1 Space, none
    // open" and 3 gives "3 Spaces, none open".
    if (total == 0)
        return QStringLiteral("No Spaces yet");
    if (running > 0)
        return QStringLiteral("%1 of %2 open").arg(running).arg(total);
    return QStringLiteral("%1 Space%2, none open")
        .arg(total)
        .arg(total == 1 ? QString() : QStringLiteral("s"));
}

std::vector<MenuBarPanel::QuitAllItem> MenuBarPanel::quitAllItems(const std::vector<Space>& spaces,
                                                                  const RunningMonitor::RunningMap& running)
{
    std::vector<QuitAllItem> items;
    for (const SourceAppCount& entry : sourceApps(spaces)) {
        // An app earns its item as soon as one Space made from it runs; the scan stops at the
        // first such Space. Apps whose copies are all closed are left out, as their item would
        // have nothing to quit.
        const bool someRuns = std::any_of(spaces.begin(), spaces.end(), [&](const Space& space) {
            return space.source.bundleID == entry.app.bundleID && runs(space, running);
        });
        if (someRuns)
            items.push_back(
                {entry.app.bundleID, QStringLiteral("Quit All %1 Copies").arg(fromStd(entry.app.name))});
    }
    return items;
}

MenuBarPanel::Sections MenuBarPanel::sections(std::size_t spaces, std::size_t sets, bool frontmostApp,
                                              bool releaseOnOffer, std::size_t running,
                                              std::size_t lockableRunning)
{
    // The empty state and the list exclude each other, as both hang on the same count. The
    // threshold is inclusive: 7 Spaces show no search field, 8 do.
    Sections shown;
    shown.setChips = sets > 0;
    shown.emptyState = spaces == 0;
    shown.list = spaces > 0;
    shown.searchField = spaces >= kSearchFieldThreshold;
    shown.cloneRow = frontmostApp;
    shown.updateRow = releaseOnOffer;
    shown.quitAll = running > 0;
    shown.lockButton = lockableRunning > 0;
    return shown;
}

QString MenuBarPanel::switcherToolTip(const std::optional<KeyCombo>& shortcut)
{
    // Without a shortcut the tip is the bare name; with one, the shortcut's text follows in
    // brackets.
    QString tip = QStringLiteral("Space switcher");
    if (shortcut)
        tip += QStringLiteral(" (%1)").arg(fromStd(shortcut->text()));
    return tip;
}

void MenuBarPanel::quitEverySpace(AppState& state)
{
    quitRunning(state, [](const Space&) { return true; });
}

void MenuBarPanel::quitCopies(AppState& state, const std::string& sourceBundleID)
{
    // The predicate is used only during this call, so it can hold the bundle ID by reference.
    quitRunning(state,
                [&sourceBundleID](const Space& space) { return space.source.bundleID == sourceBundleID; });
}

// --- The view ---

MenuBarPanel::MenuBarPanel(SpaceListModel& spaces, Actions actions, std::function<void()> close,
                           QWidget* parent)
    : SchemeColored<QWidget>(parent), m_state(spaces.state()), m_listed(new SpaceListProxy(spaces, this)),
      m_actions(std::move(actions)), m_close(std::move(close))
{
    // Set before the list's signals are connected, so it starts no sync of its own; the syncRows
    // call at the end of the constructor makes the rows in this order.
    m_listed->setOrder(m_state.prefs().sort());
    setObjectName(QStringLiteral("MenuBarPanel"));
    setFixedWidth(kPanelWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new VisualEffectBackground(VisualEffectBackground::Material::popover,
                                                  VisualEffectBackground::Blending::behindWindow);
    outer->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    column->addWidget(divider());
    buildBody(column);
    buildFooter(column);
    // Has to follow the three build functions, because it sets icons and colours through the
    // widget pointers they fill in.
    applyColors();

    // The rows follow the list at once; the rest of the panel, its size among it, is
    // built again after a change.
    const auto listChanged = [this] {
        syncRows();
        scheduleRebuild();
    };
    // These signals cover rows that come, go or change places. A change of data within a row is
    // not followed here, as it alters neither which rows exist nor their order.
    connect(m_listed, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(m_listed, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(m_listed, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(m_listed, &QAbstractItemModel::layoutChanged, this, listChanged);
    connect(m_listed, &QAbstractItemModel::modelReset, this, listChanged);
    // The new order goes to the proxy alone; the row widgets follow when the proxy reports the
    // change through the signals above.
    connect(&m_state.prefs(), &Preferences::sortChanged, this,
            [this] { m_listed->setOrder(m_state.prefs().sort()); });
    const auto changed = [this] { scheduleRebuild(); };
    follow(this, changed)
        .on(m_state, &AppState::spacesChanged, &AppState::setsChanged, &AppState::lockedSpacesChanged)
        .on(m_state.running(), &RunningMonitor::runningChanged)
        .on(m_state.updates(), &UpdateChecker::availableChanged)
        .on(m_state.prefs(), &Preferences::switcherShortcutChanged);
    // The rows come first because this call also fixes the list's height, which rebuild needs when
    // it ends by fitting the panel to its content.
    syncRows();
    rebuild();
}

MenuBarPanel::~MenuBarPanel() = default;

std::function<void()> MenuBarPanel::closingFirst(std::function<void()> then) const
{
    // The returned handler carries its own copy of the close function and runs it before the
    // action, so the popover is told to go before a window, a sheet or the switcher comes up.
    return [close = m_close, then = std::move(then)] {
        close();
        then();
    };
}

void MenuBarPanel::buildHeader(QVBoxLayout* column)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(10);
    row->addWidget(new Logo(26));

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* title = new QLabel(QStringLiteral("Ombrivel"));
    title->setFont(Drawing::systemFont(13.5, QFont::Bold));
    m_subtitle = new QLabel;
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setFont(Drawing::systemFont(11, QFont::Normal));
    names->addWidget(title);
    names->addWidget(m_subtitle);
    row->addLayout(names);
    row->addStretch(1);

    m_switcherButton = footerButton(QStringLiteral("switcherButton"), QString());
    m_switcherButton->setAccessibleName(QStringLiteral("Space switcher"));
    connect(m_switcherButton, &QToolButton::clicked, this,
            closingFirst([this] { m_actions.showSwitcher(); }));
    row->addWidget(m_switcherButton);

    m_settingsButton = footerButton(QStringLiteral("settingsButton"), QString());
    m_settingsButton->setToolTip(QStringLiteral("Settings"));
    m_settingsButton->setAccessibleName(QStringLiteral("Settings"));
    connect(m_settingsButton, &QToolButton::clicked, this,
            closingFirst([this] { m_actions.showPage(AppPage::general); }));
    row->addWidget(m_settingsButton);
    column->addWidget(header);
}

// Gives back two things: the button, and through `row` the layout already installed in it. The
// pointer passed in is overwritten, so callers start with null and add their widgets afterwards.
MenuRowButton* MenuBarPanel::makeRowButton(const QString& objectName, QHBoxLayout*& row)
{
    auto* button = new MenuRowButton;
    button->setObjectName(objectName);
    row = new QHBoxLayout;
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(10);
    button->setContentLayout(row);
    return button;
}

void MenuBarPanel::buildBody(QVBoxLayout* column)
{
    // The Set chips with a divider below, shown while some Set exists.
    m_setChipsSection = new QWidget;
    auto* chipsLayout = new QVBoxLayout(m_setChipsSection);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(0);
    // The chips are handed the close function itself, as the rows are, while the panel's own
    // buttons go through closingFirst.
    chipsLayout->addWidget(new MenuSetChips(m_state, m_close));
    chipsLayout->addWidget(divider());
    column->addWidget(m_setChipsSection);

    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(22, 22, 22, 22);
    empty->setSpacing(8);
    m_emptySymbol = new QLabel;
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptySymbol);
    auto* pitch = new QLabel(QStringLiteral("Run multiple copies of any app"));
    pitch->setFont(Drawing::systemFont(13, QFont::DemiBold));
    pitch->setAlignment(Qt::AlignCenter);
    empty->addWidget(pitch);
    auto* makeSpace = new QPushButton(QStringLiteral("Make a Space…"));
    makeSpace->setObjectName(QStringLiteral("makeSpaceButton"));
    AccentButtonStyle::apply(makeSpace, true);
    connect(makeSpace, &QPushButton::clicked, this,
            closingFirst([this] { m_actions.newSpace(std::nullopt); }));
    empty->addWidget(makeSpace, 0, Qt::AlignHCenter);
    column->addWidget(m_emptyState);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Find a Space"));
    m_searchField->setClearButtonEnabled(false);
    // The holder carries the margins around the field and is what rebuild shows or hides. Hiding
    // the field alone would leave a blank band of 10 pixels above the list.
    auto* searchHolder = new QWidget;
    searchHolder->setObjectName(QStringLiteral("searchHolder"));
    auto* searchLayout = new QVBoxLayout(searchHolder);
    searchLayout->setContentsMargins(12, 10, 12, 0);
    searchLayout->addWidget(m_searchField);
    // Typing and setSearch both arrive here, since the signal is also sent for text set from code.
    // The filter goes to the proxy, and the rows follow from the proxy's signals.
    connect(m_searchField, &QLineEdit::textChanged, this, &MenuBarPanel::applySearch);
    column->addWidget(searchHolder);

    m_listArea = new QScrollArea;
    m_listArea->setObjectName(QStringLiteral("spaceList"));
    m_listArea->setFrameShape(QFrame::NoFrame);
    // The inner widget is stretched to the area's width, so rows fill it and sideways scrolling is
    // not needed. The area's height is set by syncRows.
    m_listArea->setWidgetResizable(true);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    m_listColumn = new QVBoxLayout(list);
    m_listColumn->setContentsMargins(6, 6, 6, 6);
    m_listColumn->setSpacing(2);
    m_listArea->setWidget(list);
    column->addWidget(m_listArea);

    QHBoxLayout* cloneLayout = nullptr;
    m_cloneRow = makeRowButton(QStringLiteral("cloneRow"), cloneLayout);
    m_cloneIcon = new AppIconView(QString(), 22);
    m_cloneTitle = new QLabel;
    // The title holds an app's name. With a label's default format, a name that looks like HTML
    // would be rendered as rich text instead of being shown as written.
    m_cloneTitle->setTextFormat(Qt::PlainText);
    m_cloneTitle->setObjectName(QStringLiteral("cloneTitle"));
    m_cloneTitle->setFont(Drawing::systemFont(12.5, QFont::Medium));
    m_cloneSymbol = new QLabel;
    cloneLayout->addWidget(m_cloneIcon);
    cloneLayout->addWidget(m_cloneTitle);
    cloneLayout->addStretch(1);
    cloneLayout->addWidget(m_cloneSymbol);
    connect(m_cloneRow, &MenuRowButton::clicked, this,
            closingFirst([this] { m_actions.newSpace(m_frontmost); }));
    m_cloneSection = dividedSection(m_cloneRow);
    column->addWidget(m_cloneSection);

    QHBoxLayout* updateLayout = nullptr;
    auto* updateRow = makeRowButton(QStringLiteral("updateRow"), updateLayout);
    m_updateSymbol = new QLabel;
    // As wide as the app icon in the clone row, so the titles of both rows start at the same
    // place.
    m_updateSymbol->setFixedWidth(22);
    m_updateSymbol->setAlignment(Qt::AlignCenter);
    m_updateTitle = new QLabel;
    m_updateTitle->setTextFormat(Qt::PlainText);
    m_updateTitle->setFont(Drawing::systemFont(12.5, QFont::Medium));
    m_updateAction = new QLabel(QStringLiteral("Update"));
    m_updateAction->setFont(Drawing::systemFont(11.5, QFont::DemiBold));
    updateLayout->addWidget(m_updateSymbol);
    updateLayout->addWidget(m_updateTitle);
    updateLayout->addStretch(1);
    updateLayout->addWidget(m_updateAction);
    connect(updateRow, &MenuRowButton::clicked, this,
            closingFirst([this] { m_actions.showPage(AppPage::updates); }));
    m_updateSection = dividedSection(updateRow);
    column->addWidget(m_updateSection);
}

void MenuBarPanel::buildFooter(QVBoxLayout* column)
{
    column->addWidget(divider());
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);

    m_newSpaceButton = footerButton(QStringLiteral("newSpaceButton"), QStringLiteral("New Space"));
    connect(m_newSpaceButton, &QToolButton::clicked, this,
            closingFirst([this] { m_actions.newSpace(std::nullopt); }));
    row->addWidget(m_newSpaceButton);
    m_openButton = footerButton(QStringLiteral("openButton"), QStringLiteral("Open"));
    connect(m_openButton, &QToolButton::clicked, this, closingFirst([this] { m_actions.showMain(); }));
    row->addWidget(m_openButton);
    row->addStretch(1);

    // The quit items and the lock and quit buttons leave the popover open.
    m_quitAllButton = footerButton(QStringLiteral("quitAllButton"), QStringLiteral("Quit All"));
    // Replaces the text-beside-icon style from footerButton, as this button never gets an icon.
    m_quitAllButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A press opens the menu at once, so the button has no click handler; the work is done by the
    // menu's actions.
    m_quitAllButton->setPopupMode(QToolButton::InstantPopup);
    // The menu object is made once and stays attached to the button; each rebuild only replaces
    // its actions.
    m_quitAllMenu = new QMenu(m_quitAllButton);
    m_quitAllMenu->setObjectName(QStringLiteral("quitAllMenu"));
    m_quitAllButton->setMenu(m_quitAllMenu);
    m_quitAllButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_quitAllButton);

    m_lockButton = footerButton(QStringLiteral("lockButton"), QString());
    m_lockButton->setToolTip(QStringLiteral("Lock every open Space that has a lock"));
    m_lockButton->setAccessibleName(QStringLiteral("Lock all Spaces"));
    connect(m_lockButton, &QToolButton::clicked, this, [this] { m_actions.lockAll(); });
    row->addWidget(m_lockButton);

    m_quitButton = footerButton(QStringLiteral("quitButton"), QString());
    m_quitButton->setToolTip(QStringLiteral("Quit Ombrivel (your Spaces keep running)"));
    m_quitButton->setAccessibleName(QStringLiteral("Quit Ombrivel"));
    connect(m_quitButton, &QToolButton::clicked, this, [this] { m_actions.quitOmbrivel(); });
    row->addWidget(m_quitButton);
    column->addWidget(footer);
}

QString MenuBarPanel::search() const
{
    return m_searchField->text();
}

void MenuBarPanel::setSearch(const QString& text)
{
    // Goes through the field rather than straight to the filter, so the text on show and the
    // search applied stay in step.
    m_searchField->setText(text);
}

QString MenuBarPanel::shownSubtitle() const
{
    return m_subtitle->text();
}

void MenuBarPanel::applyColors()
{
    // The panel's controls are tinted with the accent colour.
    const QColor tint = Palette::accent();
    // Icons are drawn in a fixed colour, so each change of scheme has to draw them again. A new
    // icon button in the header or footer needs an entry here, or it stays blank.
    const std::pair<QToolButton*, std::string_view> buttons[] = {
        {m_switcherButton, "rectangle.on.rectangle"},
        {m_settingsButton, "gearshape"},
        {m_newSpaceButton, "plus"},
        {m_openButton, "macwindow"},
        {m_lockButton, "lock.fill"},
        {m_quitButton, "power"},
    };
    for (const auto& [button, name] : buttons) {
        button->setIcon(symbolIcon(name, tint));
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(tint.name()));
    }
    // This button has text only, so it stays out of the table above and gets just the colour.
    m_quitAllButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(tint.name()));
    m_emptySymbol->setPixmap(symbol("square.on.square.dashed", 26, Palette::secondaryText(), *this));
    m_cloneSymbol->setPixmap(symbol("plus.square.on.square", 16, tint, *this));
    m_updateSymbol->setPixmap(symbol("sparkles", 16, tint, *this));
    m_updateAction->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::accentInk().name()));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::secondaryText().name()));
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("divider"))) {
        QPalette colours = line->palette();
        // A plain-shadowed line frame is drawn in the palette's window text colour, so that is the
        // role to change.
        colours.setColor(QPalette::WindowText, Palette::border());
        line->setPalette(colours);
    }
}

void MenuBarPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The app in front is looked at again each time the panel comes up.
    m_frontmost.reset();
    // Shows the panel at once without the clone row. If the lookup finds an app, a second rebuild
    // adds the row, so opening never waits for the answer.
    rebuild();
    lookUpFrontmostApp();
}

void MenuBarPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ++m_showings;
    m_frontmost.reset();
}

void MenuBarPanel::lookUpFrontmostApp()
{
    // With no lookup supplied, m_frontmost stays empty and the clone row stays hidden.
    if (!m_actions.frontmostApp)
        return;
    // From 0, a first showing makes this 1 and its lookup remembers 1. Hiding makes it 2 and the
    // next showing 3, so a late first answer compares 1 with 3 and is dropped.
    const int showing = ++m_showings;
    // With the panel as context the continuation runs in the panel's thread, where widgets may be
    // touched, even if the search itself ran in another one.
    m_actions.frontmostApp().then(this, [this, showing](std::optional<AppInfo> app) {
        if (showing != m_showings || !isVisible())
            return;
        m_frontmost = std::move(app);
        rebuild();
    });
}

void MenuBarPanel::scheduleRebuild()
{
    // Several changes in a row cost one rebuild: the first sets the flag and posts the call, and
    // the others return here. Because the call is queued, it reads the state after the handlers of
    // the current signal are done.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MenuBarPanel::rebuild()
{
    // Cleared at the start, so a change that arrives while the panel is being rebuilt can schedule
    // another pass. A direct call clears it too; a call already posted then still runs and repeats
    // the work.
    m_rebuildPending = false;
    const std::vector<Space>& spaces = m_state.spaces();
    const RunningMonitor::RunningMap& running = m_state.running().running();
    const std::optional<AppRelease>& release = m_state.updates().available();
    // Stored before applySearch runs below, because that reads the searchField flag. The counts
    // come from the whole state, not the filtered list, so a search that matches nothing does not
    // bring up the empty state.
    m_sections = sections(spaces.size(), m_state.sets().size(), m_frontmost.has_value(), release.has_value(),
                          running.size(), m_state.lockCommands().lockableRunningSpaces().size());

    m_subtitle->setText(subtitle(running.size(), spaces.size()));
    m_switcherButton->setToolTip(switcherToolTip(m_state.prefs().switcherShortcut()));
    m_setChipsSection->setVisible(m_sections.setChips);
    m_emptyState->setVisible(m_sections.emptyState);
    m_searchField->parentWidget()->setVisible(m_sections.searchField);
    m_listArea->setVisible(m_sections.list);
    // Run at each rebuild because the field may just have come or gone. If a search is typed among
    // 8 Spaces and one is removed, the field hides and the remaining 7 are all listed.
    applySearch();

    m_cloneSection->setVisible(m_sections.cloneRow);
    // With no app, the old title and icon stay in their widgets, which does not show because the
    // section is hidden. The update row below works the same way.
    if (m_frontmost) {
        m_cloneTitle->setText(QStringLiteral("Clone %1…").arg(fromStd(m_frontmost->name)));
        m_cloneIcon->setPath(QString::fromStdString(m_frontmost->url.string()));
    }
    m_updateSection->setVisible(m_sections.updateRow);
    if (release)
        m_updateTitle->setText(QStringLiteral("Ombrivel %1 is available").arg(release->version));

    m_quitAllButton->setVisible(m_sections.quitAll);
    rebuildQuitAllMenu(quitAllItems(spaces, running));
    m_lockButton->setVisible(m_sections.lockButton);
    // Comes last, as the fitting size depends on which sections are now visible and on the list's
    // fixed height.
    adjustSize();
}

void MenuBarPanel::applySearch()
{
    // Without the field on show nothing could clear a search typed earlier, so it
    // filters nothing then; the text stays for when the field comes back.
    const QString text = m_sections.searchField ? m_searchField->text() : QString();
    m_listed->setSearch(SpaceSearch(text, SpaceSearch::Rule::label));
}

void MenuBarPanel::showSpaceMenu(const Space& space, const QPoint& globalPos)
{
    if (!m_actions.spaceMenu)
        return;
    // The panel owns the menu, so a row that goes while it is open takes nothing with it.
    auto* menu = new QMenu(this);
    // Each opening makes a new menu; without this, closed ones would pile up as children of the
    // panel for as long as it lives.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    populateMenu(*menu, m_actions.spaceMenu(space));
    // Returns at once instead of waiting for a choice, so the menu has to outlive this function
    // and cannot be a local object.
    menu->popup(globalPos);
}

void MenuBarPanel::syncRows()
{
    // Rows of Spaces still listed are kept (with their hover state); the others go.
    std::vector<MenuSpaceRow*> rows;
    for (int position = 0; position < m_listed->rowCount(); ++position) {
        const Uuid& id = m_listed->space(position).id;
        // A match is moved to the new list and its old slot is emptied, which is why the search
        // skips null slots. With rows A, B, C and the list now C, A, the new order takes C and A,
        // and only B is left in m_rows for removal.
        const auto kept = std::find_if(m_rows.begin(), m_rows.end(),
                                       [&](const MenuSpaceRow* row) { return row && row->space().id == id; });
        if (kept != m_rows.end()) {
            rows.push_back(*kept);
            *kept = nullptr;
        } else {
            auto* row = new MenuSpaceRow(m_listed->spaceList(), id, m_close);
            connect(row, &MenuSpaceRow::menuRequested, this, &MenuBarPanel::showSpaceMenu);
            rows.push_back(row);
        }
    }
    // A row may be the sender of what led here: it goes once its own event is done.
    for (MenuSpaceRow* gone : m_rows) {
        if (!gone)
            continue;
        // Hiding and unparenting take the row out of the list now, while the object itself lives
        // until control is back in the event loop.
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    // Deleting a layout item frees only its place, not the widget in it, so kept rows survive and
    // are added again in the new order. The loop ends when takeAt finds nothing and returns null.
    while (QLayoutItem* item = m_listColumn->takeAt(0))
        delete item;
    for (MenuSpaceRow* row : rows) {
        // Also makes the row a child of the list's widget, which from then on owns it.
        m_listColumn->addWidget(row);
        // Not hidden from now on, so that the list's height below counts it at once.
        row->show();
    }
    m_rows = std::move(rows);

    // As tall as the rows, up to a limit beyond which the list scrolls.
    m_listColumn->activate();
    const int content = m_listColumn->sizeHint().height();
    // Rows 200 pixels high in all give an area of 200; at 500 the area stops at 380 and the rest
    // is reached by scrolling.
    m_listArea->setFixedHeight(std::min(content, kListMaxHeight));
}

void MenuBarPanel::rebuildQuitAllMenu(const std::vector<QuitAllItem>& items)
{
    // Deletes the actions the menu owns and their connections with them, so repeated rebuilds
    // leave no old handlers behind.
    m_quitAllMenu->clear();
    QAction* every = m_quitAllMenu->addAction(QStringLiteral("Quit Every Space"));
    connect(every, &QAction::triggered, this, [this] { quitEverySpace(m_state); });
    m_quitAllMenu->addSeparator();
    for (const QuitAllItem& item : items) {
        // A single "&" would mark a shortcut letter and vanish from the app's name.
        QAction* action = m_quitAllMenu->addAction(QString(item.title).replace(u'&', QStringLiteral("&&")));
        // The bundle ID is copied into the handler, because `items` is gone by the time someone
        // picks the action.
        connect(action, &QAction::triggered, this,
                [this, bundleID = item.bundleID] { quitCopies(m_state, bundleID); });
    }
}

} // namespace ovl

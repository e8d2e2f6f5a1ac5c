/*
 * Draws one Space from the application state and turns clicks into commands on it. The constructor
 * builds the header, the status slot and the cards once; after that, state and colour changes ask
 * m_refresh for a redraw, and refresh looks the Space up and fills header, status card and
 * settings cards from that one value. Name text takes another path: typing goes into m_inspector,
 * whose changed signal writes the field, and appear reloads it from the stored Space when the
 * column is shown. Clicks look the Space up again or pass its id, so they act on its present
 * state.
 */
#include "ui/inspector/SpaceInspector.h"

#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/MenuEntry.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/RunningDot.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/ScrollColumn.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorSection.h"
#include "ui/spaces/SpaceMenu.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr int kColumnSpacing = 18;
constexpr int kColumnPadding = 16;
constexpr int kTileHeight = 140;
constexpr qreal kTileRadius = 16;
constexpr qreal kIconPoints = 96;
constexpr qreal kNamePoints = 19;
constexpr qreal kSmallPoints = 11.5;
constexpr int kMoreWidth = 30;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// The header's coloured tile: the Space's tint fading downwards behind its icon.
class HeaderTile : public SchemeAware<QWidget> {
public:
    explicit HeaderTile(QWidget* parent = nullptr) : SchemeAware<QWidget>(parent)
    {
        setFixedHeight(kTileHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Repaints for a new colour only, as each redraw of the inspector calls this whether or not
    // the colour changed.
    void setColorHex(const QString& colorHex)
    {
        if (colorHex == m_colorHex)
            return;
        m_colorHex = colorHex;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor top = tintColorFromHex(m_colorHex);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, top);
        fill.setColorAt(1, Drawing::withOpacity(top, 0.3));
        painter.fillPath(Drawing::roundedRect(QRectF(rect()), kTileRadius), fill);
    }

private:
    QString m_colorHex;
};

} // namespace

// The order of the members matters: m_actions is declared first, so m_statusActions can read it
// after the parameter has been moved from, and m_inspector exists before makeHeader connects to it
// and before spaceID() is called.
SpaceInspector::SpaceInspector(SpaceActions actions, MainUIState& ui,
                               std::function<void(SupportDraft)> showSupport, const Uuid& spaceID,
                               const std::vector<InspectorCardSpec>& cards, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_actions(std::move(actions)),
      m_ui(ui), m_statusActions{m_actions.actions, std::move(showSupport)},
      m_inspector(new SpaceInspectorState(spaceID, this)),
      m_refresh(new RefreshScheduler([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("spaceInspector"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto* body = new ScrollColumn;
    QVBoxLayout* column = body->rows();
    column->setContentsMargins(kColumnPadding, kColumnPadding, kColumnPadding, kColumnPadding);
    column->setSpacing(kColumnSpacing);
    column->addWidget(makeHeader());

    // A hidden widget takes neither room nor spacing in a box layout, so hiding this holder closes
    // the gap between header and cards while there is no status card.
    auto* statusHolder = new QWidget;
    m_statusSlot = new QVBoxLayout(statusHolder);
    m_statusSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(statusHolder);
    statusHolder->hide();

    // This local ends with the constructor, so a card has to copy what it needs from it, as
    // ShortcutSection does.
    const InspectorContext context{m_actions.actions, m_ui, *m_inspector};
    // A spec with no make function, or one that returns null, is skipped along with its title.
    // m_sections and m_cards therefore stay in step by index, but need not match cards. The
    // spacing set here replaces the one a card chose itself, such as the 12 in ShortcutSection; a
    // layout that is not a box layout keeps its own.
    for (const InspectorCardSpec& spec : cards) {
        InspectorCard* card = spec.make ? spec.make(context) : nullptr;
        if (!card)
            continue;
        // The card's rows keep to the leading edge, spaced as the card's table says.
        if (auto* rows = qobject_cast<QBoxLayout*>(card->layout()))
            rows->setSpacing(spec.spacing);
        auto* section = new InspectorSection(spec.title, card);
        m_sections.push_back(section);
        m_cards.push_back(card);
        column->addWidget(section);
    }
    column->addStretch(1);
    // setWidget turns on the body's background fill, so the fill has to be switched off after this
    // call, not before.
    m_scroll->setWidget(body);
    // The column's own background shows through; the scroll area would paint its own.
    body->setAutoFillBackground(false);

    followInspectedSpace(m_actions.state(), spaceID, this, [this] { m_refresh->request(); });
    // Typing comes back here with equal text and is left alone, since setText would move the
    // cursor to the end. setText does not emit textEdited, so writing the field starts no loop.
    connect(m_inspector, &SpaceInspectorState::changed, this, [this] {
        if (m_name->text() != m_inspector->name())
            m_name->setText(m_inspector->name());
    });
    refresh();
}

// Has to run before the first refresh, which writes to the widgets made here.
QWidget* SpaceInspector::makeHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* tile = new HeaderTile;
    m_tile = tile;
    m_icon = new SpaceIcon(kIconPoints, tile);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    auto* shadow = new QGraphicsDropShadowEffect(m_icon);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 5);
    m_icon->setGraphicsEffect(shadow);
    column->addWidget(tile);

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("spaceName"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Space name"));
    m_name->setFrame(false);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setFont(Drawing::systemFont(kNamePoints, QFont::Bold));
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Typing changes only the field; Return stores the name. Leaving the field does not.
    connect(m_name, &QLineEdit::textEdited, m_inspector, &SpaceInspectorState::setName);
    connect(m_name, &QLineEdit::returnPressed, this, &SpaceInspector::commitName);
    names->addWidget(m_name);

    m_subtitle = textLabel({}, kSmallPoints, QFont::Normal);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    names->addWidget(m_subtitle);

    auto* runRow = new QHBoxLayout;
    runRow->setContentsMargins(0, 2, 0, 0);
    runRow->setSpacing(6);
    runRow->addStretch(1);
    m_dot = new RunningDot(false);
    runRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_runState = textLabel({}, kSmallPoints, QFont::Medium);
    m_runState->setObjectName(QStringLiteral("runState"));
    runRow->addWidget(m_runState, 0, Qt::AlignVCenter);
    runRow->addStretch(1);
    names->addLayout(runRow);
    column->addLayout(names);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_openQuit = new QPushButton;
    m_openQuit->setObjectName(QStringLiteral("openQuit"));
    m_openQuit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_openQuit, &QPushButton::clicked, this, &SpaceInspector::openOrQuit);
    buttons->addWidget(m_openQuit, 1, Qt::AlignVCenter);

    m_terminal = new QPushButton(QStringLiteral("Terminal"));
    m_terminal->setObjectName(QStringLiteral("terminal"));
    m_terminal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AccentButtonStyle::apply(m_terminal, false, false);
    connect(m_terminal, &QPushButton::clicked, this, [this] {
        if (const auto space = m_actions.state().spaceWithID(spaceID()))
            openTerminalAction(m_actions.actions, *space);
    });
    buttons->addWidget(m_terminal, 1, Qt::AlignVCenter);

    m_more = new QToolButton;
    m_more->setObjectName(QStringLiteral("moreActions"));
    m_more->setAccessibleName(QStringLiteral("More actions"));
    m_more->setToolTip(QStringLiteral("More actions"));
    m_more->setAutoRaise(true);
    m_more->setFixedWidth(kMoreWidth);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu does not take ownership, so the button is made the menu's parent.
    auto* menu = new QMenu(m_more);
    // Made as the menu opens, so it offers what the Space and its copy allow then.
    connect(menu, &QMenu::aboutToShow, this, &SpaceInspector::fillMoreMenu);
    m_more->setMenu(menu);
    buttons->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(buttons);
    return header;
}

void SpaceInspector::refresh()
{
    const std::optional<Space> space = m_actions.state().spaceWithID(spaceID());
    // Hiding the scroll area hides all the content, which keeps its last values until a redraw
    // finds the Space again.
    m_scroll->setVisible(space.has_value());
    if (!space)
        return;
    refreshHeader(*space);
    refreshStatus(*space);
    for (InspectorCard* card : m_cards)
        card->showSpace(*space);
}

// Leaves the name field's text alone, as a redraw can come in the middle of typing and would
// overwrite it.
void SpaceInspector::refreshHeader(const Space& space)
{
    AppState& state = m_actions.state();
    const RunningMonitor& running = state.running();
    const QString colorHex = text(space.colorHex);
    // The cast holds because makeHeader stores a HeaderTile in m_tile, which the header can
    // declare only as a QWidget.
    static_cast<HeaderTile*>(m_tile)->setColorHex(colorHex);
    m_icon->setSpace(space);
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(m_icon->graphicsEffect()))
        shadow->setColor(Drawing::withOpacity(colorFromHex(colorHex), 0.3));

    setTextColor(m_name, Palette::text());
    m_subtitle->setText(InspectorRules::subtitle(space));
    setTextColor(m_subtitle, Palette::secondaryText());

    const bool isRunning = running.isRunning(space.id);
    const InspectorRules::RunState runState =
        InspectorRules::runState(isRunning, running.footprint(space.id));
    m_dot->setRunning(isRunning);
    m_runState->setText(runState.text);
    setTextColor(m_runState, runState.running ? Palette::green() : Palette::secondaryText());

    m_drawnRunning = isRunning;
    m_openQuit->setText(isRunning ? QStringLiteral("Quit") : QStringLiteral("Open"));
    const bool prominent = !isRunning;
    m_openQuit->setIcon(
        symbolIcon(isRunning ? "stop.fill" : "play.fill", prominent ? Qt::white : Palette::text()));
    AccentButtonStyle::apply(m_openQuit, prominent, false);
    // Stays empty when the map has no entry for the Space. Builds are keyed by the Space's id, but
    // the launches below by the copy's bundle ID.
    std::optional<BuildState> buildState;
    const auto& builds = state.buildCommands().buildStates();
    if (const auto found = builds.find(space.id); found != builds.end())
        buildState = found->second;
    m_openQuit->setEnabled(
        InspectorRules::canOpenOrQuit(buildState, running.launching().count(space.copyBundleID()) != 0));
    m_terminal->setIcon(symbolIcon("apple.terminal", Palette::text()));
    m_more->setIcon(symbolIcon("ellipsis", Palette::text()));
}

void SpaceInspector::refreshStatus(const Space& space)
{
    const auto card =
        InspectorRules::statusCard(space, InspectorRules::statusInputs(space, m_actions.state()));
    if (m_status && card && m_status->card() == *card)
        return; // unchanged: the buttons stay as they are under the pointer
    // The old card is hidden first because deleteLater waits for the event loop, and it would
    // otherwise still stand beside the new one. Deleting it at once could destroy a button whose
    // click is still being handled. Clearing the pointer lets statusCard() report none if no card
    // follows.
    if (m_status) {
        m_status->hide();
        m_status->deleteLater();
        m_status = nullptr;
    }
    QWidget* holder = m_statusSlot->parentWidget();
    if (!card) {
        holder->hide();
        return;
    }
    // The id is captured, not the Space: the card can stay through many redraws, and its action
    // must run on the Space as it is at the click.
    const Uuid id = spaceID();
    m_status = new StatusCardView(*card, [this, id](InspectorRules::StatusAction action) {
        if (const auto current = m_actions.state().spaceWithID(id))
            m_statusActions.run(action, *current);
    });
    m_statusSlot->addWidget(m_status);
    holder->show();
}

void SpaceInspector::commitName()
{
    AppState& state = m_actions.state();
    const std::optional<Space> space = state.spaceWithID(spaceID());
    if (!space)
        return;
    if (const auto name = InspectorRules::renamedTo(m_inspector->name(), *space)) {
        // The other settings go back as just read, since updateSpace is given a whole Space.
        Space renamed = *space;
        renamed.name = *name;
        state.updateSpace(renamed, true);
        return; // the field keeps the text as typed
    }
    // Goes through m_inspector rather than the field, so the edit state and the shown text agree;
    // the changed connection in the constructor writes the field.
    m_inspector->setName(text(space->name));
}

// The reverse of the case below holds too: a copy that started after the last redraw is sent
// openSpace by a click on Open, not asked to quit.
void SpaceInspector::openOrQuit()
{
    AppState& state = m_actions.state();
    // What the button showed when clicked: a copy that quit meanwhile is left alone.
    if (m_drawnRunning)
        state.askToQuit(spaceID());
    else
        state.openSpace(spaceID()); // runs on by itself; a failure ends in the alert
}

void SpaceInspector::fillMoreMenu()
{
    QMenu* menu = m_more->menu();
    // Without this each opening would add the entries again.
    menu->clear();
    if (const auto space = m_actions.state().spaceWithID(spaceID()))
        populateMenu(*menu, spaceMenuEntries(*space, m_actions));
}

// Drops a name typed but not committed, since the stored one replaces it. The arguments are joined
// by single spaces: --one and --two become "--one --two".
void SpaceInspector::appear()
{
    AppState& state = m_actions.state();
    const std::optional<Space> space = state.spaceWithID(spaceID());
    if (!space)
        return;
    m_inspector->setName(text(space->name));
    QStringList arguments;
    for (const std::string& argument : space->options.extraArguments)
        arguments << text(argument);
    m_inspector->setArgumentsText(arguments.join(QLatin1Char(' ')));
    state.refreshStorage(space->id);
}

// refreshHeader writes palette colours into labels and icons, so new colours need a full redraw,
// not just a repaint.
void SpaceInspector::applyColors()
{
    m_refresh->request();
}

// A spontaneous show comes from the window system, as after the window was minimised; running
// appear then would discard a name still being typed.
void SpaceInspector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the column shows this Space, not when the window comes back from hiding.
    if (!event->spontaneous())
        appear();
}

} // namespace ovl

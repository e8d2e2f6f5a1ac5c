/*
 * Draws one Set as a tinted strip and lets the user focus on it, stop, or open or quit its
 * members. Changes of the Sets, the Spaces, the focus or what runs ask m_refresh for an update,
 * which leads to refresh(); that fetches the Set again by its id and writes the result into the
 * child widgets. The buttons go to the state's SetCommands and leave the bar's own look alone
 * until refresh() next runs. refresh() also leaves behind m_quitsAll, which openOrQuit() acts on,
 * and m_set, which paintEvent() draws from.
 */
#include "ui/sets/SetBar.h"

#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SetTile.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/sets/SetTexts.h"
#include "ui/sets/SetViewParts.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace ovl {

namespace {

constexpr qreal kCornerRadius = 14;
constexpr qreal kTileSize = 38;

} // namespace

// The menu button is built from the member m_actions, since the parameter has been moved from by
// then; m_actions must therefore stay declared before m_menu. The texts start empty and are filled
// by the direct refresh() at the end.
SetBar::SetBar(SetActions actions, const SpaceSet& set, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_actions(std::move(actions)), m_set(set),
      m_tile(new SetTile({}, {}, kTileSize, this)), m_title(new SetTitleRow(15, this)),
      m_status(textLabel({}, 11.5, QFont::Normal)), m_focus(new QPushButton(QStringLiteral("Focus"), this)),
      m_stop(new QPushButton(QStringLiteral("Stop Focusing"), this)), m_openQuit(new QPushButton(this)),
      m_menu(new SetMenuButton(m_actions, this)), m_refresh([this] { refresh(); })
{
    auto* shadow = new QGraphicsDropShadowEffect(m_tile);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    m_tile->setGraphicsEffect(shadow);

    // The label was made without the bar as its parent, unlike the other children, so it is handed
    // over here.
    m_status->setParent(this);
    // In a narrow window it wraps, and the bar grows with its lines rather than cut them.
    m_status->setWordWrap(true);

    AccentButtonStyle::apply(m_focus, true);
    AccentButtonStyle::apply(m_stop, false);
    AccentButtonStyle::apply(m_openQuit, false);
    for (QPushButton* button : {m_focus, m_stop, m_openQuit})
        button->setAutoDefault(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    row->addSpacing(8 - row->spacing());
    row->addWidget(m_focus);
    row->addWidget(m_stop);
    row->addWidget(m_openQuit);
    row->addWidget(m_menu);

    AppState& state = m_actions.state;
    const Uuid id = m_set.id;
    // The deferred call holds the state and the id but not the bar, so it still works if the bar
    // is gone by the time it runs.
    connect(m_focus, &QPushButton::clicked, this, [&state, id] {
        runSoon([&state, id] { state.setCommands().focusSet(id, SetFocus::Source::Manual); });
    });
    connect(m_stop, &QPushButton::clicked, this, [&state] { state.setCommands().endFocus(); });
    connect(m_openQuit, &QPushButton::clicked, this, &SetBar::openOrQuit);

    const auto request = [this] { m_refresh.request(); };
    follow(this, request)
        .on(state, &AppState::setsChanged, &AppState::spacesChanged, &AppState::setFocusChanged)
        .on(state.running(), &RunningMonitor::runningChanged);
    applyColors();
    refresh();
}

QString SetBar::statusText() const
{
    return m_status->text();
}

void SetBar::refresh()
{
    // A Set deleted meanwhile keeps showing as it was until the window moves on.
    if (const auto current = m_actions.state.setWithID(m_set.id))
        m_set = *current;
    AppState& state = m_actions.state;
    const bool focused = isFocusedOn(state, m_set.id);
    const std::vector<Space> members = state.spacesInSet(m_set);
    const std::size_t open = setTexts::openCount(state, members);

    const QString colour = QString::fromStdString(m_set.colorHex);
    m_tile->setEmoji(QString::fromStdString(m_set.emoji));
    m_tile->setColorHex(colour);
    // The unchecked cast relies on the constructor having put a drop shadow on the tile; another
    // kind of effect there would need a change here too.
    static_cast<QGraphicsDropShadowEffect*>(m_tile->graphicsEffect())
        ->setColor(Drawing::withOpacity(colorFromHex(colour), 0.3));
    m_title->showSet(m_set, focused, state.hotKeyOfSet(m_set));
    m_status->setText(QString::fromStdString(setTexts::barStatus(state, m_set)));

    // Focus and Stop are opposites of one flag, so one of the two is shown at a time.
    m_focus->setVisible(!focused);
    m_stop->setVisible(focused);
    m_focus->setEnabled(!members.empty());
    m_focus->setToolTip(QString::fromStdString(setTexts::focusButtonHelp(m_set.others)));
    // Without the test for open > 0 an empty Set would match as 0 == 0 and offer to quit nothing.
    // With 3 members, 3 open gives "Quit All", while 2 open still gives "Open All".
    m_quitsAll = open > 0 && open == members.size();
    m_openQuit->setText(m_quitsAll ? QStringLiteral("Quit All") : QStringLiteral("Open All"));
    m_openQuit->setEnabled(!members.empty());
    m_menu->setSet(m_set);
    // The background and outline are painted from m_set, so a new colour needs a repaint of the
    // bar itself.
    update();
}

// Quitting is called directly, while opening is put off through runSoon() with copies of what it
// needs, as focusing is.
void SetBar::openOrQuit()
{
    AppState& state = m_actions.state;
    const Uuid id = m_set.id;
    // What the title said when it was drawn is what the click does.
    if (m_quitsAll)
        state.setCommands().quitSet(id);
    else
        runSoon([&state, id] { state.setCommands().openSet(id); });
}

void SetBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    const QString colour = QString::fromStdString(m_set.colorHex);
    // The fill is the tint of the Set's colour and the outline the same colour at 0.18 opacity,
    // drawn inside the shape so that the widget's edge does not clip it.
    painter.fillPath(Drawing::roundedRect(shape, kCornerRadius), tintColorFromHex(colour));
    Drawing::strokeInside(painter, shape, kCornerRadius, Drawing::withOpacity(colorFromHex(colour), 0.18), 1);
}

void SetBar::applyColors()
{
    setTextColor(m_status, Palette::secondaryText());
    m_focus->setIcon(symbolIcon("scope", Qt::white));
}

} // namespace ovl

/*
 * Shows a Space's shortcut recorder and login switch, and sends the user's edits to the state by
 * Space id. Both edits end in refresh, which reads the Space again and hands it to showSpace, so
 * the controls end up at what was stored, not at what was asked for. Layout and resize events
 * decide separately whether the recorder stands beside its title or below it.
 */
#include "ui/inspector/ShortcutSection.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/Divider.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SettingSwitchRow.h"
#include "ui/pages/ShortcutsPageModel.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>

namespace ovl {

namespace {

constexpr int kRowSpacing = 10;
// The least the title and its explanation keep beside the recorder.
constexpr int kShortcutTextWidth = 130;

QString shortcutDetail(bool spaceShortcutsEnabled)
{
    return spaceShortcutsEnabled ? QStringLiteral("Jumps here from any app.")
                                 : QStringLiteral("Off in Settings \u203a Shortcuts.");
}

} // namespace

// The validator given to the recorder uses m_context and m_spaceID, which are declared, and so
// set, before m_recorder. The detail text starts as if shortcuts were on; the refresh that ends
// the constructor corrects it.
ShortcutSection::ShortcutSection(const InspectorContext& context, QWidget* parent)
    : InspectorCard(parent), m_context(context), m_spaceID(context.inspector.spaceID()),
      m_shortcutRow(new QBoxLayout(QBoxLayout::LeftToRight)),
      m_shortcutText(new RowText(QStringLiteral("Shortcut"), shortcutDetail(true))),
      m_recorder(new ShortcutRecorder(
          context.state(), [this](const KeyCombo& combo) { return validateShortcut(combo); },
          QStringLiteral("Record Shortcut"))),
      m_login(new SettingSwitchRow(QStringLiteral("Open at login"),
                                   QStringLiteral("Ombrivel opens it when you log in.")))
{
    m_shortcutRow->setContentsMargins(0, 0, 0, 0);
    m_shortcutRow->setSpacing(kRowSpacing);
    m_shortcutRow->addWidget(m_shortcutText, 1);
    m_shortcutRow->addWidget(m_recorder, 0, Qt::AlignVCenter | Qt::AlignTrailing);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(m_shortcutRow);
    column->addWidget(new Divider);
    column->addWidget(m_login);

    AppState& state = context.state();
    // A recorded shortcut counts only once saved: saving registers Ombrivel's hot keys.
    connect(m_recorder, &ShortcutRecorder::edited, this, [this](std::optional<KeyCombo> combo) {
        m_context.state().spaceCommands().setSpaceHotKey(m_spaceID, combo);
        refresh();
    });
    // The switch has already flipped itself when clicked arrives, so the refresh puts it back if
    // the stored value did not change.
    connect(m_login, &SettingSwitchRow::clicked, this, [this](bool on) {
        if (const auto space = m_context.state().spaceWithID(m_spaceID))
            launchAtLoginAction(m_context.actions, *space, on);
        refresh();
    });
    // The frame redraws for the Space's own changes; the preferences are this card's.
    connect(&state.prefs(), &Preferences::spaceShortcutsEnabledChanged, this, &ShortcutSection::refresh);
    refresh();
}

void ShortcutSection::showSpace(const Space& space)
{
    m_shortcutText->setDetail(shortcutDetail(m_context.state().prefs().spaceShortcutsEnabled()));
    m_recorder->setCombo(space.hotKey);
    m_login->setOn(space.launchAtLogin);
}

bool ShortcutSection::event(QEvent* event)
{
    // A complaint shown or a shortcut recorded asks for a new layout of the recorder;
    // so does a new width.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        arrangeShortcutRow();
    return InspectorCard::event(event);
}

// Depends on the width and the size hints, not on the present direction. With a text hint of 200
// and a recorder hint of 150 the row needs 130 + 10 + 150 = 290: a width of 300 keeps the two side
// by side, 280 stacks them.
void ShortcutSection::arrangeShortcutRow()
{
    const int textWidth = std::min(m_shortcutText->sizeHint().width(), kShortcutTextWidth);
    const bool fits = width() >= textWidth + kRowSpacing + m_recorder->sizeHint().width();
    const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // A new direction invalidates the layout and posts another LayoutRequest, which comes back
    // here through event; with nothing left to change, the round ends.
    if (m_shortcutRow->direction() != direction)
        m_shortcutRow->setDirection(direction);
}

// Reads the state at each call, so a shortcut another Space took after the card was built counts
// too.
std::optional<QString> ShortcutSection::validateShortcut(const KeyCombo& combo) const
{
    const AppState& state = m_context.state();
    return shortcuts_page::spaceConflict(combo, m_spaceID, state.spaces(), state.prefs().switcherShortcut());
}

void ShortcutSection::refresh()
{
    if (const auto space = m_context.state().spaceWithID(m_spaceID))
        showSpace(*space);
}

InspectorCard* makeShortcutSection(const InspectorContext& context)
{
    return new ShortcutSection(context);
}

} // namespace ovl

/*
 * Builds the page of keyboard shortcuts and turns each edit on it into a change of the app state.
 * The constructor ties the state's change signals to a redraw, and makeBody builds a fresh tree of
 * widgets from a model computed at that moment. Handlers don't touch the widgets to show a result:
 * they write to the preferences or through the Space and Set commands, and the change signals
 * bring the page up to date. Each recorder carries its own conflict check, which reads the state
 * when it runs and not when the page was drawn.
 */
#include "ui/pages/ShortcutsPage.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HotKeyReach.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SetTile.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/pages/DesktopShortcuts.h"
#include "ui/pages/ShortcutsPageModel.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace page = shortcuts_page;

namespace {

// Turns the combo's keycaps into Qt strings in the order the combo gives them, which is the order
// they are drawn in. The text is read as UTF-8, so symbols on keycaps survive.
QStringList keycapsOf(const KeyCombo& combo)
{
    QStringList keys;
    for (const std::string& key : combo.keycaps())
        keys << QString::fromStdString(key);
    return keys;
}

// The switcher's card: a warm gradient in a rounded rectangle with a thin border.
class SwitcherCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel. On
        // a card 100 wide it runs from 0.5 to 99.5, and the border fills exactly the outermost
        // pixels; without this, half of it would be cut off.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(bounds, 14, 14);
        painter.fillPath(shape, Palette::warmGradient(bounds));
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawPath(shape);
    }
};

// The button shows only a symbol, and its tooltip is the same on each row, so the accessible name
// has to say which Space it moves. It is made without a parent, so the caller must put it into a
// row.
QToolButton* moveButton(const char* symbol, const QString& tooltip, const QString& label, bool enabled)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol, Palette::secondaryText()));
    button->setToolTip(tooltip);
    button->setAccessibleName(label);
    button->setEnabled(enabled);
    return button;
}

} // namespace

ShortcutsPage::ShortcutsPage(AppState& state, std::function<void()> newSpace, QWidget* parent)
    : RedrawnPage(parent), m_state(state), m_newSpace(std::move(newSpace))
{
    // One handler serves all these signals, because any of them can change what makeBody reads:
    // the Spaces, the Sets, the two preferences or the reach hint. A new input to the body needs
    // its signal added here, or the page will show an old value.
    const auto changed = [this] { redraw(); };
    follow(this, changed)
        .on(m_state, &AppState::spacesChanged, &AppState::setsChanged, &AppState::hotKeyReachChanged)
        .on(m_state.prefs(), &Preferences::switcherShortcutChanged,
            &Preferences::spaceShortcutsEnabledChanged);
    // The first drawing waits until here because makeBody is virtual and reads m_state and
    // m_newSpace. A call from the base constructor would not reach this class's makeBody, and the
    // members would not be set yet.
    drawNow();
}

QWidget* ShortcutsPage::makeBody()
{
    // The model lives only as long as this call, while the handlers below run later. They
    // therefore capture `this` and copies of ids and positions, never references into the model.
    const page::Model model = page::makeModel(m_state);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // 1. The switcher card.
    auto* switcher = new SwitcherCard;
    auto* switcherRow = new QHBoxLayout(switcher);
    switcherRow->setContentsMargins(16, 16, 16, 16);
    switcherRow->setSpacing(16);
    if (model.switcherShortcut) {
        switcherRow->addWidget(new Keycaps(keycapsOf(*model.switcherShortcut), true), 0, Qt::AlignVCenter);
    } else {
        auto* symbol = new QLabel;
        symbol->setPixmap(symbolPixmap("rectangle.on.rectangle", 30, Palette::accent(), devicePixelRatioF()));
        switcherRow->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(page_parts::plainText(page::kSwitcherTitle, 14, QFont::Bold, Palette::text()));
    texts->addWidget(page_parts::plainText(page::switcherText(model.switcherShortcut), 12, QFont::Normal,
                                           Palette::secondaryText(), true));
    // The stretch of 1 gives the texts all the spare width, which keeps the button at the right
    // edge and lets the long explanation wrap.
    switcherRow->addLayout(texts, 1);
    switcherRow->addSpacing(8);
    auto* tryIt = new QPushButton(page::kTryIt);
    tryIt->setObjectName(QStringLiteral("tryIt"));
    AccentButtonStyle::apply(tryIt, false, false);
    connect(tryIt, &QPushButton::clicked, this, [] { SpaceSwitcherController::shared().show(false); });
    switcherRow->addWidget(tryIt, 0, Qt::AlignVCenter);
    column->addWidget(switcher);

    // 2. The settings card.
    auto* settings = new Card(0);
    auto* shortcutRow = new CardRow(true);
    shortcutRow->addContent(new RowText(page::kSwitcherShortcutTitle,
                                        hot_key_reach::shortcutDetail(hot_key_reach::effectiveReach())),
                            1);
    auto* switcherRecorder = new ShortcutRecorder(
        m_state, [this](const KeyCombo& combo) { return page::switcherConflict(combo, m_state.spaces()); });
    switcherRecorder->setObjectName(QStringLiteral("switcherShortcut"));
    // The stored value is set before the signal is connected, so merely showing it cannot be taken
    // for an edit and written back to the preferences. The other recorders and the switch below
    // keep the same order.
    switcherRecorder->setCombo(model.switcherShortcut);
    // An empty optional is passed on like any other value, so the preference can also be left
    // without a shortcut.
    connect(switcherRecorder, &ShortcutRecorder::edited, this,
            [this](std::optional<KeyCombo> combo) { m_state.prefs().setSwitcherShortcut(std::move(combo)); });
    shortcutRow->addContent(switcherRecorder);
    settings->addContent(shortcutRow);
    auto* everySpaceRow = new CardRow(false);
    everySpaceRow->addContent(new RowText(page::kEverySpaceTitle, page::everySpaceDetail()), 1);
    auto* everySpace = new Switch(page::kEverySpaceTitle);
    everySpace->setObjectName(QStringLiteral("spaceShortcutsEnabled"));
    everySpace->setChecked(model.spaceShortcutsEnabled);
    connect(everySpace, &Switch::toggled, this,
            [this](bool on) { m_state.prefs().setSpaceShortcutsEnabled(on); });
    everySpaceRow->addContent(everySpace);
    settings->addContent(everySpaceRow);
    column->addWidget(settings);
    // makeReachHint returns null when there is nothing to say, and then the column gets neither a
    // widget nor an extra gap.
    if (QWidget* reach = makeReachHint())
        column->addWidget(reach);

    // 3. The Spaces header.
    auto* header = new QHBoxLayout;
    header->addWidget(new SectionLabel(page::kYourSpaces), 0, Qt::AlignVCenter);
    header->addStretch(1);
    if (model.showsNumberInOrder) {
        auto* number = new QPushButton(page::kNumberInOrder);
        number->setObjectName(QStringLiteral("numberInOrder"));
        number->setFont(Drawing::systemFont(11, QFont::Normal));
        connect(number, &QPushButton::clicked, this,
                [this] { m_state.spaceCommands().numberHotKeysInOrder(); });
        header->addWidget(number, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    // 4. The Spaces.
    auto* spaces = new Card(0);
    // Without Spaces this row stands alone in the card, since the loop below then has nothing to
    // run over. It gets a copy of m_newSpace.
    if (model.showsNoSpaces)
        spaces->addContent(new NoSpacesRow(page::kNoSpaces, m_newSpace));
    for (std::size_t index = 0; index < model.spaces.size(); ++index) {
        const page::SpaceRow& row = model.spaces[index];
        // The flag is true for each row but the last: three Spaces give true, true, false. The
        // settings card above follows the same pattern with its two fixed rows.
        auto* cardRow = new CardRow(index + 1 < model.spaces.size());
        cardRow->setObjectName(QStringLiteral("spaceRow"));
        cardRow->setProperty("spaceID", QString::fromStdString(row.space.id.toString()));
        cardRow->addContent(new SpaceIcon(row.space, 26));
        cardRow->addContent(new RowText(row.title), 1);
        // Copied because `row` refers into the local model, which is gone by the time a button is
        // clicked or a combo is recorded.
        const Uuid id = row.space.id;
        auto* up = moveButton("chevron.up", QStringLiteral("Move up"), row.moveUpLabel, row.canMoveUp);
        up->setObjectName(QStringLiteral("moveUp"));
        // The position is made signed before 1 is taken off, as an unsigned 0 would wrap to a huge
        // number. The row at index 2 passes 1; the row at index 0 has its button disabled through
        // canMoveUp. The index matches the manual order because the model lists the Spaces in that
        // order.
        connect(up, &QToolButton::clicked, this, [this, id, index] {
            m_state.spaceCommands().moveSpaces(id, static_cast<std::int64_t>(index) - 1);
        });
        cardRow->addContent(up);
        auto* down =
            moveButton("chevron.down", QStringLiteral("Move down"), row.moveDownLabel, row.canMoveDown);
        down->setObjectName(QStringLiteral("moveDown"));
        // The mirror of the button above: index 0 passes 1, and the last row is disabled through
        // canMoveDown, so a click never asks for a position past the end.
        connect(down, &QToolButton::clicked, this, [this, id, index] {
            m_state.spaceCommands().moveSpaces(id, static_cast<std::int64_t>(index) + 1);
        });
        cardRow->addContent(down);
        // The Space's own id goes into the check, so recording the combo it already has is not
        // refused. The Spaces and the switcher's shortcut are read afresh on each check.
        auto* recorder = new ShortcutRecorder(m_state, [this, id](const KeyCombo& combo) {
            return page::spaceConflict(combo, id, m_state.spaces(), m_state.prefs().switcherShortcut());
        });
        recorder->setCombo(row.space.hotKey);
        connect(recorder, &ShortcutRecorder::edited, this, [this, id](std::optional<KeyCombo> combo) {
            m_state.spaceCommands().setSpaceHotKey(id, combo);
        });
        cardRow->addContent(recorder);
        spaces->addContent(cardRow);
    }
    column->addWidget(spaces);

    // 5. The Sets.
    if (model.showsSets) {
        column->addWidget(new SectionLabel(page::kYourSets));
        auto* sets = new Card(0);
        for (std::size_t index = 0; index < model.sets.size(); ++index) {
            const page::SetRow& row = model.sets[index];
            auto* cardRow = new CardRow(index + 1 < model.sets.size());
            cardRow->setObjectName(QStringLiteral("setRow"));
            cardRow->addContent(new SetTile(QString::fromStdString(row.set.emoji),
                                            QString::fromStdString(row.set.colorHex), 26));
            cardRow->addContent(new RowText(row.title, page::kSetDetail), 1);
            const Uuid id = row.set.id;
            // The switch for the Spaces' shortcuts is part of this check: while it is off, a combo
            // held by a Space does not stop a Set from using it. Reading the preferences inside
            // the lambda makes the current position of the switch count.
            auto* recorder = new ShortcutRecorder(m_state, [this, id](const KeyCombo& combo) {
                const Preferences& prefs = m_state.prefs();
                return page::setConflict(combo, id, m_state.spaces(), m_state.sets(),
                                         prefs.switcherShortcut(), prefs.spaceShortcutsEnabled());
            });
            recorder->setCombo(row.set.hotKey);
            // Goes through setSetHotKey, which looks the Set up again by id, rather than through
            // the copy in the row, which may be older than the state.
            connect(recorder, &ShortcutRecorder::edited, this,
                    [this, id](std::optional<KeyCombo> combo) { page::setSetHotKey(m_state, id, combo); });
            cardRow->addContent(recorder);
            sets->addContent(cardRow);
        }
        column->addWidget(sets);
    }

    // 6. The warning.
    if (model.showsWarning) {
        auto* warning =
            new Callout(QStringLiteral("exclamationmark.triangle.fill"), Callout::Tint::orange,
                        page_parts::plainText(page::kWarning, 12, QFont::Normal, Palette::text(), true));
        warning->setObjectName(QStringLiteral("warning"));
        column->addWidget(warning);
    }
    return body;
}

QWidget* ShortcutsPage::makeReachHint()
{
    // Worked out anew on each drawing, like the model, so the hint can come and go with
    // hotKeyReachChanged.
    const desktop_shortcuts::Hint hint = desktop_shortcuts::makeHint(m_state);
    if (!hint.shows)
        return nullptr;
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    rows->addWidget(page_parts::plainText(hint.text, 12, QFont::Normal, Palette::text(), true));
    if (hint.offersGnome) {
        auto* add = page_parts::smallButton(hint.gnomeButton);
        add->setObjectName(QStringLiteral("addToGnome"));
        // The redraw is asked for directly, so the hint is worked out again after the attempt
        // whether or not the state sends a signal.
        connect(add, &QPushButton::clicked, this, [this] {
            desktop_shortcuts::addToGnome(m_state);
            redraw();
        });
        rows->addWidget(add, 0, Qt::AlignLeft);
    }
    // Each binding adds two lines to the column, its name and below it the command. With no
    // bindings the hint is just its text and, where offered, the button.
    for (const desktop_shortcuts::Binding& binding : hint.commands) {
        auto* name = page_parts::plainText(binding.name, 11, QFont::DemiBold, Palette::text(), true);
        auto* command =
            page_parts::plainText(binding.command, 11, QFont::Normal, Palette::secondaryText(), true);
        command->setObjectName(QStringLiteral("bindCommand"));
        // A label's text cannot be selected by default; these flags let the user select the
        // command with mouse or keyboard and copy it.
        command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Replaces the whole font that plainText was given, its size included, with the system's
        // fixed-width one.
        command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        rows->addWidget(name);
        rows->addWidget(command);
    }
    auto* callout = new Callout(QStringLiteral("info.circle"), Callout::Tint::blue, content);
    callout->setObjectName(QStringLiteral("reachHint"));
    return callout;
}

} // namespace ovl

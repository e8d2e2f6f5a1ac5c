/*
 * Builds the card for a Space's colour, badge, icon ring and title-bar strip, and writes each
 * change back to the app state. A control's signal leads to store, which loads the Space, alters
 * one field, saves it and passes the saved Space to showSpace. The card keeps the Space's id
 * rather than a copy, so the app state decides what the controls show.
 */
#include "ui/inspector/LookSection.h"

#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/BadgePicker.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/ColorSwatchPicker.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SettingSwitchRow.h"

#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr qreal kChipSize = 22;
constexpr int kChipColumns = 5;
constexpr int kChipColumnWidth = 30;

QLabel* caption(const QString& text)
{
    return textLabel(text, 11.5, QFont::DemiBold);
}

} // namespace

LookSection::LookSection(const InspectorContext& context, QWidget* parent)
    : SchemeColored<InspectorCard>(parent), m_state(context.state()), m_spaceID(context.inspector.spaceID()),
      m_colourCaption(caption(QStringLiteral("Colour"))),
      m_colours(new ColorSwatchPicker(kChipSize, kChipColumns, kChipColumnWidth)),
      m_badgeCaption(caption(QStringLiteral("Badge"))), m_badge(new BadgePicker),
      m_ring(new SettingSwitchRow(QStringLiteral("Colour ring on the taskbar icon"), std::nullopt)),
      m_titleBar(new SettingSwitchRow(
          QStringLiteral("Show the Space in title bars"),
          QStringLiteral("A strip of its colour on every window, and its name where there\u2019s room.")))
{
    // The controls were created without a parent; adding them to the card's layout makes the card
    // their owner.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_colourCaption, 0, Qt::AlignLeading);
    column->addWidget(m_colours, 0, Qt::AlignLeading);
    column->addWidget(m_badgeCaption, 0, Qt::AlignLeading);
    column->addWidget(m_badge, 0, Qt::AlignLeading);
    column->addWidget(m_ring);
    column->addWidget(m_titleBar);

    connect(m_colours, &ColorSwatchPicker::selectionChanged, this, [this](const QString& hex) {
        // Capturing the argument by reference works because store runs the change before it
        // returns; a deferred store would need a copy.
        store([&hex](Space& space) { space.colorHex = hex.toStdString(); });
    });
    connect(m_badge, &BadgePicker::badgeChanged, this,
            [this](const SpaceBadge& badge) { store([&badge](Space& space) { space.badge = badge; }); });
    connect(m_ring, &SettingSwitchRow::clicked, this,
            [this](bool on) { store([on](Space& space) { space.showsRing = on; }); });
    connect(m_titleBar, &SettingSwitchRow::clicked, this,
            [this](bool on) { store([on](Space& space) { space.options.showInTitleBar = on; }); });
    applyColors();
    if (const auto space = m_state.spaceWithID(m_spaceID))
        showSpace(*space);
}

// Since store calls this after saving, a setter here that emitted its control's change signal
// would lead back into store. The colour goes to both the swatches and the badge picker, which
// must agree.
void LookSection::showSpace(const Space& space)
{
    const QString colorHex = QString::fromStdString(space.colorHex);
    m_colours->setSelection(colorHex);
    m_badge->setBadge(space.badge);
    m_badge->setName(QString::fromStdString(space.name));
    m_badge->setColorHex(colorHex);
    m_ring->setOn(space.showsRing);
    m_titleBar->setOn(space.options.showInTitleBar);
}

// Starts from a fresh copy, so fields changed elsewhere since the last draw keep their values. A
// Space that no longer exists is left alone.
void LookSection::store(const std::function<void(Space&)>& change)
{
    std::optional<Space> space = m_state.spaceWithID(m_spaceID);
    if (!space)
        return;
    change(*space);
    m_state.spaceCommands().updateSpace(*space, true);
    // The controls show what was stored, also when the frame redraws later.
    if (const auto stored = m_state.spaceWithID(m_spaceID))
        showSpace(*stored);
}

void LookSection::applyColors()
{
    setTextColor(m_colourCaption, Palette::secondaryText());
    setTextColor(m_badgeCaption, Palette::secondaryText());
}

// The card has no parent yet, so the caller must place it in a widget that will own it.
InspectorCard* makeLookSection(const InspectorContext& context)
{
    return new LookSection(context);
}

} // namespace ovl

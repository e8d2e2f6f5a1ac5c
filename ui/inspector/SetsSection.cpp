/*
 * Shows the Sets as rows with checkboxes and lets the user put one Space in or out of each, or
 * start a new Set with it. SetsSection sorts the Sets, keeps one row per Set and passes each its
 * membership and focus; a row only displays them and turns clicks into checkbox clicks. A click
 * changes the stored membership first, and refresh then reads the Space back and redraws from the
 * state. The rows therefore hold no membership of their own.
 */
#include "ui/inspector/SetsSection.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SetTile.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/sets/SetViewParts.h"
#include "ui/spaces/SpaceActions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

SetMembershipRow::SetMembershipRow(QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_tile(new SetTile({}, {}, 20, this)),
      m_name(textLabel({}, 12.5, QFont::Normal)), m_focused(new Pill(QStringLiteral("Focused"), {}, this))
{
    m_name->setParent(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    row->addWidget(m_focused, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setTextColor(m_name, Palette::text());
}

// Can be called again and again on the same row, which is how a renamed or recoloured Set is
// updated without making a new row.
void SetMembershipRow::showSet(const SpaceSet& set, bool member, bool focused)
{
    const QString name = QString::fromStdString(set.name);
    {
        // Setting the box from code is not a user's choice, so its toggled signal is held back for
        // this block only.
        const QSignalBlocker quiet(m_check);
        m_check->setChecked(member);
    }
    m_check->setAccessibleName(name);
    m_tile->setEmoji(QString::fromStdString(set.emoji));
    m_tile->setColorHex(QString::fromStdString(set.colorHex));
    m_name->setText(name);
    m_focused->setPillStyle(PillStyle::space(QString::fromStdString(set.colorHex)));
    m_focused->setVisible(focused);
}

// Other buttons leave the press unaccepted, so it passes on to the parent widget.
void SetMembershipRow::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

// The click counts on release and only inside the row, so dragging out before letting go cancels
// it. click() acts like a real click on the box and emits the clicked signal that SetsSection
// listens to.
void SetMembershipRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_check->click();
    QWidget::mouseReleaseEvent(event);
}

void SetMembershipRow::changeEvent(QEvent* event)
{
    if (isColorSchemeChange(*event))
        setTextColor(m_name, Palette::text());
    QWidget::changeEvent(event);
}

SetsSection::SetsSection(const InspectorContext& context, QWidget* parent)
    : InspectorCard(parent), m_context(context), m_spaceID(context.inspector.spaceID()),
      m_rowsBox(new QWidget), m_rowsColumn(new QVBoxLayout(m_rowsBox)),
      m_notInASet(new RowText(
          QStringLiteral("Not in a Set"),
          QStringLiteral(
              "Group it with the Spaces you use alongside it, then open, mute or focus on them together."))),
      m_newSet(page_parts::smallButton(QStringLiteral("New Set with This Space\u2026")))
{
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    // The rows stand as far apart as the card's own rows.
    m_rowsColumn->setSpacing(8);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_notInASet);
    column->addWidget(m_rowsBox);
    column->addWidget(m_newSet, 0, Qt::AlignLeading);

    connect(m_newSet, &QPushButton::clicked, this, [this] {
        // Looked up at the click and not kept from construction, so the editor gets the Space's
        // present name; if the Space is gone, nothing opens.
        const auto space = m_context.state().spaceWithID(m_spaceID);
        if (!space)
            return;
        SpaceActions::forWindow(m_context.actions, m_context.ui)
            .editSet(std::nullopt, {space->id}, space->name);
    });
    refresh();
}

// `space` must be the one the card was made for: membership is drawn from space.id, while clicks
// change m_spaceID.
void SetsSection::showSpace(const Space& space)
{
    const AppState& state = m_context.state();
    const std::vector<SpaceSet> sets = sortSets(state.sets());
    std::vector<Uuid> ids;
    for (const SpaceSet& set : sets)
        ids.push_back(set.id);
    // Compares IDs and order. With rows for A and B, renaming A keeps both rows, while removing B
    // or swapping the two rebuilds them all.
    if (ids != m_rowSetIDs) {
        // Made anew only when the Sets themselves change, never under a click: a row
        // being clicked is let go of only after its click is over.
        for (SetMembershipRow* row : m_rows) {
            // A row leaves the layout and is hidden at once, because it stays a child of the box
            // until the event loop deletes it and would otherwise still be drawn among the new
            // rows.
            m_rowsColumn->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        for (const Uuid& setID : ids) {
            auto* row = new SetMembershipRow(m_rowsBox);
            connect(row->checkBox(), &QAbstractButton::clicked, this, [this, setID] {
                // Whatever the box says, the stored membership flips; the box then shows it.
                m_context.state().setCommands().toggleSpaceInSet(m_spaceID, setID);
                refresh();
            });
            m_rowsColumn->addWidget(row);
            m_rows.push_back(row);
        }
        m_rowSetIDs = ids;
    }
    // Runs even when no row was rebuilt, since names, membership and focus can change while the
    // IDs stay the same. Indexing m_rows by `i` is valid because the step above leaves one row per
    // Set, in the same order.
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const SpaceSet& set = sets[i];
        const bool member =
            std::find(set.spaceIDs.begin(), set.spaceIDs.end(), space.id) != set.spaceIDs.end();
        m_rows[i]->showSet(set, member, isFocusedOn(state, set.id));
    }
    // Either the text or the rows show. The text stands for having no Sets at all; a Space outside
    // all existing Sets shows unchecked rows instead.
    m_notInASet->setVisible(sets.empty());
    m_rowsBox->setVisible(!sets.empty());
}

// Fetches the Space again because the caller may just have changed the state; if it no longer
// exists, the card stays as it was.
void SetsSection::refresh()
{
    if (const auto space = m_context.state().spaceWithID(m_spaceID))
        showSpace(*space);
}

// The card is made without a parent, so the caller has to place it in a widget or delete it.
InspectorCard* makeSetsSection(const InspectorContext& context)
{
    return new SetsSection(context);
}

} // namespace ovl

/*
 * Builds a card for one Set from the state as it stands in the constructor, and keeps that picture
 * for as long as the card lives. The constructor copies the Set and whether it is focused, then
 * makeHeader() lays out the tile, texts and buttons, and either makeMembers() or a note about the
 * missing Spaces fills the lower part. Clicks go out to the state's commands, to the edit callback
 * or to the sidebar; none of them alters the card. applyColors() and paintEvent() work from the
 * same stored copies and widgets.
 */
#include "ui/sets/SetCard.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SetTile.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sets/SetMembersStrip.h"
#include "ui/sets/SetTexts.h"
#include "ui/sets/SetViewParts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace ovl {

namespace {

constexpr qreal kCornerRadius = 12;

// A row that acts on a click anywhere in it.
class ClickableRow : public QWidget {
public:
    // The callback is called without a check for an empty function, so a real one has to be
    // passed.
    ClickableRow(std::function<void()> clicked, QWidget* parent)
        : QWidget(parent), m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The position is tested on release, so a press that is dragged off the row and let go
        // elsewhere does not count as a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_clicked;
};

} // namespace

// m_focused is read once here and then decides which button shows, the title and the border.
// makeHeader() has to run before the last two statements, because it creates m_focus and
// m_summary, which they use without a null check.
SetCard::SetCard(const SetActions& actions, const SpaceSet& set, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_actions(actions), m_set(set),
      m_focused(isFocusedOn(actions.state, set.id))
{
    const std::vector<Space> members = m_actions.state.spacesInSet(m_set);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(makeHeader());
    // Either the note or the members line is made, so one of m_emptyNote and m_names stays null;
    // applyColors() tests both for that reason.
    if (members.empty()) {
        m_emptyNote = textLabel(QStringLiteral("No Spaces in it yet. Choose Edit\u2026 to add some."), 11.5,
                                QFont::Normal);
        m_emptyNote->setParent(this);
        column->addWidget(m_emptyNote);
    } else {
        column->addWidget(makeMembers(members));
    }
    // There is nothing to focus on in a Set without Spaces, so the button stays visible but cannot
    // be pressed.
    m_focus->setEnabled(!members.empty());
    applyColors();
}

// Fills m_title, m_summary, m_stop, m_focus, m_edit and m_menu as it goes, and returns the header
// for the constructor to place.
QWidget* SetCard::makeHeader()
{
    AppState& state = m_actions.state;
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(
        new SetTile(QString::fromStdString(m_set.emoji), QString::fromStdString(m_set.colorHex), 34, header),
        0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new SetTitleRow(14, header);
    m_title->showSet(m_set, m_focused, state.hotKeyOfSet(m_set));
    texts->addWidget(m_title);
    // The summary gets the number of Spaces the state finds for the Set, the same source the
    // constructor uses to choose between the note and the members line.
    m_summary = textLabel(
        QString::fromStdString(setTexts::cardSummary(state.spacesInSet(m_set).size(), m_set.others)), 11.5,
        QFont::Normal);
    m_summary->setParent(header);
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);

    const Uuid id = m_set.id;
    m_stop = new QPushButton(QStringLiteral("Stop"), header);
    // Set once from m_focused; nothing here switches the two buttons later, as a change of focus
    // calls for a new card.
    m_stop->setVisible(m_focused);
    connect(m_stop, &QPushButton::clicked, this, [&state] { state.setCommands().endFocus(); });
    row->addWidget(m_stop);
    m_focus = new QPushButton(QStringLiteral("Focus"), header);
    AccentButtonStyle::apply(m_focus, true);
    m_focus->setVisible(!m_focused);
    // Only the state and the id travel into the deferred call, because focusing may lead to this
    // card being replaced before it runs.
    connect(m_focus, &QPushButton::clicked, this, [&state, id] {
        runSoon([&state, id] { state.setCommands().focusSet(id, SetFocus::Source::Manual); });
    });
    row->addWidget(m_focus);
    m_edit = new QPushButton(QStringLiteral("Edit\u2026"), header);
    // The callback is copied out so that the click handler needs nothing from the card's members.
    const SetActions::EditSet editSet = m_actions.editSet;
    connect(m_edit, &QPushButton::clicked, this, [editSet, id] { editSet(id, {}, std::nullopt); });
    row->addWidget(m_edit);
    for (QPushButton* button : {m_stop, m_focus, m_edit})
        button->setAutoDefault(false);
    m_menu = new SetMenuButton(m_actions, header);
    m_menu->setSet(m_set);
    row->addWidget(m_menu);
    return header;
}

// Called only with at least one member. The strip is given a limit of kMemberLimit icons, while
// the text beside it is made from all the members and cut with an ellipsis on the right when it is
// too long.
QWidget* SetCard::makeMembers(const std::vector<Space>& members)
{
    MainUIState& ui = m_actions.ui;
    const Uuid id = m_set.id;
    m_membersLine = new ClickableRow([&ui, id] { ui.setSidebar(SidebarItem::set(id)); }, this);
    auto* row = new QHBoxLayout(m_membersLine);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_strip = new SetMembersStrip(members, 26, kMemberLimit, m_membersLine);
    row->addWidget(m_strip);
    m_names = new ElidedLabel(Qt::ElideRight, m_membersLine);
    m_names->setText(QString::fromStdString(setTexts::spaceNames(members)));
    m_names->setFont(Drawing::systemFont(11.5, QFont::Normal));
    // The names take all the width the strip leaves, which also makes the empty space after a
    // short list clickable as part of the row.
    row->addWidget(m_names, 1);
    return m_membersLine;
}

QString SetCard::summary() const
{
    return m_summary->text();
}

void SetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    painter.fillPath(Drawing::roundedRect(shape, kCornerRadius), Palette::cardBackground());
    // While focused the edge has the Set's colour and is 2 wide; otherwise it has the ordinary
    // border colour and is 1 wide.
    const QColor edge = m_focused ? colorFromHex(QString::fromStdString(m_set.colorHex)) : Palette::border();
    Drawing::strokeInside(painter, shape, kCornerRadius, edge, borderWidth());
}

void SetCard::contextMenuEvent(QContextMenuEvent* event)
{
    // A window of its own: the page may make this card anew while the menu is open.
    auto* menu = new QMenu;
    // The menu has no parent to delete it, so it deletes itself on closing. popup() returns at
    // once and does not wait for a choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    populateSetMenu(*menu, m_set, m_actions);
    menu->popup(event->globalPos());
    // Accepting keeps the event from going on to the parent widget, which could open a menu as
    // well.
    event->accept();
}

void SetCard::changeEvent(QEvent* event)
{
    if (isColorSchemeChange(*event))
        applyColors();
    SchemeAware<QWidget>::changeEvent(event);
}

void SetCard::applyColors()
{
    setTextColor(m_summary, Palette::secondaryText());
    if (m_emptyNote)
        setTextColor(m_emptyNote, Palette::orange());
    if (m_names)
        setTextColor(m_names, Palette::secondaryText());
    m_focus->setIcon(symbolIcon("scope", Qt::white));
}

} // namespace ovl

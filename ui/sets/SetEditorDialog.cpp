/*
 * Lets the user make or change a Set in a sheet whose header and footer stay put while the
 * sections between them scroll. The constructor builds the widgets mostly empty; showEvent() then
 * loads the model and calls refresh(). After that the controls write their value into m_model, and
 * nearly all of them call refresh(), which copies the whole model back into the widgets, so
 * handlers need not know what else depends on a field. Because of that loop, refresh() must not
 * set off the same handlers again. The footer ends the sheet through save(), reject() or
 * requestDelete().
 */
#include "ui/sets/SetEditorDialog.h"

#include "model/lock/UnicodeText.h"
#include "state/AppState.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/ColorSwatchPicker.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/EmojiGrid.h"
#include "ui/foundation/EmojiTile.h"
#include "ui/foundation/FlowLayout.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SetTile.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/sets/SetMembersStrip.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Plain text is forced so that a name containing something like markup is shown as typed and not
// rendered by QLabel.
QLabel* plainLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
                   QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(points, weight));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    return label;
}

// The line is a bare frame 1 pixel high whose background is its colour; without the automatic fill
// the palette colour would not be painted.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, Palette::border());
    line->setPalette(colours);
    return line;
}

// The layout is installed on the owner and belongs to it. Margins are zero so that nested columns
// do not add indents of their own.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A suggestion chip's look: its row's tint and colour while chosen.
QString chipStyle(const SetSuggestion& row, bool selected)
{
    const QColor fill = selected ? tintColorFromHex(qs(row.colorHex)) : Palette::subtleFill();
    const QColor edge = selected ? colorFromHex(qs(row.colorHex)) : Palette::border();
    // Fill and edge are written with their alpha, which a plain name() would drop and so turn a
    // translucent colour solid.
    return QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; "
                          "padding: 3px 8px; color: %3; }")
        .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb), Palette::text().name());
}

// The scrolling part of the sheet. It asks for no height of its own beyond what its
// sections need at the sheet's width: measured at their narrowest, wrapped texts and
// chips would claim many times that and leave a blank stretch below the last section.
class ScrollContent : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// One segment of the "other Spaces" picker: the segments sit edge to edge in one
// rounded outline, the chosen one filled with the accent.
QString segmentStyle(bool first, bool last)
{
    // Only the outer corners are round. With three segments the left and right radii are 7 and 0,
    // then 0 and 0, then 0 and 7; a lone segment would have 7 on both sides.
    const int left = first ? 7 : 0;
    const int right = last ? 7 : 0;
    // The first arg() call fills %1 to %4 together, and each later one fills the lowest number
    // left, in all its places: %5 with the left radius, %6 with the right one, %7 with the accent.
    // The order of the calls therefore matters. Segments after the first have no left border, as
    // it would double the right border of their neighbour.
    return QStringLiteral(
               "QToolButton { background: %1; color: %2; border: 1px solid %3; %4"
               "border-top-left-radius: %5px; border-bottom-left-radius: %5px; "
               "border-top-right-radius: %6px; border-bottom-right-radius: %6px; padding: 4px 12px; }"
               "QToolButton:checked { background: %7; color: white; border-color: %7; }")
        .arg(Palette::cardBackground().name(), Palette::text().name(), Palette::border().name(),
             first ? QString() : QStringLiteral("border-left: none; "))
        .arg(left)
        .arg(right)
        .arg(Palette::accent().name());
}

} // namespace

// Builds the sheet from top to bottom but shows no model data yet, since the model is loaded only
// in showEvent(). The changes of the state are followed last, when every widget that refresh()
// writes to exists.
SetEditorDialog::SetEditorDialog(const SetActions& actions, SetEditRequest request, QWidget* parent)
    : SchemeColored<QDialog>(parent), m_actions(actions), m_model(actions.state, std::move(request))
{
    // Blocks the window the sheet belongs to, and leaves unrelated windows of the app usable.
    setWindowModality(Qt::WindowModal);
    setFixedSize(620, 680);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(colours);

    auto* sheet = column(this, 0);
    sheet->addWidget(makeHeader());
    sheet->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so with the horizontal bar off the texts and
    // chips wrap instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new ScrollContent(scroll);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(22, 22, 22, 22);
    sections->setSpacing(14);
    sections->addWidget(makeDetailsCard());
    sections->addWidget(makeMembersSection());
    sections->addWidget(makeOthersSection());
    sections->addWidget(makeShortcutSection());
    // Takes up the height left over when the sections are shorter than the viewport, so they stay
    // together at the top.
    sections->addStretch(1);
    scroll->setWidget(content);
    // The scroll area is the only part with a stretch, so it gets all the height that the header,
    // dividers and footer leave of the fixed 680.
    sheet->addWidget(scroll, 1);

    sheet->addWidget(divider(this));
    sheet->addWidget(makeFooter());

    // A change of the Sets (this one deleted meanwhile) or of the Spaces shows at once.
    follow(this, &SetEditorDialog::refresh)
        .on(m_actions.state, &AppState::setsChanged, &AppState::spacesChanged);
    // Both accept() and reject() end in finished, so saving, cancelling and deleting all clear the
    // edit request in the UI state through this one place.
    connect(this, &QDialog::finished, this, [this] { m_actions.ui.setEditSet(std::nullopt); });
}

// Loading comes before refresh(), which would otherwise show the model as it was before load().
// Both are done before the base class handles the event.
void SetEditorDialog::showEvent(QShowEvent* event)
{
    m_model.load();
    refresh();
    QDialog::showEvent(event);
}

QWidget* SetEditorDialog::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(22, 16, 22, 16);
    row->setSpacing(14);
    // Tile, title and strip start empty here; refresh() gives them the model's emoji, colour,
    // title and members.
    m_tile = new SetTile({}, {}, 46, header);
    auto* shadow = new QGraphicsDropShadowEffect(m_tile);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    m_tile->setGraphicsEffect(shadow);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = plainLabel({}, 20, QFont::Bold, Palette::text(), header);
    texts->addWidget(m_title);
    QLabel* subtitle = plainLabel(
        QStringLiteral("Spaces you use together. Focus on them with one click, one key or Do Not Disturb."),
        12, QFont::Normal, Palette::secondaryText(), header);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_strip = new SetMembersStrip({}, 28, 5, header);
    row->addWidget(m_strip, 0, Qt::AlignVCenter);
    return header;
}

// Rows for the name, the suggestions, the emoji and the colour. Each handler changes the model
// first and then calls refresh(), as the tile, the chips and the Save state may depend on the new
// value.
QWidget* SetEditorDialog::makeDetailsCard()
{
    auto* card = new Card(0, this);

    auto* nameRow = new CardRow(true, card);
    nameRow->addContent(new RowText(QStringLiteral("Name"), std::nullopt, nameRow));
    nameRow->addStretch();
    m_name = new QLineEdit(nameRow);
    m_name->setPlaceholderText(QStringLiteral("Work"));
    m_name->setFixedWidth(260);
    m_name->setAccessibleName(QStringLiteral("Set name"));
    // textEdited is sent for typing but not for setText(), so refresh() can write the name into
    // the field without coming back here.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.name = text.toStdString();
        refresh();
    });
    nameRow->addContent(m_name);
    card->addContent(nameRow);

    auto* suggestionRow = new CardRow(true, card);
    m_suggestionRow = suggestionRow;
    // The chips wrap when the sheet is too narrow for all of them on one line.
    auto* chips = new QWidget(suggestionRow);
    auto* flow = new FlowLayout(chips, 6);
    for (const SetSuggestion& row : SetEditorModel::suggestions()) {
        auto* chip = new QToolButton(chips);
        chip->setText(qs(row.emoji) + QLatin1Char(' ') + qs(row.name));
        chip->setFont(Drawing::systemFont(11.5, QFont::Medium));
        chip->setAutoRaise(true);
        // The suggestion is copied into the handler, so it does not lean on the loop's reference.
        connect(chip, &QToolButton::clicked, this, [this, row] {
            m_model.applySuggestion(row);
            refresh();
        });
        flow->addWidget(chip);
        // Kept in the order of suggestions(), because refresh() pairs chip and suggestion by
        // index.
        m_chips.push_back(chip);
    }
    suggestionRow->addContent(chips, 1);
    card->addContent(suggestionRow);

    auto* emojiRow = new CardRow(true, card);
    auto* emojiColumn = new QWidget(emojiRow);
    auto* emojiLayout = column(emojiColumn, 8);
    emojiLayout->addWidget(new RowText(QStringLiteral("Emoji"), std::nullopt, emojiColumn));
    QStringList choices;
    for (std::string_view emoji : SetEditorModel::emojiChoices())
        choices << qs(emoji);
    // The choices are fixed for the life of the sheet; refresh() only changes each tile's colour
    // and whether it is selected.
    m_emoji = new EmojiGrid(choices, emojiColumn);
    // Eight columns of 30 points, 6 apart.
    m_emoji->setFixedWidth(8 * EmojiTile::kSide + 7 * EmojiGrid::kSpacing);
    connect(m_emoji, &EmojiGrid::emojiClicked, this, [this](const QString& emoji) {
        m_model.emoji = emoji.toStdString();
        refresh();
    });
    emojiLayout->addWidget(m_emoji, 0, Qt::AlignLeft);
    emojiRow->addContent(emojiColumn, 1);
    card->addContent(emojiRow);

    auto* colourRow = new CardRow(false, card);
    auto* colourColumn = new QWidget(colourRow);
    auto* colourLayout = column(colourColumn, 8);
    colourLayout->addWidget(new RowText(QStringLiteral("Colour"), std::nullopt, colourColumn));
    m_colours = new ColorSwatchPicker(22, colourColumn);
    connect(m_colours, &ColorSwatchPicker::selectionChanged, this, [this](const QString& hex) {
        m_model.colorHex = hex.toStdString();
        refresh();
    });
    colourLayout->addWidget(m_colours, 0, Qt::AlignLeft);
    colourRow->addContent(colourColumn, 1);
    card->addContent(colourRow);
    return card;
}

// Makes the frame of the section only. The rows of m_members come from makeMemberRows(), and the
// title and visibility of the button at the top from refresh().
QWidget* SetEditorDialog::makeMembersSection()
{
    auto* section = new QWidget(this);
    auto* layout = column(section, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(new SectionLabel(QStringLiteral("Spaces in this Set"), section));
    top->addStretch(1);
    m_addEvery = new QToolButton(section);
    m_addEvery->setAutoRaise(true);
    m_addEvery->setFont(Drawing::systemFont(11.5, QFont::Normal));
    m_addEvery->setCursor(Qt::PointingHandCursor);
    connect(m_addEvery, &QToolButton::clicked, this, [this] {
        m_model.addMatchingSpaces();
        refresh();
    });
    top->addWidget(m_addEvery);
    layout->addLayout(top);
    m_members = new Card(0, section);
    layout->addWidget(m_members);
    QLabel* note = plainLabel(QStringLiteral("They open in the order you tick them."), 11, QFont::Normal,
                              Palette::secondaryText(), section);
    note->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(note);
    return section;
}

// Builds a picker with one choice at a time, from a row of checkable buttons held by an exclusive
// group.
QWidget* SetEditorDialog::makeOthersSection()
{
    auto* section = new QWidget(this);
    auto* layout = column(section, 6);
    layout->addWidget(new SectionLabel(QStringLiteral("While you focus on it, other Spaces"), section));
    auto* card = new Card(0, section);
    auto* row = new CardRow(false, card);
    auto* stack = new QWidget(row);
    auto* stackLayout = column(stack, 8);
    auto* segments = new QWidget(stack);
    segments->setAccessibleName(QStringLiteral("Other Spaces"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_others = new QButtonGroup(this);
    m_others->setExclusive(true);
    for (const SpaceSet::Others choice : SpaceSet::kAllOthers) {
        auto* segment = new QToolButton(segments);
        segment->setText(qs(SetEditorModel::othersLabel(choice)));
        segment->setCheckable(true);
        segment->setFont(Drawing::systemFont(12, QFont::Medium));
        // The enum value serves as the button's id, which lets the click handler cast the id back
        // to a choice and lets refresh() find the button for the model's choice.
        m_others->addButton(segment, static_cast<int>(choice));
        segmentRow->addWidget(segment);
    }
    // idClicked comes from a click and not from setChecked(), so refresh() can tick a segment
    // without ending up here.
    connect(m_others, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.others = static_cast<SpaceSet::Others>(id);
        refresh();
    });
    stackLayout->addWidget(segments, 0, Qt::AlignLeft);
    m_othersSentence = plainLabel({}, 11.5, QFont::Normal, Palette::secondaryText(), stack);
    stackLayout->addWidget(m_othersSentence);
    row->addContent(stack, 1);
    card->addContent(row);
    layout->addWidget(card);
    return section;
}

QWidget* SetEditorDialog::makeShortcutSection()
{
    auto* section = new QWidget(this);
    auto* layout = column(section, 6);
    layout->addWidget(new SectionLabel(QStringLiteral("Shortcut"), section));
    auto* card = new Card(0, section);
    auto* row = new CardRow(false, card);
    row->addContent(new RowText(QStringLiteral("Focus on this Set"),
                                QStringLiteral("From any app. Press it again to bring its Spaces forward."),
                                row),
                    1);
    // The recorder asks this callback about a combination: a text means that it is taken and says
    // why, and no value means that it can be used. The model answers with an empty string for no
    // conflict, which is translated here.
    m_recorder = new ShortcutRecorder(
        m_actions.state,
        [this](const KeyCombo& combo) -> std::optional<QString> {
            const std::string conflict = m_model.shortcutConflict(combo);
            return conflict.empty() ? std::nullopt : std::optional(QString::fromStdString(conflict));
        },
        QStringLiteral("Record Shortcut"), row);
    // Stored without a refresh(), unlike the other fields; the next refresh() hands the model's
    // shortcut back to the recorder. An empty value clears it.
    connect(m_recorder, &ShortcutRecorder::edited, this,
            [this](std::optional<KeyCombo> combo) { m_model.hotKey = std::move(combo); });
    row->addContent(m_recorder);
    card->addContent(row);
    layout->addWidget(card);
    return section;
}

QWidget* SetEditorDialog::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(22, 14, 22, 14);
    m_delete = new QPushButton(QStringLiteral("Delete Set\u2026"), footer);
    // In a dialog a button with autoDefault becomes the default while it has the keyboard focus.
    // Turning that off here and for Cancel keeps Return from deleting or cancelling.
    m_delete->setAutoDefault(false);
    QPalette red = m_delete->palette();
    red.setColor(QPalette::ButtonText, Palette::red());
    m_delete->setPalette(red);
    connect(m_delete, &QPushButton::clicked, this, &SetEditorDialog::requestDelete);
    row->addWidget(m_delete);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_primary = new QPushButton(footer);
    AccentButtonStyle::apply(m_primary, true, false);
    // Return in the name field presses this button, and does nothing while refresh() has it
    // disabled.
    m_primary->setDefault(true);
    connect(m_primary, &QPushButton::clicked, this, &SetEditorDialog::save);
    row->addWidget(m_primary);
    return footer;
}

void SetEditorDialog::applyColors()
{
    // The chips and segments take their colours when they are styled.
    if (m_primary)
        refresh();
}

// Copies the whole model into the widgets, and may run at any time after the constructor: on
// showing, after an edit, or when the Sets or Spaces change. It must stay free to repeat, so
// inputs are written only where that cannot set off their handlers or disturb what the user is
// doing.
void SetEditorDialog::refresh()
{
    // Asked again on each run, since the Set may be deleted while the sheet is open; the sheet
    // then turns into one for a new Set, with suggestions and without the Delete button.
    const bool isNew = !m_model.existingSet();
    const QString colour = QString::fromStdString(m_model.colorHex);
    m_tile->setEmoji(QString::fromStdString(m_model.emoji));
    m_tile->setColorHex(colour);
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(m_tile->graphicsEffect()))
        shadow->setColor(Drawing::withOpacity(colorFromHex(colour), 0.3));
    m_title->setText(QString::fromStdString(m_model.title()));
    setWindowTitle(m_title->text());
    std::vector<Space> members;
    // An id whose Space no longer exists is passed over, so the strip shows only Spaces that can
    // be found, in the order of the model's members.
    for (const Uuid& id : m_model.members)
        if (const auto space = m_actions.state.spaceWithID(id))
            members.push_back(*space);
    m_strip->setSpaces(std::move(members));

    // Written only when it differs, because setText() moves the cursor to the end. Someone typing
    // in the middle of the name would otherwise be thrown out of place after each letter.
    if (m_name->text().toStdString() != m_model.name)
        m_name->setText(QString::fromStdString(m_model.name));
    m_suggestionRow->setVisible(isNew);
    // Every chip is styled again, since a change of name, emoji or colour can alter which
    // suggestion counts as selected.
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const SetSuggestion& row = SetEditorModel::suggestions()[i];
        m_chips[i]->setStyleSheet(chipStyle(row, m_model.isSuggestionSelected(row)));
    }
    for (EmojiTile* tile : m_emoji->tiles()) {
        tile->setColorHex(colour);
        tile->setSelected(tile->emoji().toStdString() == m_model.emoji);
    }
    // The picker itself may have just reported this colour; it is left alone when it already has
    // it.
    if (m_colours->selection() != colour)
        m_colours->setSelection(colour);

    // An empty title from the model means that there is nothing to add, and hides the button.
    const QString addEvery = QString::fromStdString(m_model.addEveryTitle());
    m_addEvery->setText(addEvery);
    m_addEvery->setVisible(!addEvery.isEmpty());
    rebuildMembers();

    // The lookup gives null when no button has that id, and the picker then stays as it is.
    if (QAbstractButton* segment = m_others->button(static_cast<int>(m_model.others)))
        segment->setChecked(true);
    const QList<QAbstractButton*> segments = m_others->buttons();
    // buttons() lists the segments as they were added, so the index tells which ends are rounded.
    // With three, i == 0 is the first and i + 1 == 3 the last.
    for (qsizetype i = 0; i < segments.size(); ++i)
        segments[i]->setStyleSheet(segmentStyle(i == 0, i + 1 == segments.size()));
    m_othersSentence->setText(qs(SetEditorModel::othersSentence(m_model.others)));
    m_recorder->setCombo(m_model.hotKey);

    m_delete->setVisible(!isNew);
    m_primary->setText(QString::fromStdString(m_model.primaryTitle()));
    m_primary->setEnabled(m_model.canSave());
}

// Works in two steps: makes the rows again if the list of Spaces changed, then brings the tick,
// detail and badge of each row in line with the model. The second step runs every time, as one
// tick can move the positions of other members.
void SetEditorDialog::rebuildMembers()
{
    const std::vector<Space> spaces = m_model.listedSpaces();
    // The name is compared along with the id, so a renamed Space or another order also leads to
    // new rows.
    std::vector<std::pair<Uuid, std::string>> listed;
    for (const Space& space : spaces)
        listed.emplace_back(space.id, space.displayName());
    // Rows are made anew only when other Spaces are listed, so a ticked box keeps
    // the keyboard focus.
    if (listed != m_listed || m_memberRows.empty()) {
        m_listed = std::move(listed);
        makeMemberRows(spaces);
    }
    const QColor colour = colorFromHex(QString::fromStdString(m_model.colorHex));
    for (MemberRow& row : m_memberRows) {
        {
            // setChecked() would send toggled, whose handler changes the model and calls
            // refresh(), which leads back here. The blocker lives only in this small scope, so
            // that later clicks get through.
            const QSignalBlocker quiet(row.tick);
            row.tick->setChecked(m_model.isMember(row.id));
        }
        const std::string alsoIn = m_model.alsoIn(row.id);
        row.text->setDetail(alsoIn.empty() ? std::nullopt : std::optional(QString::fromStdString(alsoIn)));
        const auto position = m_model.position(row.id);
        row.badge->setVisible(position.has_value());
        // A Space outside the Set has no position: its badge is hidden above, and there is no
        // number to write.
        if (!position)
            continue;
        row.badge->setText(QString::number(*position));
        // The radius of 9 is half the badge's fixed side of 18, which makes it a circle in the
        // Set's colour.
        row.badge->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 9px; color: white; }")
                .arg(colour.name()));
        row.badge->setToolTip(QStringLiteral("Opens ") +
                              QString::fromStdString(SetEditorModel::ordinal(*position)));
    }
}

// Throws away the old rows and builds one for each Space, leaving ticks, details and badges to
// rebuildMembers(). With no Spaces it adds a single hint row and leaves m_memberRows empty, so the
// next refresh() builds that hint again.
void SetEditorDialog::makeMemberRows(const std::vector<Space>& spaces)
{
    QVBoxLayout* rows = m_members->contentLayout();
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The loop ends when the layout is empty and takeAt() gives null.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now to keep it from
            // showing next to the new ones.
            widget->hide();
            widget->deleteLater(); // its box may be the one whose signal led here
        }
        delete item;
    }
    // The stored pointers lead to widgets that are about to be deleted, so they are dropped before
    // anything can read them.
    m_memberRows.clear();
    if (spaces.empty()) {
        auto* row = new CardRow(false, m_members);
        row->addContent(new RowText(QStringLiteral("No Spaces yet"),
                                    QStringLiteral("Make a Space first, then put it in a Set."), row),
                        1);
        m_members->addContent(row);
        return;
    }
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        const Space& space = spaces[i];
        // The flag is true for every row but the last, as in the details card: with three Spaces
        // it is true, true, false.
        auto* row = new CardRow(i + 1 < spaces.size(), m_members);
        auto* tick = new QCheckBox(row);
        tick->setAccessibleName(QString::fromStdString(space.displayName()));
        // Copied because the handler outlives the list of Spaces, which belongs to the caller and
        // is gone after this refresh.
        const Uuid id = space.id;
        // toggled also fires for changes made in code, which is why rebuildMembers() blocks the
        // box's signals while setting it.
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            m_model.setMember(id, on);
            refresh();
        });
        row->addContent(tick);
        row->contentLayout()->addSpacing(4);
        row->addContent(new SpaceIcon(space, 26, row));
        auto* text = new RowText(QString::fromStdString(space.displayName()), std::nullopt, row);
        row->addContent(text, 1);
        auto* badge = plainLabel({}, 10.5, QFont::Bold, Qt::white, row);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(18, 18);
        row->addContent(badge);
        m_members->addContent(row);
        m_memberRows.push_back({id, tick, text, badge});
    }
}

// If the model does not save, the sheet stays open with everything the user entered. Otherwise
// accept() closes it, and finished clears the edit request.
void SetEditorDialog::save()
{
    if (!m_model.save(m_actions.ui))
        return;
    accept();
}

// Closes the sheet without saving and leaves the question to confirmDeleteSet(). Nothing happens
// if the Set is already gone.
void SetEditorDialog::requestDelete()
{
    const auto set = m_model.existingSet();
    if (!set)
        return;
    reject();
    // Asked once the sheet has gone, outside it.
    const SetActions actions = m_actions;
    // The handler owns copies of the Set and the actions, and the timer is tied to the application
    // instead of the sheet. The question is therefore still asked if the sheet has been destroyed
    // within the 250 milliseconds.
    QTimer::singleShot(250, qApp, [set = *set, actions] { confirmDeleteSet(set, actions); });
}

} // namespace ovl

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
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/sets/SetMembersStrip.h"
#include "ui/sets/SetTile.h"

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

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
    return QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; "
                          "padding: 3px 8px; color: %3; }")
        .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb), Palette::text().name());
}

} // namespace

SetEditorDialog::SetEditorDialog(const SetActions& actions, SetEditRequest request, QWidget* parent)
    : QDialog(parent), m_actions(actions), m_model(actions.state, std::move(request))
{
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
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(22, 22, 22, 22);
    sections->setSpacing(14);
    sections->addWidget(makeDetailsCard());
    sections->addWidget(makeMembersSection());
    sections->addWidget(makeOthersSection());
    sections->addWidget(makeShortcutSection());
    sections->addStretch(1);
    scroll->setWidget(content);
    sheet->addWidget(scroll, 1);

    sheet->addWidget(divider(this));
    sheet->addWidget(makeFooter());

    // A change of the Sets (this one deleted meanwhile) or of the Spaces shows at once.
    connect(&m_actions.state, &AppState::setsChanged, this, &SetEditorDialog::refresh);
    connect(&m_actions.state, &AppState::spacesChanged, this, &SetEditorDialog::refresh);
    connect(this, &QDialog::finished, this, [this] { m_actions.ui.setEditSet(std::nullopt); });
}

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
        QStringLiteral("Spaces you use together. Focus on them with one click, one key or a macOS Focus."),
        12, QFont::Normal, Palette::secondaryText(), header);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_strip = new SetMembersStrip({}, 28, 5, header);
    row->addWidget(m_strip, 0, Qt::AlignVCenter);
    return header;
}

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
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.name = text.toStdString();
        refresh();
    });
    nameRow->addContent(m_name);
    card->addContent(nameRow);

    auto* suggestionRow = new CardRow(true, card);
    m_suggestionRow = suggestionRow;
    suggestionRow->contentLayout()->setSpacing(6);
    for (const SetSuggestion& row : SetEditorModel::suggestions()) {
        auto* chip = new QToolButton(suggestionRow);
        chip->setText(qs(row.emoji) + QLatin1Char(' ') + qs(row.name));
        chip->setFont(Drawing::systemFont(11.5, QFont::Medium));
        chip->setAutoRaise(true);
        connect(chip, &QToolButton::clicked, this, [this, row] {
            m_model.applySuggestion(row);
            refresh();
        });
        suggestionRow->addContent(chip);
        m_chips.push_back(chip);
    }
    suggestionRow->addStretch();
    card->addContent(suggestionRow);

    auto* emojiRow = new CardRow(true, card);
    auto* emojiColumn = new QWidget(emojiRow);
    auto* emojiLayout = column(emojiColumn, 8);
    emojiLayout->addWidget(new RowText(QStringLiteral("Emoji"), std::nullopt, emojiColumn));
    QStringList choices;
    for (std::string_view emoji : SetEditorModel::emojiChoices())
        choices << qs(emoji);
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
    for (const SpaceSet::Others choice : SpaceSet::allOthers) {
        auto* segment = new QToolButton(segments);
        segment->setText(qs(SetEditorModel::othersLabel(choice)));
        segment->setCheckable(true);
        m_others->addButton(segment, static_cast<int>(choice));
        segmentRow->addWidget(segment);
    }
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
    m_recorder = new ShortcutRecorder(
        m_actions.state,
        [this](const KeyCombo& combo) -> std::optional<QString> {
            const std::string conflict = m_model.shortcutConflict(combo);
            return conflict.empty() ? std::nullopt : std::optional(QString::fromStdString(conflict));
        },
        QStringLiteral("Record Shortcut"), row);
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
    m_primary->setDefault(true);
    connect(m_primary, &QPushButton::clicked, this, &SetEditorDialog::save);
    row->addWidget(m_primary);
    return footer;
}

void SetEditorDialog::refresh()
{
    const bool isNew = !m_model.existingSet();
    const QString colour = QString::fromStdString(m_model.colorHex);
    m_tile->setEmoji(QString::fromStdString(m_model.emoji));
    m_tile->setColorHex(colour);
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(m_tile->graphicsEffect()))
        shadow->setColor(Drawing::withOpacity(colorFromHex(colour), 0.3));
    m_title->setText(QString::fromStdString(m_model.title()));
    std::vector<Space> members;
    for (const Uuid& id : m_model.members)
        if (const auto space = m_actions.state.spaceWithID(id))
            members.push_back(*space);
    m_strip->setSpaces(std::move(members));

    if (m_name->text().toStdString() != m_model.name)
        m_name->setText(QString::fromStdString(m_model.name));
    m_suggestionRow->setVisible(isNew);
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const SetSuggestion& row = SetEditorModel::suggestions()[i];
        m_chips[i]->setStyleSheet(chipStyle(row, m_model.isSuggestionSelected(row)));
    }
    for (EmojiTile* tile : m_emoji->tiles()) {
        tile->setColorHex(colour);
        tile->setSelected(tile->emoji().toStdString() == m_model.emoji);
    }
    if (m_colours->selection() != colour)
        m_colours->setSelection(colour);

    const QString addEvery = QString::fromStdString(m_model.addEveryTitle());
    m_addEvery->setText(addEvery);
    m_addEvery->setVisible(!addEvery.isEmpty());
    rebuildMembers();

    if (QAbstractButton* segment = m_others->button(static_cast<int>(m_model.others)))
        segment->setChecked(true);
    m_othersSentence->setText(qs(SetEditorModel::othersSentence(m_model.others)));
    m_recorder->setCombo(m_model.hotKey);

    m_delete->setVisible(!isNew);
    m_primary->setText(QString::fromStdString(m_model.primaryTitle()));
    m_primary->setEnabled(m_model.canSave());
}

void SetEditorDialog::rebuildMembers()
{
    QVBoxLayout* rows = m_members->contentLayout();
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<Space> spaces = m_model.listedSpaces();
    if (spaces.empty()) {
        auto* row = new CardRow(false, m_members);
        row->addContent(new RowText(QStringLiteral("No Spaces yet"),
                                    QStringLiteral("Make a Space first, then put it in a Set."), row),
                        1);
        m_members->addContent(row);
        return;
    }
    const QColor colour = colorFromHex(QString::fromStdString(m_model.colorHex));
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        const Space& space = spaces[i];
        auto* row = new CardRow(i + 1 < spaces.size(), m_members);
        auto* tick = new QCheckBox(row);
        tick->setChecked(m_model.isMember(space.id));
        tick->setAccessibleName(QString::fromStdString(space.displayName()));
        const Uuid id = space.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            m_model.setMember(id, on);
            // Made anew after this signal returns: the box sending it must outlive it.
            QTimer::singleShot(0, this, &SetEditorDialog::refresh);
        });
        row->addContent(tick);
        row->contentLayout()->addSpacing(4);
        row->addContent(new SpaceIcon(space, 26, row));
        const std::string alsoIn = m_model.alsoIn(space.id);
        row->addContent(
            new RowText(QString::fromStdString(space.displayName()),
                        alsoIn.empty() ? std::nullopt : std::optional(QString::fromStdString(alsoIn)), row),
            1);
        if (const auto position = m_model.position(space.id)) {
            auto* badge = plainLabel(QString::number(*position), 10.5, QFont::Bold, Qt::white, row);
            badge->setAlignment(Qt::AlignCenter);
            badge->setFixedSize(18, 18);
            badge->setStyleSheet(
                QStringLiteral("QLabel { background: %1; border-radius: 9px; color: white; }")
                    .arg(colour.name()));
            badge->setToolTip(QStringLiteral("Opens ") +
                              QString::fromStdString(SetEditorModel::ordinal(*position)));
            row->addContent(badge);
        }
        m_members->addContent(row);
    }
}

void SetEditorDialog::save()
{
    if (!m_model.save(m_actions.ui))
        return;
    accept();
}

void SetEditorDialog::requestDelete()
{
    const auto set = m_model.existingSet();
    if (!set)
        return;
    reject();
    // Asked once the sheet has gone, outside it.
    const SetActions actions = m_actions;
    QTimer::singleShot(250, qApp, [set = *set, actions] { confirmDeleteSet(set, actions); });
}

} // namespace ovl

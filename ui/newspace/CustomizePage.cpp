/*
 * Builds the page on which a new Space gets its name, colour, badge and switches, and keeps it in
 * step with the sheet's form. Data runs in a circle: a control's signal edits the form through
 * editForm(), the sheet announces formChanged, and sync() writes the form back into the controls,
 * the captions and the preview. No control updates another directly, so a chip can change both
 * name and colour with one edit. The constructor builds all widgets first, then colours them,
 * fills them from the form and sets the tab order, since each of those steps uses pointers the
 * building has set.
 */
#include "ui/newspace/CustomizePage.h"

#include "state/NameSuggestions.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/AppIconView.h"
#include "ui/foundation/BadgePicker.h"
#include "ui/foundation/ColorSwatch.h"
#include "ui/foundation/ColorSwatchPicker.h"
#include "ui/foundation/DisclosureGroup.h"
#include "ui/foundation/Divider.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/EmojiGrid.h"
#include "ui/foundation/EmojiTile.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/newspace/ChipButtonStyle.h"
#include "ui/newspace/CustomizeRules.h"
#include "ui/newspace/DockPreview.h"
#include "ui/newspace/NewSpaceState.h"
#include "ui/newspace/SeparationSummary.h"
#include "ui/newspace/SupportPill.h"
#include "ui/newspace/ToggleRow.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

// A rounded panel painted by a function of the scheme, behind whatever it holds.
class Panel : public SchemeAware<QWidget> {
public:
    struct Look {
        QColor fill;
        // Without a value no outline is drawn, and borderWidth is not used.
        std::optional<QColor> border;
        qreal borderWidth = 1;
        qreal radius = 12;
    };
    using Paint = std::function<Look()>;

    // The function runs on every paint, so it must not be empty, and what it captures must live as
    // long as the panel. Because colours are looked up only then, a change in the data behind them
    // shows after update().
    explicit Panel(Paint paint, QWidget* parent = nullptr)
        : SchemeAware<QWidget>(parent), m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Look look = m_paint();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect());
        painter.fillPath(Drawing::roundedRect(shape, look.radius), look.fill);
        if (look.border)
            Drawing::strokeInside(painter, shape, look.radius, *look.border, look.borderWidth);
    }

private:
    Paint m_paint;
};

// Makes the column the owner's layout, so the owner must not have one yet. The margins are cleared
// because nested blocks would otherwise each add the style's default margins.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The page keeps a reference to the sheet, which must outlive it, but its own copy of the app's
// details. Widgets are made without a parent and get one when their layout is attached to the
// page.
CustomizePage::CustomizePage(NewSpaceState& sheet, const AppInfo& app, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_sheet(sheet), m_app(app)
{
    QVBoxLayout* page = column(this, 18);
    page->addWidget(makeHeader());
    page->addWidget(makeSupportNote());

    auto* fields = new QWidget;
    QVBoxLayout* blocks = column(fields, 16);
    blocks->addWidget(makeNameBlock());

    auto* colorBlock = new QWidget;
    QVBoxLayout* colorColumn = column(colorBlock, 7);
    // Labels put in m_blockLabels get the secondary text colour in applyColors(); one left out
    // would keep its default colour.
    m_blockLabels.push_back(textLabel(QStringLiteral("Colour"), 11.5, QFont::DemiBold));
    colorColumn->addWidget(m_blockLabels.back());
    m_colors = new ColorSwatchPicker(22);
    colorColumn->addWidget(m_colors);
    blocks->addWidget(colorBlock);

    auto* badgeBlock = new QWidget;
    QVBoxLayout* badgeColumn = column(badgeBlock, 7);
    m_blockLabels.push_back(textLabel(QStringLiteral("Badge"), 11.5, QFont::DemiBold));
    badgeColumn->addWidget(m_blockLabels.back());
    m_badge = new BadgePicker;
    badgeColumn->addWidget(m_badge);
    blocks->addWidget(badgeBlock);
    blocks->addStretch(1);

    m_preview = new DockPreview;
    auto* looks = new QHBoxLayout;
    looks->setSpacing(22);
    looks->addWidget(fields, 1, Qt::AlignTop);
    looks->addWidget(m_preview, 0, Qt::AlignTop);
    page->addLayout(looks);

    page->addWidget(makeSwitchCard());

    m_summary = new SeparationSummary(m_app);
    m_details = new DisclosureGroup(QStringLiteral("What this Space keeps separate"), m_summary);
    page->addWidget(m_details);

    connect(m_colors, &ColorSwatchPicker::selectionChanged, this, [this](const QString& hex) {
        m_sheet.editForm([&](NewSpaceForm& form) { form.colorHex = hex.toStdString(); });
    });
    connect(m_badge, &BadgePicker::badgeChanged, this, [this](const SpaceBadge& badge) {
        m_sheet.editForm([&](NewSpaceForm& form) { form.badge = badge; });
    });
    // Turning separateCommandLineTools on or off here can also show or hide the bring-over row,
    // because sync() passes the options to CustomizeRules::bringOverTitle().
    connect(m_summary, &SeparationSummary::optionsChanged, this, [this](const IsolationOptions& options) {
        m_sheet.editForm([&](NewSpaceForm& form) {
            // The summary edits its own switches; the others stay as the page set them.
            form.options.separateCommandLineTools = options.separateCommandLineTools;
            form.options.separateKeychain = options.separateKeychain;
            form.options.skipKeychainPrompts = options.skipKeychainPrompts;
            form.options.privateHomeFolder = options.privateHomeFolder;
            form.options.shareUserFolders = options.shareUserFolders;
        });
    });
    // Whether the group is open is part of the form too, and sync() sets it from there. An
    // expansion that was not written back would be undone by the next edit of any other control.
    connect(m_details, &DisclosureGroup::expandedChanged, this, [this](bool expanded) {
        m_sheet.editForm([&](NewSpaceForm& form) { form.showsDetails = expanded; });
    });
    connect(&m_sheet, &NewSpaceState::formChanged, this, [this] { sync(); });
    // Called here because a base class constructor cannot reach this override, and the labels did
    // not exist at that point anyway.
    applyColors();
    sync();
    orderTabs();
}

void CustomizePage::orderTabs()
{
    // Top to bottom as the page reads: the name and its chips, the colours, the
    // badge, the switches, then what the Space keeps separate.
    QList<QWidget*> order{m_change, m_name};
    for (ChipButton* chip : m_chips)
        order << chip;
    for (ColorSwatch* swatch : m_colors->swatches())
        order << swatch;
    for (QAbstractButton* segment : m_badge->segments()->buttons())
        order << segment;
    for (EmojiTile* tile : m_badge->grid()->tiles())
        order << tile;
    // Goes through all the rows, hidden ones too, so the bring-over switch has its place in the
    // order when it appears later.
    for (ToggleRow* row : m_rows)
        order << row->toggle();
    order << m_details->header();
    for (QAbstractButton* toggle : m_summary->allSwitches())
        order << toggle;
    // Each call places one widget right after the one before it, so the pairs must be linked from
    // front to back. setTabOrder() also needs both widgets in the same window, which holds only
    // once the layouts have been attached to the page.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget* CustomizePage::makeHeader()
{
    auto* header = new Panel([] { return Panel::Look{Palette::subtleFill(), Palette::border()}; });
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new AppIconView(QString::fromStdString(m_app.url.string()), 46), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    QLabel* name = textLabel(QString::fromStdString(m_app.name), 14, QFont::Bold);
    // applyColors() finds this label by its object name, so the two strings must stay the same.
    name->setObjectName(QStringLiteral("appName"));
    title->addWidget(name);
    title->addWidget(new SupportPill(m_app.support));
    title->addStretch(1);
    texts->addLayout(title);
    // Cutting in the middle keeps both ends of the caption: the start of the path and the engine
    // label.
    auto* caption = new ElidedLabel(Qt::ElideMiddle);
    caption->setText(CustomizeRules::headerCaption(m_app));
    caption->setObjectName(QStringLiteral("appCaption"));
    caption->setFont(Drawing::systemFont(11, QFont::Normal));
    caption->setToolTip(caption->text());
    texts->addWidget(caption);
    m_blockLabels.push_back(caption);
    row->addLayout(texts, 1);

    m_change = new QPushButton(QStringLiteral("Change\u2026"));
    m_change->setObjectName(QStringLiteral("changeApp"));
    // In a dialog, an auto-default button can be pressed by Return, which here would leave the
    // page while the user is typing a name.
    m_change->setAutoDefault(false);
    AccentButtonStyle::apply(m_change, false, false);
    connect(m_change, &QPushButton::clicked, this, [this] { m_sheet.setStep(NewSpaceStep::pick); });
    row->addWidget(m_change, 0, Qt::AlignVCenter);
    return header;
}

QWidget* CustomizePage::makeSupportNote()
{
    m_note = new Panel([] { return Panel::Look{Palette::orangeSoft(), std::nullopt, 0, 10}; });
    m_note->setObjectName(QStringLiteral("supportNote"));
    auto* row = new QHBoxLayout(m_note);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    auto* symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("noteSymbol"));
    symbol->setFixedSize(13, 13);
    // The note is built even when the app needs none, with empty text, because applyColors() uses
    // m_note and m_noteText without checking them.
    m_noteText = textLabel(CustomizeRules::supportNote(m_app.support).value_or(QString()), 12, QFont::Normal);
    m_noteText->setWordWrap(true);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(m_noteText, 1);
    m_note->setVisible(CustomizeRules::supportNote(m_app.support).has_value());
    return m_note;
}

QWidget* CustomizePage::makeNameBlock()
{
    auto* block = new QWidget;
    QVBoxLayout* layout = column(block, 7);
    m_blockLabels.push_back(textLabel(QStringLiteral("Space name"), 11.5, QFont::DemiBold));
    layout->addWidget(m_blockLabels.back());

    // The outline takes the Space's colour from the form at paint time, at 55% opacity, so sync()
    // has to call update() on this box after an edit.
    m_nameBox = new Panel([this] {
        return Panel::Look{Palette::cardBackground(),
                           Drawing::withOpacity(colorFromHex(m_sheet.form().colorHex), 0.55), 2, 9};
    });
    auto* box = new QHBoxLayout(m_nameBox);
    box->setContentsMargins(11, 8, 11, 8);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("spaceName"));
    m_name->setPlaceholderText(QStringLiteral("Work"));
    m_name->setFrame(false);
    m_name->setFont(Drawing::systemFont(15, QFont::Medium));
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_name->setAccessibleName(QStringLiteral("Space name"));
    box->addWidget(m_name);
    layout->addWidget(m_nameBox);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_sheet.editForm([&](NewSpaceForm& form) { form.name = text.toStdString(); });
    });

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // The chips are added in the order of nameSuggestions(), and sync() pairs the two by index.
    // Skipping or sorting chips here would mark the wrong one as selected.
    for (const NameSuggestion& suggestion : nameSuggestions()) {
        auto* chip = new ChipButton(QString::fromStdString(suggestion.name));
        // The suggestion is captured by value, so a click does not depend on the loop's reference.
        // Name and colour go into one editForm() call, so they change together.
        connect(chip, &QAbstractButton::clicked, this, [this, suggestion] {
            m_sheet.editForm([&](NewSpaceForm& form) {
                form.name = suggestion.name;
                form.colorHex = suggestion.colorHex;
            });
        });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);

    m_caption = textLabel({}, 11, QFont::Normal);
    m_caption->setObjectName(QStringLiteral("nameCaption"));
    m_caption->setWordWrap(true);
    layout->addWidget(m_caption);
    m_blockLabels.push_back(m_caption);
    return block;
}

QWidget* CustomizePage::makeSwitchCard()
{
    auto* card = new Panel([] { return Panel::Look{Palette::cardBackground(), Palette::border()}; });
    QVBoxLayout* rows = column(card, 0);
    // Puts a divider above each row except the first, so m_rowDividers[i] belongs to m_rows[i +
    // 1]: seven rows give six dividers.
    const auto add = [&](ToggleRow* row) {
        if (!m_rows.empty()) {
            auto* divider = new Divider;
            rows->addWidget(divider);
            m_rowDividers.push_back(divider);
        }
        rows->addWidget(row);
        m_rows.push_back(row);
        return row;
    };
    // This row has no member and no handler: it states a fact about each Space and never writes to
    // the form.
    add(new ToggleRow(QStringLiteral("Separate data folder"),
                      QStringLiteral("Always on, so logins never mix"), true));
    m_bringOver = add(
        new ToggleRow(QStringLiteral("Bring over settings"),
                      QStringLiteral("Skills, theme, extensions, preferences \u00B7 never logins"), false));
    m_titleBar = add(new ToggleRow(QStringLiteral("Show Space name in title bar"),
                                   QStringLiteral("A strip of its colour on every window"), false));
    m_ring = add(new ToggleRow(QStringLiteral("Colour ring on the taskbar icon"), std::nullopt, false));
    m_login = add(new ToggleRow(QStringLiteral("Open at login"), std::nullopt, false));
    m_lock = add(
        new ToggleRow(QStringLiteral("Lock it"),
                      QStringLiteral("Your fingerprint or login password; switch to a PIN, pattern, password "
                                     "or question in its details"),
                      false));
    m_openWhenReady = add(new ToggleRow(QStringLiteral("Open it when it\u2019s ready"), std::nullopt, false));

    // Serves flags that sit directly in NewSpaceForm. The bring-over and title bar flags lie one
    // level deeper, in form.options, which this kind of member pointer cannot name, so they are
    // connected by hand.
    const auto bind = [this](ToggleRow* row, bool NewSpaceForm::*flag) {
        connect(row, &ToggleRow::toggled, this,
                [this, flag](bool on) { m_sheet.editForm([&](NewSpaceForm& form) { form.*flag = on; }); });
    };
    connect(m_bringOver, &ToggleRow::toggled, this, [this](bool on) {
        m_sheet.editForm([&](NewSpaceForm& form) { form.options.bringOverSettings = on; });
    });
    connect(m_titleBar, &ToggleRow::toggled, this, [this](bool on) {
        m_sheet.editForm([&](NewSpaceForm& form) { form.options.showInTitleBar = on; });
    });
    bind(m_ring, &NewSpaceForm::showsRing);
    bind(m_login, &NewSpaceForm::launchAtLogin);
    bind(m_lock, &NewSpaceForm::lockWithTouchID);
    bind(m_openWhenReady, &NewSpaceForm::openWhenReady);
    return card;
}

QList<ToggleRow*> CustomizePage::shownToggleRows() const
{
    QList<ToggleRow*> shown;
    for (ToggleRow* row : m_rows)
        if (!row->isHidden())
            shown << row;
    return shown;
}

void CustomizePage::sync()
{
    const NewSpaceForm& form = m_sheet.form();
    // Name and colour are copied before any control is touched, because setText() below emits
    // textChanged at once and so edits the form in the middle of this function.
    const QString name = QString::fromStdString(form.name);
    const QString colorHex = QString::fromStdString(form.colorHex);
    // While the user types, the field already holds the form's name. Setting it again would move
    // the cursor to the end, and the comparison also ends the round that setText() starts through
    // textChanged.
    if (m_name->text() != name)
        m_name->setText(name);
    const auto& suggestions = nameSuggestions();
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(CustomizeRules::isChipSelected(name, suggestions[i]));
    m_caption->setText(CustomizeRules::nameCaption(m_app, name));
    m_nameBox->update();
    if (m_colors->selection() != colorHex)
        m_colors->setSelection(colorHex);
    m_badge->setName(name);
    m_badge->setColorHex(colorHex);
    if (!(m_badge->badge() == form.badge))
        m_badge->setBadge(form.badge);
    m_preview->setPreview(m_app, m_sheet.iconStyle(), CustomizeRules::previewName(name), colorHex);

    const std::optional<QString> bringOver = CustomizeRules::bringOverTitle(m_app, form.options);
    m_bringOver->setVisible(bringOver.has_value());
    // Divider 0 is the one above the bring-over row, the second in the card. Left visible without
    // its row, it would lie directly against the next divider. A row added before this one would
    // shift the index.
    m_rowDividers[0]->setVisible(bringOver.has_value());
    if (bringOver)
        m_bringOver->setTitle(*bringOver);
    m_bringOver->setOn(form.options.bringOverSettings);
    m_titleBar->setOn(form.options.showInTitleBar);
    m_ring->setOn(form.showsRing);
    m_login->setOn(form.launchAtLogin);
    m_lock->setOn(form.lockWithTouchID);
    m_openWhenReady->setOn(form.openWhenReady);
    m_summary->setOptions(form.options);
    m_details->setExpanded(form.showsDetails);
}

void CustomizePage::applyColors()
{
    for (QLabel* label : m_blockLabels)
        setTextColor(label, Palette::secondaryText());
    setTextColor(m_name, Palette::text());
    setTextColor(m_noteText, Palette::orange());
    // The colour and the screen's pixel ratio are fixed in the pixmap when it is made, so it is
    // drawn anew on each call. Its size, 13, matches the label's fixed size.
    if (auto* symbol = m_note->findChild<QLabel*>(QStringLiteral("noteSymbol")))
        symbol->setPixmap(symbolPixmap("info.circle.fill", 13, Palette::orange(), devicePixelRatioF()));
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("appName")))
        setTextColor(label, Palette::text());
}

} // namespace ovl

/*
 * Builds the Sets page in two parts: a changing one, thrown away and made again by refresh(), and
 * a help section made once by the constructor. Signals from the state, a colour scheme change and
 * a closing card menu all ask m_refresh for a rebuild, which reads the state afresh. The buttons
 * act on the state or call the actions they were given and never edit the page themselves. The
 * pointers to banner, cards and buttons point into the changing part, so they hold only until the
 * next rebuild.
 */
#include "ui/sets/SetsPage.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/MiniStep.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SetTile.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/sets/FocusFilterDialog.h"
#include "ui/sets/SetCard.h"
#include "ui/sets/SetEditorModel.h"
#include "ui/sets/SetTexts.h"
#include "ui/sets/SetViewParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <array>

namespace ovl {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The focus banner's ground: the Set's soft tint in a rounded rectangle.
class TintedRow : public SchemeAware<QWidget> {
public:
    TintedRow(QString colorHex, QWidget* parent)
        : SchemeAware<QWidget>(parent), m_colorHex(std::move(colorHex))
    {
    }

protected:
    // The tint is worked out at each paint from the stored hex text, so nothing here has to be
    // told about a new scheme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Drawing::roundedRect(QRectF(rect()), 12), tintColorFromHex(m_colorHex));
    }

private:
    QString m_colorHex;
};

// The colour is fixed when the label is made. That suits the banner, whose labels are replaced by
// refresh() when the scheme changes.
QLabel* colouredLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
                      QWidget* parent)
{
    QLabel* label = textLabel(text, points, weight);
    label->setParent(parent);
    setTextColor(label, color);
    return label;
}

struct Step {
    const char* title;
    const char* text;
};

// The order counts: makeFocusFilterHelp() numbers the steps 1 to 3 as they stand here. The texts
// hold characters beyond ASCII and are read as UTF-8.
constexpr std::array<Step, 3> kFocusFilterSteps = {{
    {"Pick a Set", "Under Do Not Disturb Settings below, pick the Set it focuses on, like Work."},
    {"Turn on Do Not Disturb", "Where your desktop shows its notifications, as you always do."},
    {"That\u2019s it",
     "When Do Not Disturb turns on, the Set opens and the rest go quiet. When it ends, they\u2019re "
     "back."},
}};

} // namespace

SetsPage::SetsPage(SetActions actions, std::function<void()> openFocusSettings, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_actions(std::move(actions)),
      m_openFocusSettings(std::move(openFocusSettings)), m_refresh([this] { refresh(); })
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(14);
    // An empty placeholder, so that the first refresh() has something to delete like any later
    // one.
    m_changing = new QWidget(this);
    page->addWidget(m_changing);
    // Has to come before applyColors(), which colours the two labels made here.
    makeFocusFilterHelp(page);

    AppState& state = m_actions.state;
    const auto request = [this] { m_refresh.request(); };
    // Three signals share one request: the Sets fill the cards, the Spaces decide the suggestions
    // and whether "New Set…" is enabled, and the focus decides the banner.
    follow(this, request)
        .on(state, &AppState::setsChanged, &AppState::spacesChanged, &AppState::setFocusChanged);
    applyColors();
    refresh();
}

void SetsPage::changeEvent(QEvent* event)
{
    if (isColorSchemeChange(*event)) {
        // Reaches only the two help labels, which no rebuild replaces.
        applyColors();
        m_refresh.request(); // the changing part takes its colours when it is made
    }
    SchemeAware<QWidget>::changeEvent(event);
}

void SetsPage::applyColors()
{
    setTextColor(m_runningNote, Palette::secondaryText());
    setTextColor(m_calloutText, Palette::text());
}

// Each suggestion starts with fallback looks, which are then overridden in turn: first by the
// editor's table entry of the same name, then, for the colour alone, by the first Space found. The
// emoji therefore comes from the table or the fallback, never from a Space.
std::vector<SetsPageSuggestion> SetsPage::suggestions(const AppState& state)
{
    std::vector<SetsPageSuggestion> rows;
    for (const SuggestedSet& suggested : suggestedSets(state.spaces(), sortSets(state.sets()))) {
        SetsPageSuggestion row{suggested.name, suggested.spaceIDs, {}, "\u2B50\uFE0F", "E5484D"};
        // An id without a Space is skipped here but stays in spaceIDs. With ids a, b, c and no
        // Space for b, the row names two members while the editor is handed all three ids.
        for (const Uuid& id : suggested.spaceIDs)
            if (auto space = state.spaceWithID(id))
                row.members.push_back(std::move(*space));
        const QString name = qs(suggested.name);
        const auto& table = SetEditorModel::suggestions();
        // The comparison ignores case, so a suggestion named "work" takes the looks of an entry
        // "Work". Only the looks are taken; the row keeps its own spelling of the name.
        const auto named = std::find_if(table.begin(), table.end(), [&](const SetSuggestion& entry) {
            return name.compare(QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size())),
                                Qt::CaseInsensitive) == 0;
        });
        if (named != table.end()) {
            row.emoji = std::string(named->emoji);
            row.colorHex = std::string(named->colorHex);
        }
        // Comes after the table lookup so that the Space's colour wins over the entry's.
        if (!row.members.empty())
            row.colorHex = row.members.front().colorHex;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString SetsPage::headerText(bool hasSets)
{
    return hasSets ? QStringLiteral("Your Sets") : QStringLiteral("No Sets yet");
}

QString SetsPage::emptyTitle(bool hasSpaces)
{
    return hasSpaces ? QStringLiteral("Group Spaces you use together") : QStringLiteral("Make a Space first");
}

// Reads the text back from the label on the page instead of working it out from the state, so it
// tells what is really shown until the next rebuild.
QString SetsPage::shownHeader() const
{
    const auto* label = m_header ? m_header->findChild<SectionLabel*>() : nullptr;
    return label ? label->text() : QString();
}

// Empty while there is no empty card, that is, whenever a Set existed at the last rebuild.
QString SetsPage::shownEmptyTitle() const
{
    const auto* text = m_emptyState ? m_emptyState->findChild<RowText*>() : nullptr;
    return text ? text->title() : QString();
}

// Climbs from the open popup through its parents. A card's menu leads up through its button and
// card to this page; a popup that belongs elsewhere runs out of parents and gives false, as does
// having no popup at all.
bool SetsPage::cardMenuIsOpen() const
{
    for (const QObject* owner = QApplication::activePopupWidget(); owner; owner = owner->parent())
        if (owner == this)
            return true;
    return false;
}

// Replaces the whole changing part. The order of the make calls is the order on the page: banner,
// header, empty card or Set cards, then suggestions.
void SetsPage::refresh()
{
    if (cardMenuIsOpen())
        return; // asked again when the menu closes
    // Takes the banner, header, cards and buttons with it at once, so refresh() must not be called
    // straight from a signal of one of those widgets. Handlers go through m_refresh instead.
    delete m_changing;
    m_changing = new QWidget(this);
    // Index 0 keeps the changing part above the help; adding it at the end would move it below.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_changing);
    // The pointers now dangle, and the make functions for these may return early or not be called,
    // so they are reset here. m_header and m_newSet need no reset, as makeHeader() sets both every
    // time.
    m_banner = nullptr;
    m_bannerTitle = m_bannerDetail = nullptr;
    m_bannerStop = nullptr;
    m_emptyState = nullptr;
    m_cards.clear();
    m_makeIt.clear();

    auto* column = new QVBoxLayout(m_changing);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    makeBanner(column);
    makeHeader(column);
    AppState& state = m_actions.state;
    if (state.sets().empty())
        makeEmptyState(column);
    for (const SpaceSet& set : sortSets(state.sets())) {
        auto* card = new SetCard(m_actions, set, m_changing);
        // Picks up a rebuild that was put off while this menu was open. It asks m_refresh, since
        // refresh() itself would delete the menu that is sending the signal.
        connect(card->menuButton()->menu(), &QMenu::aboutToHide, this, [this] { m_refresh.request(); });
        column->addWidget(card);
        m_cards.push_back(card);
    }
    makeSuggestions(column);
}

void SetsPage::makeBanner(QVBoxLayout* into)
{
    AppState& state = m_actions.state;
    const auto& focus = state.setFocus();
    // A focus can name a Set that is not in the state; then there is no banner. A set found here
    // also means that focus holds a value, which the uses of *focus below rely on.
    const auto set = focus ? state.setWithID(focus->setID) : std::nullopt;
    if (!set)
        return;
    m_banner = new TintedRow(qs(set->colorHex), m_changing);
    auto* row = new QHBoxLayout(m_banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new SetTile(qs(set->emoji), qs(set->colorHex), 34, m_banner), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_bannerTitle = colouredLabel(qs("Focused on " + set->emoji + " " + set->name), 13, QFont::DemiBold,
                                  Palette::text(), m_banner);
    texts->addWidget(m_bannerTitle);
    // The Spaces still quiet because of the focus, not those it once muted.
    m_bannerDetail =
        colouredLabel(qs(setTexts::bannerDetail(*focus, focus->stillMutedIDs(state.spaces()).size())), 11.5,
                      QFont::Normal, Palette::secondaryText(), m_banner);
    m_bannerDetail->setWordWrap(true);
    texts->addWidget(m_bannerDetail);
    row->addLayout(texts, 1);
    m_bannerStop = new QPushButton(QStringLiteral("Stop Focusing"), m_banner);
    AccentButtonStyle::apply(m_bannerStop, false);
    m_bannerStop->setAutoDefault(false);
    // Only ends the focus. The banner goes when the state's setFocusChanged leads to a rebuild,
    // not in this handler.
    connect(m_bannerStop, &QPushButton::clicked, this, [&state] { state.setCommands().endFocus(); });
    row->addWidget(m_bannerStop);
    into->addWidget(m_banner);
}

void SetsPage::makeHeader(QVBoxLayout* into)
{
    AppState& state = m_actions.state;
    m_header = new QWidget(m_changing);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SectionLabel(headerText(!state.sets().empty()), m_header), 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_newSet = new QPushButton(QStringLiteral("New Set\u2026"), m_header);
    AccentButtonStyle::apply(m_newSet, true);
    m_newSet->setIcon(symbolIcon("plus", Qt::white));
    m_newSet->setAutoDefault(false);
    // A Set groups Spaces, so without one there is nothing to pick. spacesChanged brings a rebuild
    // that enables the button again.
    m_newSet->setEnabled(!state.spaces().empty());
    const SetActions::EditSet editSet = m_actions.editSet;
    // No Set, no Spaces and no name: the editor starts blank, unlike from "Make It…", which passes
    // ids and a name.
    connect(m_newSet, &QPushButton::clicked, this, [editSet] { editSet(std::nullopt, {}, std::nullopt); });
    row->addWidget(m_newSet);
    into->addWidget(m_header);
}

void SetsPage::makeEmptyState(QVBoxLayout* into)
{
    auto* card = new Card(0, m_changing);
    auto* row = new CardRow(false, card);
    auto* fan = new QWidget(row);
    auto* tiles = new QHBoxLayout(fan);
    tiles->setContentsMargins(0, 0, 6, 0);
    // Negative spacing makes neighbouring tiles overlap by 10 pixels, like a hand of cards.
    tiles->setSpacing(-10);
    // Takes the first three entries of the editor's table, which must hold at least that many.
    for (int i = 0; i < 3; ++i) {
        const SetSuggestion& suggestion = SetEditorModel::suggestions()[static_cast<std::size_t>(i)];
        auto* tile = new SetTile(
            QString::fromUtf8(suggestion.emoji.data(), qsizetype(suggestion.emoji.size())),
            QString::fromUtf8(suggestion.colorHex.data(), qsizetype(suggestion.colorHex.size())), 34, fan);
        // Gives -8, 0 and 8 for i = 0, 1 and 2, so the middle tile stays straight and the outer
        // two lean apart.
        tile->setRotation((i - 1) * 8.0);
        tiles->addWidget(tile, 0, Qt::AlignVCenter);
    }
    row->addContent(fan);
    row->addContent(
        new RowText(emptyTitle(!m_actions.state.spaces().empty()),
                    QStringLiteral("A Work Set might hold Claude \u00B7 Work, Slack \u00B7 Work and "
                                   "Chrome \u00B7 Work. Focus on it and they open together while your "
                                   "personal copies go quiet."),
                    row),
        1);
    card->addContent(row);
    m_emptyState = card;
    into->addWidget(card);
}

// Adds nothing, not even the heading, when there is no suggestion.
void SetsPage::makeSuggestions(QVBoxLayout* into)
{
    const std::vector<SetsPageSuggestion> rows = suggestions(m_actions.state);
    if (rows.empty())
        return;
    into->addWidget(new SectionLabel(QStringLiteral("Worth making"), m_changing));
    auto* card = new Card(0, m_changing);
    const SetActions::EditSet editSet = m_actions.editSet;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SetsPageSuggestion& suggestion = rows[i];
        // True for all rows but the last: with three rows the values are true, true, false.
        auto* row = new CardRow(i + 1 < rows.size(), card);
        row->addContent(new SetTile(qs(suggestion.emoji), qs(suggestion.colorHex), 28, row));
        row->addContent(
            new RowText(qs(suggestion.title()), qs(setTexts::spaceNames(suggestion.members)), row), 1);
        auto* makeIt = new QPushButton(QStringLiteral("Make It\u2026"), row);
        makeIt->setAutoDefault(false);
        // The ids and the name are copied into the handler because rows is gone by the time the
        // button is clicked.
        connect(makeIt, &QPushButton::clicked, this,
                [editSet, ids = suggestion.spaceIDs, name = suggestion.name] {
                    editSet(std::nullopt, ids, name);
                });
        row->addContent(makeIt);
        m_makeIt.push_back(makeIt);
        card->addContent(row);
    }
    into->addWidget(card);
}

// Called once, from the constructor. Its widgets belong to the page and not to m_changing, so a
// rebuild leaves them and their pointers alone.
void SetsPage::makeFocusFilterHelp(QVBoxLayout* into)
{
    into->addWidget(new SectionLabel(QStringLiteral("Let Do Not Disturb switch Sets"), this));

    auto* steps = new QWidget(this);
    auto* stepRow = new QHBoxLayout(steps);
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->setSpacing(10);
    int number = 1;
    for (const Step& step : kFocusFilterSteps)
        stepRow->addWidget(
            new MiniStep(number++, QString::fromUtf8(step.title), QString::fromUtf8(step.text), steps), 1,
            Qt::AlignTop);
    into->addWidget(steps);

    auto* buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_focusSettings = new QPushButton(QStringLiteral("Do Not Disturb Settings\u2026"), buttonRow);
    AccentButtonStyle::apply(m_focusSettings, false);
    m_focusSettings->setAutoDefault(false);
    // The choice is made at each click: the function handed to the constructor if there is one,
    // else the free function openFocusSettings().
    connect(m_focusSettings, &QPushButton::clicked, this, [this] {
        if (m_openFocusSettings)
            m_openFocusSettings();
        else
            openFocusSettings(m_actions.state, this);
    });
    buttons->addWidget(m_focusSettings);
    auto* note = m_runningNote =
        textLabel(QStringLiteral("Ombrivel needs to be running, so turn on Open at login in General."), 11.5,
                  QFont::Normal);
    note->setWordWrap(true);
    buttons->addWidget(note, 1);
    into->addWidget(buttonRow);

    auto* calloutText = m_calloutText = textLabel(
        QStringLiteral(
            "Scripts and your desktop\u2019s keyboard shortcuts can use Sets too: FocusOnSpaceSet, "
            "OpenSpaceSet and QuitSpaceSet are D-Bus methods of com.quillfen.Ombrivel (gdbus call), and "
            "xdg-open ombrivel://set/<name> focuses on a Set from anywhere."),
        12, QFont::Normal);
    calloutText->setWordWrap(true);
    into->addWidget(new Callout(QStringLiteral("square.stack.3d.forward.dottedline.fill"),
                                Callout::Tint::blue, calloutText, this));
}

} // namespace ovl

/*
 * Lets the user pick the Set for the focus filter and keeps the dialog in step with the state. The
 * constructor builds the fixed parts once; rebuild() replaces the card of choices inside
 * m_choices, at first and whenever the Sets or the chosen id change. Picking a button writes the
 * preference, whose signal leads back to rebuild(), so the buttons can be replaced while one of
 * them is still handling its click. The height is fitted when the dialog is shown and after a
 * rebuild while it is visible.
 */
#include "ui/sets/FocusFilterDialog.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/TextLabels.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

// Hands over the length because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Never returns an empty list: without Sets, the entry with no id is still there. The result is a
// snapshot and goes stale when the Sets change.
std::vector<FocusFilterChoice> focusFilterChoices(const AppState& state)
{
    std::vector<FocusFilterChoice> choices{
        {std::nullopt, QStringLiteral("No Space Set"), QStringLiteral("Choose a Set to focus on")}};
    for (const SpaceSet& set : sortSets(state.sets()))
        choices.push_back({set.id, QString::fromStdString(set.emoji + " " + set.name),
                           QStringLiteral("Opens this Set and quiets the rest")});
    return choices;
}

FocusFilterDialog::FocusFilterDialog(AppState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_choices(new QWidget(this))
{
    setWindowTitle(qs(kFocusFilterTitle));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(colours);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    // Its height follows the width (fitHeight), not the wrapped texts at their narrowest.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(10);
    QLabel* title = textLabel(qs(kFocusFilterTitle), 15, QFont::Bold);
    setTextColor(title, Palette::text());
    column->addWidget(title);
    // The desktop has no named focus modes: its do-not-disturb is the one focus there is.
    QLabel* explanation = textLabel(
        qs(kFocusFilterDescription) + QStringLiteral(" Choose the Set it focuses on."), 12, QFont::Normal);
    explanation->setWordWrap(true);
    setTextColor(explanation, Palette::secondaryText());
    column->addWidget(explanation);
    // Must be in place before rebuild(), which finds this layout through m_choices->layout().
    auto* choicesLayout = new QVBoxLayout(m_choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_choices);

    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    AccentButtonStyle::apply(done, true);
    done->setDefault(true);
    // Nothing is saved here. A pick is stored as it is made, so closing the dialog in another way
    // keeps it as well.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);

    follow(this, &FocusFilterDialog::rebuild)
        .on(m_state, &AppState::setsChanged)
        .on(m_state.prefs(), &Preferences::focusFilterSetIDChanged);
    rebuild();
}

// An empty id matches the entry without a Set, as two empty optionals are equal. The pointer is
// good only until the next rebuild(), which discards the buttons.
QRadioButton* FocusFilterDialog::choiceButton(const std::optional<Uuid>& setID) const
{
    for (const auto& [id, button] : m_buttons)
        if (id == setID)
            return button;
    return nullptr;
}

void FocusFilterDialog::rebuild()
{
    QLayout* holder = m_choices->layout();
    while (QLayoutItem* item = holder->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, and until then the old card is still a child of
            // m_choices; hiding it keeps it from showing along with the new one.
            widget->hide();
            widget->deleteLater(); // a button of it may be sending the signal that led here
        }
        // takeAt() hands over the item, and deleting it does not delete the widget it held.
        delete item;
    }
    // Emptied so that choiceButton() cannot return a button that is due for deletion.
    m_buttons.clear();

    const std::vector<FocusFilterChoice> choices = focusFilterChoices(m_state);
    const auto& chosen = m_state.prefs().focusFilterSetID();
    // A chosen Set that is gone focuses on nothing: shown as no Set.
    const bool chosenExists = chosen && m_state.setWithID(*chosen);
    auto* card = new Card(0, m_choices);
    // Radio buttons exclude one another by themselves only under the same parent, and here each
    // sits in its own row. The group makes them one choice.
    auto* group = new QButtonGroup(card);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const FocusFilterChoice& choice = choices[i];
        auto* row = new CardRow(i + 1 < choices.size(), card);
        auto* button = new QRadioButton(row);
        button->setAccessibleName(choice.title);
        // Set before the signal is connected, so building the card writes nothing. If the chosen
        // Set is gone, the first entry is checked while the stored id stays as it was.
        button->setChecked(chosenExists ? choice.setID == chosen : !choice.setID);
        group->addButton(button);
        row->addContent(button);
        row->addContent(new RowText(choice.title, choice.subtitle, row), 1);
        Preferences& prefs = m_state.prefs();
        // A pick toggles two buttons, the old one off and the new one on; acting on the latter
        // alone gives one write.
        connect(button, &QRadioButton::toggled, this, [&prefs, id = choice.setID](bool on) {
            if (on)
                prefs.setFocusFilterSetID(id);
        });
        card->addContent(row);
        m_buttons.emplace_back(choice.setID, button);
    }
    holder->addWidget(card);
    // The first rebuild() runs in the constructor, before the dialog is visible, and leaves the
    // height to showEvent().
    if (isVisible())
        fitHeight();
}

void FocusFilterDialog::showEvent(QShowEvent* event)
{
    // Comes before the base class, which places the dialog over its parent going by its size.
    fitHeight();
    QDialog::showEvent(event);
}

void FocusFilterDialog::fitHeight()
{
    // As tall as the wrapped explanation and the choices need at the fixed width.
    layout()->activate();
    resize(width(), layout()->totalHeightForWidth(width()));
}

void openFocusSettings(AppState& state, QWidget* host)
{
    // Clears itself when the dialog is deleted, which WA_DeleteOnClose brings about on closing, so
    // the next call makes a new one. While one is open, the `state` and `host` of a further call
    // are not used.
    static QPointer<FocusFilterDialog> open;
    if (!open) {
        open = new FocusFilterDialog(state, host ? host->window() : nullptr);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace ovl

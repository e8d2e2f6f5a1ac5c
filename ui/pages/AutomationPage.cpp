/*
 * Builds the page body from a model computed afresh on each call of makeBody. State changes, the
 * picker and the Copy buttons all end in redraw(). Because the widgets belong to one body only,
 * the picked Space and the last copied link are kept in members, where the next body finds them.
 * Opening a link and going to the Terminal page are left to the two callbacks given to the
 * constructor.
 */
#include "ui/pages/AutomationPage.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/MiniStep.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/pages/AutomationPageModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ovl {

namespace page = automation_page;

AutomationPage::AutomationPage(AppState& state, std::function<void()> showTerminalPage,
                               std::function<void(const QString&)> openLink, QWidget* parent)
    : RedrawnPage(parent), m_state(state), m_showTerminalPage(std::move(showTerminalPage)),
      m_openLink(std::move(openLink))
{
    const auto changed = [this] { redraw(); };
    // The sort order matters here because the first Space in it is the one used until the user
    // picks another. Changes to the Sets can alter the row for the first Set.
    follow(this, changed)
        .on(m_state, &AppState::spacesChanged, &AppState::setsChanged)
        .on(m_state.prefs(), &Preferences::sortChanged);
    drawNow();
}

QWidget* AutomationPage::makeBody()
{
    const page::Model model = page::makeModel(m_state, m_spaceID);
    auto* body = new QWidget;
    QVBoxLayout* column = page_parts::bodyColumn(body);

    // 1. The Space the links are for.
    auto* pickerCard = new Card(0);
    auto* pickerRow = new CardRow(false);
    pickerRow->addContent(new RowText(page::kLinksFor, page::kLinksForDetail), 1);
    // With no Space there is nothing to pick, so a text takes the place of the picker. The link
    // rows below are still shown, filled with the sample slug and app.
    if (model.choices.empty()) {
        pickerRow->addContent(
            page_parts::plainText(page::kNoSpacesYet, 12, QFont::Normal, Palette::secondaryText()));
    } else {
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("picker"));
        picker->setAccessibleName(page::kLinksFor);
        picker->setMaximumWidth(220);
        for (const page::Choice& choice : model.choices) {
            // The id travels as text in the item's data, so the handler below can turn the picked
            // item back into a Uuid without relying on the model, which is gone by then.
            picker->addItem(choice.title, QString::fromStdString(choice.id.toString()));
            if (choice.id == model.chosen)
                picker->setCurrentIndex(picker->count() - 1);
        }
        // activated is sent when the user picks an item, not when setCurrentIndex is called, so
        // preselecting an item cannot start a redraw.
        connect(picker, &QComboBox::activated, this, [this, picker](int index) {
            m_spaceID = Uuid::parse(picker->itemData(index).toString().toStdString());
            redraw();
        });
        pickerRow->addContent(picker);
    }
    pickerCard->addContent(pickerRow);
    column->addWidget(pickerCard);

    // 2 and 3. The links.
    column->addWidget(new SectionLabel(page::kLinks));
    auto* links = new Card(0);
    const QFont linkFont = Drawing::monospacedFont(11.5);
    for (std::size_t index = 0; index < model.rows.size(); ++index) {
        const page::LinkRow& row = model.rows[index];
        // The flag is true for each row that has another one after it and false for the last.
        auto* cardRow = new CardRow(index + 1 < model.rows.size());
        cardRow->setObjectName(QStringLiteral("linkRow"));
        auto* texts = new QWidget;
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(page_parts::plainText(row.description, 12.5, QFont::Medium, Palette::text()));
        // Cut in the middle when it does not fit; the whole link stays in the tooltip.
        auto* link = new ElidedLabel(Qt::ElideMiddle);
        link->setText(row.link);
        link->setToolTip(row.link);
        // Ignoring the text's width lets the label shrink below the length of the link, which is
        // what makes it elide instead of stretching the card.
        link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        link->setObjectName(QStringLiteral("link"));
        link->setFont(linkFont);
        QPalette colors = link->palette();
        colors.setColor(QPalette::WindowText, Palette::accentInk());
        link->setPalette(colors);
        lines->addWidget(link);
        cardRow->addContent(texts, 1);
        cardRow->contentLayout()->addSpacing(8);
        const bool copied = m_copied == row.link;
        QPushButton* copy =
            page_parts::smallButton(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
        copy->setObjectName(QStringLiteral("copy"));
        // The link is captured by value because `row` refers to the local model, which ends with
        // makeBody while the button lives on. The Try it handler does the same.
        connect(copy, &QPushButton::clicked, this, [this, link = row.link] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(link);
            m_copied = link;
            // Gives the clicked button its "Copied" label and takes it away from the link copied
            // before.
            redraw();
        });
        cardRow->addContent(copy);
        auto* tryIt = new QToolButton;
        tryIt->setObjectName(QStringLiteral("try"));
        tryIt->setIcon(symbolIcon("play.fill", Palette::text()));
        tryIt->setToolTip(QStringLiteral("Try it"));
        tryIt->setAccessibleName(row.tryLabel);
        // Off for a link that needs a Space while there is none; Copy stays available.
        tryIt->setEnabled(row.tryEnabled);
        // Run here rather than through the desktop, which may not know the scheme yet.
        connect(tryIt, &QToolButton::clicked, this, [this, link = row.link] {
            // Calling an empty std::function would throw, so the callback is tested first. Strict
            // parsing drops a malformed link instead of repairing it.
            if (m_openLink && QUrl(link, QUrl::StrictMode).isValid())
                m_openLink(link);
        });
        cardRow->addContent(tryIt);
        links->addContent(cardRow);
    }
    column->addWidget(links);

    // 4 and 5. Where to use them.
    column->addWidget(new SectionLabel(page::kUseThemIn));
    auto* steps = new QHBoxLayout;
    steps->setSpacing(10);
    for (const page::Step& step : model.steps) {
        auto* tile = new MiniStep(step.number, step.title, step.text);
        tile->setObjectName(QStringLiteral("step"));
        // Equal stretch gives the tiles the same share of the width, and the top alignment keeps
        // each at its own height.
        steps->addWidget(tile, 1, Qt::AlignTop);
    }
    column->addLayout(steps);

    // 6. The way to the command line.
    auto* commandLine = new QHBoxLayout;
    commandLine->setContentsMargins(4, 0, 0, 0);
    commandLine->setSpacing(4);
    commandLine->addWidget(
        page_parts::plainText(page::kCommandLine, 11.5, QFont::Normal, Palette::secondaryText()));
    auto* terminal = new QPushButton(page::kTerminal);
    terminal->setObjectName(QStringLiteral("terminal"));
    terminal->setFlat(true);
    terminal->setCursor(Qt::PointingHandCursor);
    terminal->setFont(Drawing::systemFont(11.5, QFont::Normal));
    // The colour is written into the style sheet as text such as "#rrggbb", so it is fixed when
    // the body is built; a new palette shows in the next body.
    terminal->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                .arg(Palette::accentInk().name()));
    connect(terminal, &QPushButton::clicked, this, [this] {
        if (m_showTerminalPage)
            m_showTerminalPage();
    });
    commandLine->addWidget(terminal);
    commandLine->addStretch(1);
    column->addLayout(commandLine);
    return body;
}

} // namespace ovl

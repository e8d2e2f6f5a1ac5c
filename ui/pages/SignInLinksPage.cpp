/*
 * Builds the page that lends an app's sign-in links to one Space and takes them back. As on other
 * redrawn pages, the constructor subscribes to the sources the model is made from, and makeBody
 * lays out a new body on each redraw. A click on a send button goes through sendSignInLinksAction,
 * the give-back buttons go to the LinkRouter, and the duration goes to the preferences. The
 * resulting signals, not the handlers, make the page show the new state.
 */
#include "ui/pages/SignInLinksPage.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "services/LinkRouter.h"
#include "state/AppState.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/MiniStep.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/pages/SignInLinksPageModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace page = signin_links_page;

SignInLinksPage::SignInLinksPage(ActionContext context, std::function<void()> newSpace, QWidget* parent)
    : RedrawnPage(parent), m_context(std::move(context)), m_newSpace(std::move(newSpace))
{
    // Taken from m_context, as the parameter has been moved from by now.
    AppState& state = m_context.state;
    const auto changed = [this] { redraw(); };
    // Each source feeds a part of the body: the sort sets the order of the rows, the catalog
    // supplies the link schemes, and the route decides whether the lending card shows and which
    // row offers to give back.
    follow(this, changed)
        .on(state, &AppState::spacesChanged)
        .on(state.prefs(), &Preferences::sortChanged, &Preferences::linkRouteMinutesChanged)
        .on(state.catalog(), &AppCatalog::appsChanged)
        .on(state.links(), &LinkRouter::routeChanged);
    drawNow();
}

QWidget* SignInLinksPage::makeBody()
{
    // Handlers below capture this reference by reference. That stays valid after makeBody returns,
    // because it leads to the AppState itself and not to a local object.
    AppState& state = m_context.state;
    const page::Model model = page::makeModel(state);
    auto* body = new QWidget;
    QVBoxLayout* column = page_parts::bodyColumn(body);

    // 1. The lending under way.
    if (model.lending) {
        const page::Lending& lending = *model.lending;
        // Held as a string of its own and copied into the lambda, so the colour can be worked out
        // again later, when the model is gone.
        const QString colorHex = QString::fromStdString(lending.space.colorHex);
        auto* card = new page_parts::RoundedBox([colorHex] { return tintColorFromHex(colorHex); }, {}, 12,
                                                Qt::Horizontal);
        card->setObjectName(QStringLiteral("lending"));
        QBoxLayout* row = card->contentLayout();
        row->setSpacing(12);
        row->addWidget(new SpaceIcon(lending.space, 34), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(page_parts::plainText(lending.title, 13, QFont::DemiBold, Palette::text()));
        // One text that wraps, the time in bold; the schemes come from the app, so
        // every part is escaped before it becomes markup.
        QLabel* line = page_parts::plainText({}, 11.5, QFont::Normal, Palette::secondaryText(), true);
        line->setObjectName(QStringLiteral("lendingLine"));
        // Set outright, because the label would otherwise guess from the text whether it is
        // markup.
        line->setTextFormat(Qt::RichText);
        line->setText(lending.schemes.toHtmlEscaped() + QStringLiteral("<b>") +
                      lending.until.toHtmlEscaped() + QStringLiteral("</b>") + lending.end.toHtmlEscaped());
        texts->addWidget(line);
        row->addLayout(texts, 1);
        QPushButton* giveBack = page_parts::accentButton(page::kGiveBackNow, false);
        giveBack->setObjectName(QStringLiteral("giveBackNow"));
        connect(giveBack, &QPushButton::clicked, this, [&state] { state.links().giveBack(); });
        row->addWidget(giveBack, 0, Qt::AlignVCenter);
        column->addWidget(card);
    }

    // 2. The steps.
    auto* steps = new QHBoxLayout;
    steps->setSpacing(10);
    for (const page::Step& step : page::steps())
        steps->addWidget(new MiniStep(step.number, step.title, step.text), 1, Qt::AlignTop);
    column->addLayout(steps);

    // 3. How long a lending lasts.
    auto* duration = new Card(0);
    auto* durationRow = new CardRow(false);
    durationRow->addContent(new RowText(page::kDurationTitle, page::kDurationDetail), 1);
    auto* minutes = new QComboBox;
    minutes->setObjectName(QStringLiteral("minutes"));
    minutes->setAccessibleName(page::kDurationTitle);
    minutes->setFixedWidth(130);
    // The choice equal to the stored preference becomes the current one; count() - 1 is the index
    // of the item just added. If none is equal, the combo box stays on its first item and the
    // preference is left as it is.
    for (std::int64_t choice : page::kMinuteChoices) {
        // The number travels as the item's data, so the handler reads it back from there and never
        // has to parse the title.
        minutes->addItem(page::minutesTitle(choice), QVariant::fromValue<qint64>(choice));
        if (choice == state.prefs().linkRouteMinutes())
            minutes->setCurrentIndex(minutes->count() - 1);
    }
    // `activated` is sent only when the user picks an item, not by setCurrentIndex, so drawing the
    // page never writes the preference.
    connect(minutes, &QComboBox::activated, this, [&state, minutes](int index) {
        state.prefs().setLinkRouteMinutes(minutes->itemData(index).toLongLong());
    });
    durationRow->addContent(minutes);
    duration->addContent(durationRow);
    column->addWidget(duration);

    // 4 and 5. The Spaces.
    column->addWidget(new SectionLabel(page::kSection));
    auto* spaces = new Card(0);
    if (model.showsNoSpaces)
        spaces->addContent(new NoSpacesRow(page::kNoSpaces, m_newSpace));
    // This and the row for no Spaces exclude each other: this one needs at least one Space, none
    // of which has links to lend. In both cases the loop below adds no rows.
    if (model.showsNothingToLend) {
        auto* row = new CardRow(false);
        row->setObjectName(QStringLiteral("nothingToLend"));
        auto* symbol = new QLabel;
        symbol->setPixmap(symbolPixmap("checkmark.circle.fill", 16, Palette::running(), devicePixelRatioF()));
        row->addContent(symbol);
        row->addContent(new RowText(page::kNothingToLend, page::kNothingToLendDetail), 1);
        spaces->addContent(row);
    }
    for (std::size_t index = 0; index < model.rows.size(); ++index) {
        const page::Row& row = model.rows[index];
        auto* cardRow = new CardRow(index + 1 < model.rows.size());
        cardRow->setObjectName(QStringLiteral("spaceRow"));
        cardRow->setProperty("spaceID", QString::fromStdString(row.space.id.toString()));
        cardRow->addContent(new SpaceIcon(row.space, 28));
        cardRow->addContent(new RowText(row.title, row.detail), 1);
        // The Space that holds the links gets the button that ends the lending, doing the same as
        // the one in the card at the top; the others get the button that starts one.
        QPushButton* button = page_parts::plainButton(row.lending ? page::kGiveBack : page::kSendLinksHere);
        button->setObjectName(row.lending ? QStringLiteral("giveBack") : QStringLiteral("sendLinks"));
        if (row.lending) {
            connect(button, &QPushButton::clicked, this, [&state] { state.links().giveBack(); });
        } else {
            // Sending needs a Space that has been built, which is what canSend stands for. The
            // give-back button above ignores it and stays usable, so a lending can be ended in any
            // case.
            button->setEnabled(row.canSend);
            // The Space is copied into the handler because `row` refers into the local model. The
            // action therefore gets the Space as it was when the page was drawn.
            connect(button, &QPushButton::clicked, this,
                    [this, space = row.space] { sendSignInLinksAction(m_context, space); });
        }
        cardRow->addContent(button);
        spaces->addContent(cardRow);
    }
    column->addWidget(spaces);

    // 6. The Spaces with nothing to lend.
    if (model.footnote) {
        // The model leaves the footnote empty when each Space has something to lend, and then no
        // label is added.
        QLabel* footnote = page_parts::footnote(*model.footnote);
        footnote->setObjectName(QStringLiteral("footnote"));
        column->addWidget(footnote);
    }
    return body;
}

} // namespace ovl

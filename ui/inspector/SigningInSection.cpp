/*
 * Turns a Space, its app's URL schemes and the current link route into texts and flags, and shows
 * one of two states: the links are lent here and can be given back, or they can be sent here.
 * makeModel decides state and wording without touching widgets; the card's showSpace gathers the
 * inputs and copies the result into the widgets. The buttons start an action without drawing; the
 * signals for a new route or lending length redraw the card.
 */
#include "ui/inspector/SigningInSection.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SectionSymbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace ovl {

namespace section = signing_in_section;

QString section::schemesDetail(const std::vector<std::string>& schemes)
{
    if (schemes.empty())
        return QStringLiteral(
            "Sign in right inside the copy. If the browser hands you back to the original app, "
            "send sign-in links here first.");
    QStringList links;
    for (std::size_t index = 0; index < std::min<std::size_t>(2, schemes.size()); ++index)
        links << QString::fromStdString(schemes[index]) + QStringLiteral("://");
    return QStringLiteral("Your browser hands logins back with ") + links.join(QStringLiteral(" and ")) +
           QStringLiteral(" links, which open the original. Send them here while you sign in.");
}

section::Model section::makeModel(const Space& space, const std::vector<std::string>& schemes,
                                  const std::optional<LinkRouter::Route>& route, std::int64_t minutes,
                                  const platform::CalendarSettings& calendar)
{
    Model model;
    const QString app = QString::fromStdString(space.source.name);
    // The first test guards the second, so a lending implies that route holds a value, which the
    // line for until relies on. A route to another Space gives false, and this card shows the
    // offer.
    model.lending = route && route->spaceID == space.id;
    if (model.lending)
        model.until = QString::fromStdString(platform::shortTimeText(route->until, calendar));
    model.giveBackTitle = QStringLiteral("Give Links Back to ") + app;
    model.detail = schemesDetail(schemes);
    model.sendTitle = QStringLiteral("Send Sign-in Links Here for %1 Minutes").arg(minutes);
    model.canSend = space.build.has_value();
    return model;
}

namespace {

// Lends the original app's sign-in links to this Space's copy for a few minutes, so a
// login finished in the browser lands in the copy, and gives them back early.
class SigningInCard final : public InspectorCard {
public:
    // Builds the widgets of both states but fills in none of the Space's data. showSpace must
    // follow before the card is seen, since until then nothing hides either state.
    explicit SigningInCard(const InspectorContext& context)
        : m_actions(context.actions), m_spaceID(context.inspector.spaceID())
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);

        // While the links are this Space's.
        m_lendingRow = new QWidget;
        m_lendingRow->setObjectName(QStringLiteral("lending"));
        auto* lendingRow = new QHBoxLayout(m_lendingRow);
        lendingRow->setContentsMargins(0, 0, 0, 0);
        lendingRow->setSpacing(6);
        m_link = new SectionSymbol(12, 0);
        lendingRow->addWidget(m_link, 0, Qt::AlignVCenter);
        // The time in semibold within one text; the parts are escaped before they become markup.
        m_lendingLine = textLabel({}, 12, QFont::Normal);
        m_lendingLine->setObjectName(QStringLiteral("lendingLine"));
        m_lendingLine->setTextFormat(Qt::RichText);
        m_lendingLine->setWordWrap(true);
        lendingRow->addWidget(m_lendingLine, 1, Qt::AlignVCenter);
        column->addWidget(m_lendingRow);
        m_giveBack = page_parts::smallButton({});
        m_giveBack->setObjectName(QStringLiteral("giveBack"));
        connect(m_giveBack, &QPushButton::clicked, this, [this] { m_actions.state.links().giveBack(); });
        column->addWidget(m_giveBack, 0, Qt::AlignLeft);

        // Otherwise, also while another Space borrows them.
        m_offer = new RowText(section::kOfferTitle);
        m_offer->setObjectName(QStringLiteral("offer"));
        column->addWidget(m_offer);
        m_send = page_parts::smallButton({});
        m_send->setObjectName(QStringLiteral("sendLinks"));
        // Looks the Space up at the click, so the action gets its present settings, and nothing
        // happens once it has been removed.
        connect(m_send, &QPushButton::clicked, this, [this] {
            if (const std::optional<Space> space = m_actions.state.spaceWithID(m_spaceID))
                sendSignInLinksAction(m_actions, *space);
        });
        column->addWidget(m_send, 0, Qt::AlignLeft);

        // The lending and its length change without the Space changing.
        const auto redraw = [this] {
            if (const std::optional<Space> space = m_actions.state.spaceWithID(m_spaceID))
                showSpace(*space);
        };
        // With the card as context object, both connections end with it, so the lambda is not
        // called for a deleted card.
        connect(&m_actions.state.links(), &LinkRouter::routeChanged, this, redraw);
        connect(&m_actions.state.prefs(), &Preferences::linkRouteMinutesChanged, this, redraw);
    }

    void showSpace(const Space& space) override
    {
        AppState& state = m_actions.state;
        // Stays empty both for an app missing from the catalogue and for one without schemes;
        // either way the detail falls back to signing in inside the copy.
        std::vector<std::string> schemes;
        if (const std::optional<AppInfo> app = state.catalog().appWithBundleID(space.source.bundleID))
            schemes = app->urlSchemes;
        const section::Model model =
            section::makeModel(space, schemes, state.links().route(), state.prefs().linkRouteMinutes());

        m_lendingRow->setVisible(model.lending);
        m_giveBack->setVisible(model.lending);
        m_offer->setVisible(!model.lending);
        m_send->setVisible(!model.lending);

        const QString colorHex = QString::fromStdString(space.colorHex);
        // The string is captured by value, because the function may be called after showSpace has
        // returned.
        m_link->setSymbol("link", [colorHex] { return colorFromHex(colorHex); });
        // kLendingText ends in a space that parts it from the time: an until of 14:05 reads "Links
        // go to this Space until 14:05". While nothing is lent the line holds no time, but its row
        // is hidden.
        m_lendingLine->setText(section::kLendingText.toHtmlEscaped() +
                               QStringLiteral("<span style=\"font-weight:600\">") +
                               model.until.toHtmlEscaped() + QStringLiteral("</span>"));
        m_giveBack->setText(model.giveBackTitle);
        m_offer->setDetail(model.detail);
        m_send->setText(model.sendTitle);
        m_send->setEnabled(model.canSend);
    }

private:
    ActionContext m_actions;
    Uuid m_spaceID;
    QWidget* m_lendingRow;
    SectionSymbol* m_link;
    QLabel* m_lendingLine;
    QPushButton* m_giveBack;
    RowText* m_offer;
    QPushButton* m_send;
};

} // namespace

// Returned without a parent, so the caller has to place it in a widget that owns it.
InspectorCard* makeSigningInSection(const InspectorContext& context)
{
    return new SigningInCard(context);
}

} // namespace ovl

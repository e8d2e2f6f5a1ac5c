/*
 * Draws the mute controls and one row per Space, and turns clicks into changes of AppState. Each
 * drawing starts from a fresh page model, and the button handlers carry copies of the ids they
 * need from it. A click changes the state, and the page redraws when spacesChanged or sortChanged
 * arrives instead of adjusting its widgets itself. No widget is therefore kept in a member for
 * later updates.
 */
#include "ui/pages/NotificationsPage.h"

#include "model/preferences/Preferences.h"
#include "services/AppIdentity.h"
#include "state/AppState.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/pages/NotificationsPageModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace page = notifications_page;

namespace {

// A button that opens a menu of the three durations; `titled` names each item.
QPushButton* muteMenuButton(const QString& text, QString (*titled)(MuteDuration),
                            std::function<void(MuteDuration)> chosen)
{
    auto* button = new QPushButton(text);
    auto* menu = new QMenu(button);
    // The button is the context object of each action, so the connection ends with it. Each action
    // holds its own copy of `chosen` and its duration, since both the parameter and the loop
    // variable are gone by the time the user picks an item.
    for (MuteDuration duration : kAllMuteDurations)
        menu->addAction(titled(duration), button, [chosen, duration] { chosen(duration); });
    button->setMenu(menu);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* calloutText(const QString& text)
{
    return page_parts::plainText(text, 12, QFont::Normal, Palette::text(), true);
}

} // namespace

NotificationsPage::NotificationsPage(AppState& state, std::function<void()> newSpace, QWidget* parent)
    : RedrawnPage(parent), m_state(state), m_newSpace(std::move(newSpace))
{
    const auto changed = [this] { redraw(); };
    // Titles, mute ends and the enabled buttons depend on the Spaces, the row order on the sort
    // preference; these two signals cover both.
    follow(this, changed)
        .on(m_state, &AppState::spacesChanged)
        .on(m_state.prefs(), &Preferences::sortChanged);
    // This has to wait for the constructor body: drawNow() calls the virtual makeBody(), which
    // reads m_state, and during the base constructor neither this override nor that member would
    // be available.
    drawNow();
}

QWidget* NotificationsPage::makeBody()
{
    const page::Model model = page::makeModel(m_state);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // 1. The header row.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Ids are copied out because `model` is local to this call, while the menu's handler runs long
    // after it has returned. "Mute All" thus acts on the Spaces listed at this drawing.
    std::vector<Uuid> listed;
    for (const page::Row& row : model.rows)
        listed.push_back(row.space.id);
    auto* muteAll = muteMenuButton(page::kMuteAll, page::muteAllTitle, [this, listed](MuteDuration duration) {
        page::muteAll(m_state, listed, duration);
    });
    muteAll->setObjectName(QStringLiteral("muteAll"));
    muteAll->setEnabled(model.muteAllEnabled);
    header->addWidget(muteAll);
    auto* unmuteAll = new QPushButton(page::kUnmuteAll);
    unmuteAll->setObjectName(QStringLiteral("unmuteAll"));
    unmuteAll->setEnabled(model.unmuteAllEnabled);
    // Only the Spaces shown as muted are passed on, so unmuting does not touch the others.
    connect(unmuteAll, &QPushButton::clicked, this,
            [this, muted = model.muted] { page::unmuteAll(m_state, muted); });
    header->addWidget(unmuteAll);
    header->addStretch(1);
    // Without Spaces the model has no pill, and the stretch before it leaves the two buttons alone
    // at the left.
    if (model.pill) {
        auto* pill = new Pill(model.pill->text, model.pill->muted ? PillStyle::orange() : PillStyle::green());
        pill->setObjectName(QStringLiteral("pill"));
        pill->setSymbol(model.pill->muted ? QStringLiteral("bell.slash.fill") : QStringLiteral("bell.fill"));
        header->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    // 2. The Spaces.
    auto* spaces = new Card(0);
    if (model.showsNoSpaces)
        spaces->addContent(new NoSpacesRow(page::kNoSpaces, m_newSpace));
    for (std::size_t index = 0; index < model.rows.size(); ++index) {
        const page::Row& row = model.rows[index];
        // The handlers below capture this copy, as `row` refers into the local model and would
        // dangle after the return.
        const Uuid id = row.space.id;
        // True for every row but the last: with three rows, indexes 0 and 1 pass true and index 2
        // passes false.
        auto* cardRow = new CardRow(index + 1 < model.rows.size());
        cardRow->setObjectName(QStringLiteral("spaceRow"));
        cardRow->setProperty("spaceID", QString::fromStdString(id.toString()));
        cardRow->addContent(new SpaceIcon(row.space, 30));
        auto* text = new RowText(row.title, row.detail);
        // Without a colour of its own, the detail of an unmuted row keeps the default one.
        text->setDetailColor(row.muted ? std::optional(Palette::orange()) : std::nullopt);
        cardRow->addContent(text, 1);
        // A row offers one of the two actions. Since the body is made anew after a change, the
        // button never has to switch roles.
        if (row.muted) {
            auto* unmute = new QPushButton(page::kUnmute);
            unmute->setObjectName(QStringLiteral("unmute"));
            // A missing end date means not muted, so this clears the mute.
            connect(unmute, &QPushButton::clicked, this, [this, id] { m_state.setMuted(id, std::nullopt); });
            cardRow->addContent(unmute);
        } else {
            auto* mute = muteMenuButton(page::kMute, page::muteTitle, [this, id](MuteDuration duration) {
                page::mute(m_state, id, duration);
            });
            mute->setObjectName(QStringLiteral("mute"));
            cardRow->addContent(mute);
        }
        auto* settings = new QToolButton;
        settings->setAutoRaise(true);
        settings->setIcon(symbolIcon("gearshape", Palette::secondaryText()));
        settings->setToolTip(page::kSettingsTooltip);
        // The button shows only an icon, so its accessible name carries the Space's name to tell
        // the rows apart for screen readers.
        settings->setAccessibleName(row.settingsLabel);
        connect(settings, &QToolButton::clicked, this,
                [bundleID = row.settingsBundleID] { openNotificationSettings(bundleID); });
        cardRow->addContent(settings);
        spaces->addContent(cardRow);
    }
    column->addWidget(spaces);

    // 3 to 5. How alerts are labelled.
    column->addWidget(new SectionLabel(page::kLabelledSection));
    column->addWidget(new Callout(QStringLiteral("bell.badge.fill"), Callout::Tint::blue,
                                  calloutText(page::kBannersCallout)));
    column->addWidget(
        new Callout(QStringLiteral("moon.fill"), Callout::Tint::accent, calloutText(page::kMutingCallout)));
    return body;
}

} // namespace ovl

/*
 * Shows whether a Space may alert and lets the user mute it, unmute it or open its notification
 * settings. makeModel turns a Space and a moment into the texts and symbol to show, without
 * touching a widget, and the card's showSpace copies them into widgets built once in the
 * constructor. Clicks go the other way, to the AppState under the Space's ID. The handlers here do
 * not redraw the card, so a new mute state appears with the next showSpace.
 */
#include "ui/inspector/NotificationsSection.h"

#include "services/AppIdentity.h"
#include "state/AppState.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/MuteDuration.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/TimeTexts.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SectionSymbol.h"
#include "ui/pages/NotificationsPageModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace section = notifications_section;

// `now` decides the state, not the mere presence of a mute end: with an end of 15:00, a call at
// 14:00 gives the muted texts and a call at 16:00 gives "Alerts on", even if the Space still holds
// 15:00.
section::Model section::makeModel(const Space& space, Date now, const platform::CalendarSettings& calendar)
{
    Model model;
    model.muted = notifications_page::isMuted(space, now);
    model.symbol = model.muted ? "bell.slash.fill" : "bell.badge.fill";
    // The mute end is read on the muted branch alone. This relies on isMuted being true only when
    // an end is stored, since dereferencing an empty optional is undefined.
    model.title =
        model.muted ? mutedUntilText(*space.mutedUntil, now, calendar) : QStringLiteral("Alerts on");
    model.detail =
        QStringLiteral(
            "Banners say \u201C%1\u201D with its badge, so you know which account they\u2019re for.")
            .arg(QString::fromStdString(space.displayName()));
    model.menuLabel = model.muted ? QStringLiteral("Muted") : QStringLiteral("Mute\u2026");
    model.settingsBundleID = QString::fromStdString(space.copyBundleID());
    return model;
}

namespace {

// Whether the Space's copy may alert, muting it for a while or until further notice,
// and the desktop's notification settings. The mute itself is the copy's to apply:
// this card only changes the Space's mute end.
class NotificationsCard final : public InspectorCard {
public:
    // The Space's ID is fixed here, so showSpace has to be given that same Space; otherwise the
    // buttons would act on another Space than the one shown. The AppState is held by reference and
    // must outlive the card.
    explicit NotificationsCard(const InspectorContext& context)
        : m_state(context.state()), m_spaceID(context.inspector.spaceID())
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);

        auto* stateRow = new QHBoxLayout;
        stateRow->setSpacing(10);
        m_symbol = new SectionSymbol(15, 22);
        m_symbol->setObjectName(QStringLiteral("muteSymbol"));
        stateRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
        m_text = new RowText;
        m_text->setObjectName(QStringLiteral("muteState"));
        stateRow->addWidget(m_text, 1, Qt::AlignVCenter);
        column->addLayout(stateRow);

        auto* controls = new QHBoxLayout;
        controls->setSpacing(8);
        m_menuButton = page_parts::smallButton({});
        m_menuButton->setObjectName(QStringLiteral("muteMenu"));
        auto* menu = new QMenu(m_menuButton);
        // Each entry keeps its own copy of `duration`, because the loop variable is gone by the
        // time an entry is chosen.
        for (MuteDuration duration : kAllMuteDurations)
            menu->addAction(notifications_page::muteTitle(duration), this,
                            [this, duration] { notifications_page::mute(m_state, m_spaceID, duration); });
        m_unmuteSeparator = menu->addSeparator();
        m_unmuteItem = menu->addAction(section::kUnmute, this, [this] { unmute(); });
        m_menuButton->setMenu(menu);
        controls->addWidget(m_menuButton, 0, Qt::AlignVCenter);
        m_unmute = page_parts::smallButton(section::kUnmute);
        m_unmute->setObjectName(QStringLiteral("unmute"));
        connect(m_unmute, &QPushButton::clicked, this, [this] { unmute(); });
        controls->addWidget(m_unmute, 0, Qt::AlignVCenter);
        controls->addStretch(1);
        QPushButton* settings = page_parts::smallButton(section::kSettings);
        settings->setObjectName(QStringLiteral("notificationSettings"));
        settings->setToolTip(section::kSettingsHelp);
        // The bundle ID is read at the click, so the button uses the one from the latest showSpace
        // and not the empty string the member holds here.
        connect(settings, &QPushButton::clicked, this,
                [this] { openNotificationSettings(m_settingsBundleID); });
        controls->addWidget(settings, 0, Qt::AlignVCenter);
        column->addLayout(controls);
    }

    void showSpace(const Space& space) override
    {
        const section::Model model = section::makeModel(space);
        const QString colorHex = QString::fromStdString(space.colorHex);
        // The muted colour is looked up at each paint and so follows the colour scheme. The other
        // function holds its own copy of the hex text, because a repaint can come after `space` is
        // gone. Both are wrapped in Color since two lambdas have different types and the
        // conditional needs one.
        m_symbol->setSymbol(
            model.symbol, model.muted ? SectionSymbol::Color([] { return Palette::secondaryText(); })
                                      : SectionSymbol::Color([colorHex] { return colorFromHex(colorHex); }));
        m_text->setTitle(model.title);
        m_text->setDetail(model.detail);
        m_menuButton->setText(model.menuLabel);
        m_unmute->setVisible(model.muted);
        m_unmuteSeparator->setVisible(model.muted);
        m_unmuteItem->setVisible(model.muted);
        m_settingsBundleID = model.settingsBundleID;
    }

private:
    // An empty optional clears the mute end. The menu entry and the button both come through here,
    // so they cannot drift apart.
    void unmute() { m_state.setMuted(m_spaceID, std::nullopt); }

    AppState& m_state;
    Uuid m_spaceID;
    SectionSymbol* m_symbol;
    RowText* m_text;
    QPushButton* m_menuButton;
    QAction* m_unmuteSeparator;
    QAction* m_unmuteItem;
    QPushButton* m_unmute;
    QString m_settingsBundleID;
};

} // namespace

InspectorCard* makeNotificationsSection(const InspectorContext& context)
{
    return new NotificationsCard(context);
}

} // namespace ovl

/*
 * Builds the General settings page from the preferences and the login item. Switches and buttons
 * write straight to the preferences, whose change signals ask for a redraw, so the rows follow a
 * change made here or elsewhere. The login item is no preference and sends no such signal: the
 * page keeps its value in m_loginItem and asks for the redraw itself. Help buttons leave the page
 * through the actions or the shared UI state.
 */
#include "ui/settings/GeneralPage.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/foundation/Switch.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ovl {

using namespace general_page;
using namespace settings_rows;

// The initialiser of m_loginItem calls m_loginControl, so that member has to be declared first.
// Any status other than enabled starts the switch as off.
GeneralPage::GeneralPage(AppState& state, MainUIState& ui, Actions actions, LoginItemControl loginItem,
                         QWidget* parent)
    : RebuiltPage(parent), m_state(state), m_ui(ui), m_actions(std::move(actions)),
      m_loginControl(std::move(loginItem)), m_loginItem(m_loginControl.status() == LoginItemStatus::enabled)
{
    Preferences& prefs = state.prefs();
    auto later = [this] { requestRedraw(); };
    connect(&prefs, &Preferences::showInDockChanged, this, later);
    connect(&prefs, &Preferences::showInMenuBarChanged, this, later);
    connect(&prefs, &Preferences::menuBarShowsCountChanged, this, later);
    connect(&prefs, &Preferences::appearanceModeChanged, this, later);
    connect(&prefs, &Preferences::confirmBeforeDeletingChanged, this, later);
    // Comes last, once the members that the cards read are set.
    redraw();
}

// Makes every card anew from current values, so no widget made here should be kept across a
// redraw.
void GeneralPage::build(QVBoxLayout& column)
{
    Preferences& prefs = m_state.prefs();
    column.addWidget(presenceCard());

    column.addWidget(new SectionLabel(QStringLiteral("Appearance")));
    column.addWidget(appearanceCard());

    column.addWidget(new SectionLabel(QStringLiteral("Safety")));
    auto* safety = new Card(0);
    // The handler holds a reference to the preferences themselves, not to the local name, so they
    // must outlive the switch. The setter is all it needs to call: the change signal brings the
    // redraw.
    safety->addContent(switchRow(
        QStringLiteral("Ask before deleting a Space"),
        QStringLiteral("Deleting removes the copy and every login saved in it."),
        prefs.confirmBeforeDeleting(), [&prefs](bool on) { prefs.setConfirmBeforeDeleting(on); }, false));
    column.addWidget(safety);

    column.addWidget(new SectionLabel(QStringLiteral("Help and feedback")));
    column.addWidget(helpCard());

    column.addSpacing(4);
    column.addWidget(
        symbolLabel("checkmark.shield",
                    QStringLiteral("No account, no analytics. Your logins never leave this computer."), 11.5,
                    QFont::Normal, Palette::green()));
}

QWidget* GeneralPage::presenceCard()
{
    Preferences& prefs = m_state.prefs();
    auto* card = new Card(0);
    card->setObjectName(QStringLiteral("presenceCard"));
    // The detail follows the live status; the switch keeps the page's own value.
    card->addContent(switchRow(
        QStringLiteral("Open Ombrivel at login"), loginItemDetail(m_loginControl.status()), m_loginItem,
        [this](bool on) { setLoginItem(on); }, true));
    card->addContent(switchRow(
        QStringLiteral("Show in the taskbar"), std::nullopt, prefs.showInDock(),
        [&prefs](bool on) { prefs.setShowInDock(on); }, true));
    // Turning this off also disables the count switch below, through the redraw that follows
    // showInMenuBarChanged.
    card->addContent(switchRow(
        QStringLiteral("Show in the tray"), QStringLiteral("Every Space, one click away."),
        prefs.showInMenuBar(), [&prefs](bool on) { prefs.setShowInMenuBar(on); }, true));
    CardRow* count = switchRow(
        QStringLiteral("Show how many Spaces are open"), QStringLiteral("A number next to the tray icon."),
        prefs.menuBarShowsCount(), [&prefs](bool on) { prefs.setMenuBarShowsCount(on); }, false);
    // The count sits next to the tray icon, so it can be changed only while that icon is shown.
    // The stored choice is left as it is and still shows on the disabled switch. The row must
    // contain a Switch, as the result is used directly.
    count->findChild<Switch*>()->setEnabled(prefs.showInMenuBar());
    card->addContent(count);
    return card;
}

QWidget* GeneralPage::appearanceCard()
{
    Preferences& prefs = m_state.prefs();
    auto* card = new Card(0);
    auto* row = new CardRow(false);
    auto* text = new RowText(QStringLiteral("Look"), QStringLiteral("Badges and colours follow it too."));
    text->setDetailColor(Palette::secondaryText());
    row->addContent(text, 1);

    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("look"));
    picker->setAccessibleName(QStringLiteral("Look"));
    picker->setFixedWidth(240);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one segment unchecks the others, and a
    // click on the checked one cannot clear it. Its parent is the picker, so both go together.
    auto* group = new QButtonGroup(picker);
    for (const AppearanceChoice& choice : appearanceChoices()) {
        auto* segment = new QPushButton(choice.title);
        segment->setCheckable(true);
        // Sets the mark without writing the preference, because clicked comes from a click and not
        // from setChecked().
        segment->setChecked(prefs.appearanceMode() == choice.mode);
        group->addButton(segment);
        segments->addWidget(segment, 1);
        // Copied so that the handler does not depend on the loop's reference.
        const AppearanceMode mode = choice.mode;
        connect(segment, &QPushButton::clicked, this, [&prefs, mode] { prefs.setAppearanceMode(mode); });
    }
    row->addContent(picker);
    card->addContent(row);
    return card;
}

QWidget* GeneralPage::helpCard()
{
    auto* card = new Card(0);
    card->setObjectName(QStringLiteral("helpCard"));
    const std::vector<HelpRow> rows = helpRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HelpRow& help = rows[i];
        // Only the last row gets false: for two rows the values are true, then false.
        auto* row = new CardRow(i + 1 < rows.size());
        row->addContent(new IconTile(help.symbol, help.colorHex, 26));
        auto* text = new RowText(help.title, help.detail);
        text->setDetailColor(Palette::secondaryText());
        row->addContent(text, 1);
        auto* button = new QPushButton(help.button);
        // A row with a kind opens the support form on that kind; a row without one leads to the
        // welcome. The handler copies the optional, which is known to hold a value in this branch,
        // as rows is gone when the click comes.
        if (const auto kind = help.kind) {
            connect(button, &QPushButton::clicked, this, [this, kind] {
                SupportDraft draft;
                draft.kind = *kind;
                m_actions.showSupport(draft);
            });
        } else {
            connect(button, &QPushButton::clicked, this, [this] {
                // The main window is asked for first, then the welcome is turned on in the UI
                // state.
                m_actions.showMain();
                m_ui.setShowsWelcome(true);
            });
        }
        row->addContent(button);
        card->addContent(row);
    }
    return card;
}

void GeneralPage::setLoginItem(bool on)
{
    // Stores what the free function returns rather than the value asked for, so the switch shows
    // its answer. The qualified name is needed: inside the class, plain setLoginItem means this
    // method.
    m_loginItem = general_page::setLoginItem(m_loginControl, on);
    // No preference signal follows this change, and the row's detail text has to be read again
    // from the live status.
    requestRedraw();
}

} // namespace ovl

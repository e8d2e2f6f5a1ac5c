/*
 * Draws the settings page where the user checks for a newer Ombrivel and updates outdated Spaces.
 * The constructor ties signals of the checker, preferences, state, catalogue and running monitor
 * to a redraw request, and build() lays the widgets out from the values current at that moment.
 * Wording and choice of controls come from the updates_page functions, so the code here mainly
 * turns their answers into cards and rows. Clicks go to the checker, the preferences or the build
 * commands, and their results come back to the page through the followed signals.
 */
#include "ui/settings/UpdatesPage.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "services/AppIdentity.h"
#include "services/RunningMonitor.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/settings/UpdatesPageModel.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ovl {

using namespace updates_page;
using namespace settings_rows;

// Delegates with the state's own checker, so both constructors share one setup and one list of
// followed signals.
UpdatesPage::UpdatesPage(AppState& state, QWidget* parent) : UpdatesPage(state, state.updates(), parent) {}

// Both references are kept and used by every later build and by click handlers, so the state and
// the checker must outlive the page.
UpdatesPage::UpdatesPage(AppState& state, UpdateChecker& updates, QWidget* parent)
    : RebuiltPage(parent), m_state(state), m_updates(updates)
{
    // One handler serves every signal, since no part of the page is patched in place. A new value
    // shown in build() needs its change signal added to this list, or the page keeps showing the
    // old one.
    auto later = [this] { requestRedraw(); };
    follow(this, later)
        .on(updates, &UpdateChecker::availableChanged, &UpdateChecker::isCheckingChanged,
            &UpdateChecker::lastCheckedChanged, &UpdateChecker::lastErrorChanged)
        .on(state.prefs(), &Preferences::checkForUpdatesChanged, &Preferences::autoUpdateSpacesChanged)
        .on(state, &AppState::spacesChanged, &AppState::buildStatesChanged)
        .on(state.catalog(), &AppCatalog::appsChanged)
        .on(state.running(), &RunningMonitor::runningChanged);
    // The first drawing is made directly instead of being requested. It has to come from this
    // constructor and not from the base one: build() is virtual and reads m_state and m_updates,
    // which are set only by now.
    redraw();
}

// Gives the host part alone, without scheme or path, so it can stand inside a sentence such as the
// one under the "Check automatically" switch.
QString UpdatesPage::websiteHost()
{
    return UpdateChecker::websiteURL().host();
}

// Fills the column from top to bottom, so the order of the addWidget calls is the order on screen.
// The error and the download callout are tested separately: when a release is known and a later
// check failed, both appear, the error first.
void UpdatesPage::build(QVBoxLayout& column)
{

    const UpdateChecker& updates = m_updates;
    column.addWidget(new SectionLabel(QStringLiteral("Ombrivel")));
    column.addWidget(versionCard());

    if (const auto& error = updates.lastError()) {
        auto* text = plainLabel(*error, 12, QFont::Normal, Palette::text(), true);
        text->setObjectName(QStringLiteral("lastError"));
        column.addWidget(new Callout(QStringLiteral("wifi.exclamationmark"), Callout::Tint::orange, text));
    }
    if (const auto& release = updates.available()) {
        // The system version is read anew at each build and compared with the release's minimum.
        // The third line, in orange, exists only when that comparison finds this computer too old.
        const DownloadNote note = minimumOSNote(*release, currentOSVersionText());
        auto* lines = new QWidget;
        lines->setObjectName(QStringLiteral("downloadNote"));
        auto* stack = new QVBoxLayout(lines);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(plainLabel(note.steps, 12, QFont::Normal, Palette::text(), true));
        stack->addWidget(plainLabel(note.keepsEverything, 12, QFont::Normal, Palette::secondaryText(), true));
        if (note.needsNewerSystem)
            stack->addWidget(plainLabel(*note.needsNewerSystem, 12, QFont::Normal, Palette::orange(), true));
        column.addWidget(new Callout(QStringLiteral("arrow.down.app.fill"), Callout::Tint::blue, lines));
    }

    column.addWidget(new SectionLabel(QStringLiteral("Your Spaces")));
    column.addWidget(spacesCard());

    // The button needs at least two outdated Spaces: with one, the control in that Space's own row
    // already does the job, and with none there is nothing to update.
    if (showsUpdateAll(m_state.buildCommands().outdatedSpaces().size())) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        auto* button = new QPushButton(QStringLiteral("Update All"));
        AccentButtonStyle::apply(button, true);
        connect(button, &QPushButton::clicked, this,
                [this] { m_state.buildCommands().updateOutdatedSpaces(false); });
        layout->addWidget(button);
        column.addWidget(row);
    }
}

// Builds the card from the top row (logo, version, status, buttons), the release notes when there
// are some, and the switch for automatic checks. The switch comes last and is always there, which
// is why the rows above it ask for a divider and it does not.
QWidget* UpdatesPage::versionCard()
{
    // The click handler below captures this reference. It names the checker itself and not
    // something local to this method, so it stays valid after the card is built and even after the
    // page is gone.
    UpdateChecker& updates = m_updates;
    auto* card = new Card(0);
    card->setObjectName(QStringLiteral("versionCard"));

    auto* top = new CardRow(true);
    top->addContent(new Logo(42));
    auto* titles = new QWidget;
    auto* stack = new QVBoxLayout(titles);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    stack->addWidget(
        plainLabel(versionTitle(appVersion(), appBuild()), 14, QFont::DemiBold, Palette::text()));
    // The same four facts also drive the buttons below, but statusText() alone decides which of
    // them wins the single status line.
    const Status status = statusText(updates.isChecking(), updates.available(), updates.lastChecked(),
                                     updates.lastError().has_value());
    // Each look must assign a label here, because the pointer is used right after the switch
    // without a test. A new Status::Look needs its own case.
    QWidget* statusLine = nullptr;
    switch (status.look) {
    case Status::Look::plain:
        statusLine = plainLabel(status.text, 12, QFont::Medium, palette().color(QPalette::WindowText));
        break;
    case Status::Look::available:
        statusLine = symbolLabel("sparkles", status.text, 12, QFont::Medium, Palette::accentInk());
        break;
    case Status::Look::upToDate:
        statusLine = symbolLabel("checkmark.circle.fill", status.text, 12, QFont::Medium, Palette::green());
        break;
    case Status::Look::failed:
        statusLine =
            symbolLabel("exclamationmark.triangle.fill", status.text, 12, QFont::Medium, Palette::orange());
        break;
    }
    statusLine->setObjectName(QStringLiteral("status"));
    // The accessible name is the bare text, so the status reads the same whether the line is a
    // plain label or one with a symbol.
    statusLine->setAccessibleName(status.text);
    stack->addWidget(statusLine);
    top->addContent(titles, 1);

    // Download and "Check Now" can stand side by side: a known release does not stop the user from
    // checking again.
    if (const auto& release = updates.available()) {
        auto* download = new QPushButton(QStringLiteral("Download ") + release->version);
        download->setObjectName(QStringLiteral("download"));
        AccentButtonStyle::apply(download, true);
        connect(download, &QPushButton::clicked, this, [this] { m_updates.openDownload(); });
        top->addContent(download);
    }
    if (updates.isChecking())
        top->addContent(busyIndicator());
    // While a check runs the button is renamed and disabled, so a second one can't be started from
    // here. It comes back when isCheckingChanged leads to a redraw, which makes a new, enabled
    // button.
    auto* checkNow = new QPushButton(updates.isChecking() ? QStringLiteral("Checking\u2026")
                                                          : QStringLiteral("Check Now"));
    checkNow->setObjectName(QStringLiteral("checkNow"));
    checkNow->setEnabled(!updates.isChecking());
    AccentButtonStyle::apply(checkNow, false);
    // The check outlives the page: it belongs to the checker.
    connect(checkNow, &QPushButton::clicked, &updates, [&updates] { updates.check(true); });
    top->addContent(checkNow);
    card->addContent(top);

    if (updates.available()) {
        // releaseNotes() gives nothing for missing or blank notes, and then the whole row is left
        // out, so no "What's new" heading stands over an empty body.
        if (const auto notes = releaseNotes(*updates.available())) {
            auto* row = new CardRow(true);
            auto* box = new QWidget;
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(4);
            lines->addWidget(plainLabel(QStringLiteral("What\u2019s new in ") + updates.available()->version,
                                        12.5, QFont::DemiBold, Palette::text()));
            auto* body = plainLabel(*notes, 12, QFont::Normal, Palette::secondaryText(), true);
            body->setObjectName(QStringLiteral("notes"));
            body->setTextInteractionFlags(Qt::TextSelectableByMouse);
            lines->addWidget(body);
            row->addContent(box, 1);
            card->addContent(row);
        }
    }

    Preferences& prefs = m_state.prefs();
    // The switch starts from the stored preference and writes straight back to it. As the page
    // also follows checkForUpdatesChanged, a change made elsewhere reaches this switch too.
    card->addContent(switchRow(
        QStringLiteral("Check automatically"), checkAutomaticallyDetail(websiteHost()),
        prefs.checkForUpdates(), [&prefs](bool on) { prefs.setCheckForUpdates(on); }, false));
    return card;
}

// The card starts with the automatic update switch, followed either by one row per outdated Space
// or by a single row saying why there are none.
QWidget* UpdatesPage::spacesCard()
{
    auto* card = new Card(0);
    card->setObjectName(QStringLiteral("spacesCard"));
    Preferences& prefs = m_state.prefs();
    card->addContent(switchRow(
        QStringLiteral("Keep copies up to date"),
        QStringLiteral("When an original app updates, its Spaces are rebuilt with your logins "
                       "and data kept. Open ones update when they quit."),
        prefs.autoUpdateSpaces(), [&prefs](bool on) { prefs.setAutoUpdateSpaces(on); }, true));

    // The sorted list is a local copy that ends with this method. Rows may read from it while they
    // are built, but nothing that runs later may refer to it.
    const std::vector<Space> outdated = outdatedInOrder(m_state.buildCommands().outdatedSpaces());
    if (outdated.empty()) {
        // Two situations leave the list empty: there are no Spaces at all, or there are some and
        // none is outdated. The flag tells emptyRow() which text fits.
        const EmptyRow empty = emptyRow(!m_state.spaces().empty());
        auto* row = new CardRow(false);
        auto* seal = new QLabel;
        // The pixmap is rendered for the page's device pixel ratio so that it stays sharp on
        // scaled screens.
        seal->setPixmap(symbolPixmap("checkmark.seal.fill", 18, Palette::running(), devicePixelRatioF()));
        seal->setFixedWidth(28);
        seal->setAlignment(Qt::AlignCenter);
        row->addContent(seal);
        auto* text = new RowText(empty.title, empty.detail);
        text->setObjectName(QStringLiteral("emptyRow"));
        text->setDetailColor(Palette::secondaryText());
        row->addContent(text, 1);
        card->addContent(row);
        return card;
    }
    // Dividers go between rows only. With three Spaces, rows 0 and 1 get one and row 2, the last
    // in the card, does not.
    for (std::size_t i = 0; i < outdated.size(); ++i)
        card->addContent(spaceRow(outdated[i], rowShowsDivider(i, outdated.size())));
    return card;
}

QWidget* UpdatesPage::spaceRow(const Space& space, bool divider)
{
    auto* row = new CardRow(divider);
    row->setObjectName(QStringLiteral("spaceRow"));
    row->addContent(new SpaceIcon(space, 30));

    // Stays empty when the catalogue has no app with the source's bundle ID. rowText() then says
    // that the app was updated without naming its new version.
    std::optional<std::string> installed;
    if (auto app = m_state.catalog().appWithBundleID(space.source.bundleID))
        installed = app->version;
    auto* text = new RowText(displayName(space), rowText(space, installed));
    text->setDetailColor(Palette::secondaryText());
    row->addContent(text, 1);

    const auto& states = m_state.buildCommands().buildStates();
    // A Space without an entry in the build states counts as not building, hence the lookup with
    // find() and the test against end().
    const auto found = states.find(space.id);
    const bool building = found != states.end() && found->second.isBuilding();
    const bool running = m_state.running().isRunning(space.id);
    // The id is copied because the click handlers run long after this method, when the Space
    // passed in, an element of spacesCard()'s local list, no longer exists.
    const Uuid id = space.id;
    // A running build takes precedence: a Space that is both building and open shows the busy
    // indicator and offers no button.
    switch (rowControl(building, running)) {
    case RowControl::updating:
        row->addContent(busyIndicator());
        row->addContent(
            plainLabel(QStringLiteral("Updating\u2026"), 11.5, QFont::Normal, Palette::secondaryText()));
        break;
    case RowControl::quitAndUpdate: {
        // This case is reached only for a running Space, so in effect needsRebuild alone decides
        // about the pill.
        if (showsQuitPill(running, space.needsRebuild))
            row->addContent(new Pill(QStringLiteral("Updates when it quits"), PillStyle::blue()));
        auto* button = new QPushButton(QStringLiteral("Quit and Update"));
        // The update outlives the page: the state runs it to the end.
        AppState* state = &m_state;
        connect(button, &QPushButton::clicked, state, [state, id] { state->buildCommands().updateNow(id); });
        row->addContent(button);
        break;
    }
    case RowControl::update: {
        auto* button = new QPushButton(QStringLiteral("Update"));
        // Unlike "Quit and Update", this handler goes through the page, so the connection is bound
        // to the page and ends with it.
        connect(button, &QPushButton::clicked, this, [this, id] { m_state.buildCommands().rebuild(id); });
        row->addContent(button);
        break;
    }
    }
    return row;
}

} // namespace ovl

/*
 * Turns command URLs, app bundles and backup files into calls on the app state and the window
 * manager. openURLs() sorts the incoming texts; a command URL goes through handleURL(), which has
 * parse() cut it into command, argument and query, looks the argument up as a Space, a Set or a
 * page, and dispatches. Text that cannot be parsed and unknown commands end in showing the main
 * window. The object holds just two references, so it can be made for a single call, and work that
 * outlasts the call must not capture it.
 */
#include "shell/UrlCommands.h"

#include "builder/AppInspector.h"
#include "model/Folders.h"
#include "platform/NumberText.h"
#include "services/LockMessage.h"
#include "services/UpdateChecker.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/DataCommands.h"
#include "state/SetCommands.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace ovl {

namespace {

const QString kScheme = QStringLiteral("ombrivel");

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> UrlCommands::CommandURL::option(const QString& name) const
{
    const QUrlQuery items(query);
    if (!items.hasQueryItem(name))
        return std::nullopt;
    // Percent escapes are decoded, but a plus sign is kept: "My%20Space" gives "My Space", while
    // "a+b" stays "a+b".
    return items.queryItemValue(name, QUrl::FullyDecoded);
}

std::optional<UrlCommands::CommandURL> UrlCommands::parse(const QString& url)
{
    // Cut by hand: the URL class lower-cases the host, and a command spelt with
    // capitals is no command.
    const QString prefix = kScheme + QStringLiteral("://");
    if (!url.startsWith(prefix))
        return std::nullopt;
    QString rest = url.mid(prefix.size());
    // The fragment goes first, then the query, and only then is the path split, so a "?" after "#"
    // or a "/" inside the query is not taken for a separator. "set/Work%20Day/x?action=show#top"
    // gives the command "set", the argument "Work Day" and the query "action=show".
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);
    CommandURL parsed;
    if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
        parsed.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    parsed.command = slash >= 0 ? rest.left(slash) : rest;
    if (slash >= 0) {
        // Split before decoding, so an escaped slash stays inside the argument: "A%2FB" becomes
        // "A/B". Empty elements are skipped, so "open//x" still has the argument "x".
        const QStringList elements = rest.mid(slash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!elements.isEmpty())
            parsed.argument = QUrl::fromPercentEncoding(elements.front().toUtf8());
    }
    return parsed;
}

std::optional<double> UrlCommands::minutes(const QString& text)
{
    const auto value = platform::parseNumber(text.toStdString());
    // Only nan is turned away here; a negative or infinite value passes and is dealt with in
    // mute().
    if (!value || std::isnan(*value))
        return std::nullopt;
    return value;
}

UrlCommands::UrlCommands(AppState& state, WindowManager& windows) : m_state(state), m_windows(windows) {}

void UrlCommands::openURLs(const QStringList& urls)
{
    for (const QString& text : urls) {
        // Wider than the prefix parse() wants: "ombrivel:show" without the slashes comes here too,
        // fails to parse and just shows the main window.
        if (text.startsWith(kScheme + QLatin1Char(':'))) {
            handleURL(text);
            continue;
        }
        const QUrl url(text);
        // A bare path such as "/tmp/a.app" has no file scheme and is skipped, like a web address.
        if (!url.isLocalFile())
            continue;
        // A bundle is a folder; its URL may end in a slash, which hides its extension.
        const QString path = QDir::cleanPath(url.toLocalFile());
        // The text after the last dot, compared with its case: "My.Tool.app" gives "app", but
        // "Tool.APP" matches neither kind and is ignored.
        const QString extension = QFileInfo(path).suffix();
        if (extension == QLatin1String("app")) {
            m_windows.newSpaceFromURL(path.toStdString());
        } else if (extension == QLatin1String("ombrix")) {
            // The question below takes the main window as its parent, so that window has to be
            // made first.
            m_windows.showMain();
            askBeforeRestoring(path);
        }
    }
}

void UrlCommands::askBeforeRestoring(const QString& path)
{
    // What is not a file (a folder, a pipe, a device) is no backup: nothing to ask
    // about, and the restore refuses it at once.
    if (!QFileInfo(path).isFile()) {
        m_state.dataCommands().restoreBackup(path.toStdString());
        return;
    }
    // A backup handed over by a browser or a mail client would otherwise become a
    // Space with someone else's logins and settings, building at once. The question
    // does not block: a second start that forwarded the file is waiting for its answer.
    auto* question = new QMessageBox(m_windows.mainWindow());
    // Nothing keeps a pointer to the box, so it deletes itself once answered.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Question);
    question->setText(
        QStringLiteral("Restore \u201c%1\u201d as a new Space?").arg(QFileInfo(path).fileName()));
    question->setInformativeText(QStringLiteral("A backup brings its logins and settings with it. Restore it "
                                                "only if it comes from you or someone you trust."));
    QPushButton* restore = question->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    // Cancel is the default button, so a stray Return does not restore anything.
    question->setDefaultButton(question->addButton(QMessageBox::Cancel));
    AppState* state = &m_state;
    // Captures the state, the button and a copy of the path, not `this`: the UrlCommands may be a
    // temporary that is gone before the answer comes. With the state as the receiver, the
    // connection ends when the state does.
    QObject::connect(question, &QMessageBox::buttonClicked, state,
                     [state, restore, path](QAbstractButton* button) {
                         // The restore checks the archive like any backup and reports its own failure.
                         if (button == restore)
                             state->dataCommands().restoreBackup(path.toStdString());
                     });
    question->open();
}

std::optional<Space> UrlCommands::lookUpSpace(const QString& text) const
{
    const std::string lowered = text.toLower().toStdString();
    for (const Space& space : m_state.spaces()) {
        // The first Space that matches in any of the three ways wins, so an earlier Space's name
        // beats a later Space's slug. The slug is compared with the lowered text, so only slugs
        // stored in lower case can match. The result is a copy, independent of later changes to
        // the list.
        if (sameIgnoringCase(QString::fromStdString(space.id.toString()), text) || space.cliSlug == lowered ||
            sameIgnoringCase(QString::fromStdString(space.name), text))
            return space;
    }
    return std::nullopt;
}

void UrlCommands::handleURL(const QString& text)
{
    const auto url = parse(text);
    // Text that does not parse gives an empty command, which matches no branch but the last.
    // Inside the named branches `url` therefore has a value and may be dereferenced.
    const QString command = url ? url->command : QString();
    const QString argument = url ? url->argument : QString();
    // Looked up only by the branches that call it; for "settings", "support" and "set" the
    // argument is something other than a Space.
    const auto space = [&] { return lookUpSpace(argument); };

    if (command == QLatin1String("open")) {
        if (const auto found = space())
            m_state.openSpace(found->id); // runs on by itself; failures end in the alert
    } else if (command == QLatin1String("quit")) {
        if (const auto found = space())
            m_state.askToQuit(found->id);
    } else if (command == QLatin1String("show")) {
        // The window comes up even when the Space is unknown; revealSpace() changes only the
        // navigation, not the window.
        m_windows.showMain();
        if (const auto found = space())
            m_windows.revealSpace(found->id);
    } else if (command == QLatin1String("mute")) {
        if (const auto found = space())
            mute(*found, url->option(QStringLiteral("minutes")));
    } else if (command == QLatin1String("unmute")) {
        if (const auto found = space())
            m_state.setMuted(found->id, std::nullopt);
    } else if (command == QLatin1String("new")) {
        newSpace(*url);
    } else if (command == QLatin1String("settings")) {
        const auto page = appPageFromRawValue(argument.toStdString());
        // A missing or unknown page name falls back to the general page.
        m_windows.showMain(SidebarItem::page(page.value_or(AppPage::general)));
    } else if (command == QLatin1String("updates")) {
        m_state.updates().checkNow();
    } else if (command == QLatin1String("support")) {
        SupportDraft draft;
        draft.kind = SupportRequest::kindFromRawValue(argument).value_or(SupportRequest::Kind::problem);
        m_windows.showSupport(std::move(draft));
    } else if (command == QLatin1String("set")) {
        if (const auto set = m_state.findSet(argument.toStdString())) {
            // Without an action the Set is focused. An empty "action=" gives "", which
            // runSetCommand() also treats as focus.
            runSetCommand(*set, url->option(QStringLiteral("action")).value_or(QStringLiteral("focus")));
        } else {
            m_windows.showMain(SidebarItem::page(AppPage::sets));
        }
    } else if (command == QLatin1String("lock")) {
        // Stays empty when the argument names no known Space, and then nothing is posted: a
        // misspelt name must not lock everything. Only no argument or exactly "all" stands for
        // all, even if a Space bears that name.
        QString object;
        if (argument.isEmpty() || argument == QLatin1String("all"))
            object = QStringLiteral("all");
        else if (const auto found = space())
            object = QString::fromStdString(found->id.toString()).toUpper();
        if (!object.isEmpty())
            postLockNow(object);
    } else if (command == QLatin1String("switcher")) {
        SpaceSwitcherController::shared().show(false);
    } else if (command == QLatin1String("unfocus")) {
        m_state.setCommands().endFocus();
    } else {
        m_windows.showMain();
    }
}

void UrlCommands::mute(const Space& space, const std::optional<QString>& text)
{
    // Read once, so the end computed from the minutes and the "already over" end below share the
    // same moment.
    const Date now = currentDate();
    // A missing option and one that is not a number both reach muteEnd() as none.
    const std::optional<double> given = text ? minutes(*text) : std::nullopt;
    // Remains in force when muteEnd() refuses the value, unless that value is finite and negative:
    // a refused -5 ends the mute at `now`, a refused infinity leaves it at the distant future.
    Date until = kDistantFuture;
    try {
        until = AppState::muteEnd(given, now);
    } catch (const std::invalid_argument&) {
        // An end in the past is a mute already over; one beyond what a mute file can
        // hold (or infinite) is until further notice.
        if (given && std::isfinite(*given) && *given < 0)
            until = now;
    }
    m_state.setMuted(space.id, until);
}

void UrlCommands::newSpace(const CommandURL& url)
{
    const auto bundleID = url.option(QStringLiteral("app"));
    // Each way this can fail (no id, no such app, an app that cannot be inspected or is
    // unsupported) falls through to the blank request at the end, without an alert.
    if (bundleID && !bundleID->isEmpty()) {
        if (const auto bundle = m_state.appURLForBundleID(bundleID->toStdString())) {
            try {
                AppInfo app = AppInspector::inspect(*bundle);
                if (app.support.kind() != SupportLevel::Kind::unsupported) {
                    const auto name = url.option(QStringLiteral("name"));
                    const auto color = url.option(QStringLiteral("color"));
                    // The colour is passed on as given; WindowManager::newSpace() drops it unless
                    // it is one of the presets.
                    m_windows.newSpace(std::move(app),
                                       name ? std::optional(name->toStdString()) : std::nullopt,
                                       color ? std::optional(color->toStdString()) : std::nullopt);
                    // Without this return the blank request below would replace the one just made.
                    return;
                }
            } catch (const AppInspector::InspectError&) {
            }
        }
    }
    m_windows.newSpace(std::nullopt, std::nullopt, std::nullopt);
}

void UrlCommands::runSetCommand(const SpaceSet& set, const QString& action)
{
    if (action == QLatin1String("edit")) {
        m_windows.editSet(set.id, {}, std::nullopt);
    } else if (action == QLatin1String("show")) {
        m_windows.showMain(SidebarItem::set(set.id));
    } else if (action == QLatin1String("open")) {
        m_state.setCommands().openSet(set.id); // runs on by itself; each member reports its own failure
    } else if (action == QLatin1String("quit")) {
        m_state.setCommands().quitSet(set.id);
    } else if (action == QLatin1String("stop")) {
        // Only the focus on this Set ends; a focus on another stays.
        if (m_state.setFocus() && m_state.setFocus()->setID == set.id)
            m_state.setCommands().endFocus();
    } else {
        // Also reached by any unknown action, not just "focus".
        m_state.setCommands().focusSet(set.id, SetFocus::Source::Manual); // runs on by itself
    }
}

} // namespace ovl

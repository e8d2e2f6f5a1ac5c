/*
 * Builds the desktop shortcut list from the hot keys in AppState, decides what hint the page shows
 * about it, and writes the list to GNOME. Both writing functions and the state-based makeHint get
 * their list from bindings() with this program's own path, so the hint compares like with like.
 * The list GNOME already holds acts as the record of consent: addToGnome writes regardless of it,
 * while keepGnomeInStep stops when it is empty. Nothing is cached here, so each call reads the
 * state and GNOME afresh.
 */
#include "ui/pages/DesktopShortcuts.h"

#include "model/KeyCodeTable.h"
#include "model/preferences/Preferences.h"
#include "platform/WindowSystem.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/sets/SetTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ovl::desktop_shortcuts {

namespace {

QString gnomeKeys(const KeyCombo& combo)
{
    // The stored combo uses Mac key codes and Carbon modifiers, so both halves are translated to
    // X11 terms. A key code without a Linux counterpart gives an empty string, which bindings()
    // takes as "leave this one out".
    const auto key = linuxKeyForMacKeyCode(combo.keyCode);
    return key ? platform::GnomeShortcuts::keys(key->keysym, x11ModifierMask(combo.carbonModifiers))
               : QString();
}

QString ownProgram()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

QString command(const QString& program, const QString& link)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    QString quoted = program;
    // A path such as /opt/My App/run holds a space and becomes '/opt/My App/run', so it stays one
    // argument. A single quote inside closes the quoting, adds an escaped quote and reopens it:
    // /opt/o'k becomes '/opt/o'\''k'.
    if (!plain.match(program).hasMatch())
        quoted = QLatin1Char('\'') + QString(program).replace(QLatin1Char('\''), QLatin1String("'\\''")) +
                 QLatin1Char('\'');
    return quoted + QLatin1Char(' ') + link;
}

std::vector<Binding> bindings(const AppState& state, const QString& program)
{
    std::vector<Binding> list;
    const auto add = [&](const QString& id, const QString& name, const QString& link, const KeyCombo& combo) {
        const QString keys = gnomeKeys(combo);
        if (!keys.isEmpty())
            list.push_back({id, name, command(program, link), keys});
    };
    if (const auto& switcher = state.prefs().switcherShortcut())
        add(QStringLiteral("switcher"), QStringLiteral("Ombrivel: Space switcher"),
            QStringLiteral("ombrivel://switcher"), *switcher);
    // The manual order is used whatever sort the user picked for the lists. Comparing two vectors
    // depends on order, so following the chosen sort would make an unchanged set of shortcuts look
    // outdated.
    if (state.prefs().spaceShortcutsEnabled())
        for (const Space& space : sortSpaces(state.spaces(), SpaceSort::Manual))
            if (space.hotKey)
                add(QString::fromStdString(space.id.toString()).toLower(),
                    QStringLiteral("Ombrivel: Open ") + QString::fromStdString(space.displayName()),
                    QStringLiteral("ombrivel://open/") + QString::fromStdString(space.cliSlug),
                    *space.hotKey);
    for (const SpaceSet& set : sortSets(state.sets()))
        if (set.hotKey)
            add(QStringLiteral("set-") + QString::fromStdString(set.id.toString()).toLower(),
                QStringLiteral("Ombrivel: Focus on ") + QString::fromStdString(set.name),
                QString::fromStdString(setTexts::link(state, set)), *set.hotKey);
    return list;
}

Hint makeHint(HotKeyCenter::Reach reach, bool gnome, const std::vector<Binding>& wanted,
              const std::vector<Binding>& ours)
{
    using Reach = HotKeyCenter::Reach;
    Hint hint;
    // GNOME runs the shortcuts once they are all there as they are now.
    const bool gnomeRunsThem = gnome && !ours.empty() && ours == wanted;
    // Two empty lists do not count as GNOME running them, but an empty `wanted` ends here anyway,
    // as there is nothing to hint at.
    if (reach == Reach::AnyApp || wanted.empty() || gnomeRunsThem)
        return hint;
    hint.shows = true;
    hint.text =
        reach == Reach::X11AppsOnly
            ? QStringLiteral("On this Wayland desktop, these shortcuts reach Ombrivel only while an X11 app "
                             "is in front.")
            : QStringLiteral("On this desktop, these shortcuts can\u2019t reach Ombrivel by themselves.");
    if (gnome) {
        hint.offersGnome = true;
        hint.gnomeButton = ours.empty() ? kAddToGnome : kUpdateGnome;
        hint.text +=
            ours.empty()
                ? QStringLiteral(" Add them to GNOME\u2019s keyboard shortcuts to use them from any app.")
                : QStringLiteral(" GNOME\u2019s keyboard shortcuts hold an older list of them.");
        return hint;
    }
    hint.text +=
        QStringLiteral(" To use them from any app, add each one as a custom shortcut in your desktop\u2019s "
                       "keyboard settings, running the command shown.");
    hint.commands = wanted;
    return hint;
}

Hint makeHint(const AppState& state)
{
    // GNOME is asked for its list only when this holds; elsewhere an empty one is passed and the
    // hint falls back to commands bound by hand.
    const bool gnome =
        platform::DesktopSession::current().isGnome() && platform::GnomeShortcuts::isAvailable();
    return makeHint(HotKeyCenter::shared().reach(), gnome, bindings(state, ownProgram()),
                    gnome ? platform::GnomeShortcuts::ours() : std::vector<Binding>{});
}

void addToGnome(const AppState& state)
{
    platform::GnomeShortcuts::replaceOurs(bindings(state, ownProgram()));
}

void keepGnomeInStep(const AppState& state)
{
    if (!platform::DesktopSession::current().isGnome() || !platform::GnomeShortcuts::isAvailable())
        return;
    const std::vector<Binding> ours = platform::GnomeShortcuts::ours();
    if (ours.empty())
        return;
    const std::vector<Binding> wanted = bindings(state, ownProgram());
    // Writing only on a difference leaves GNOME's settings untouched when a state change did not
    // affect the shortcuts.
    if (wanted != ours)
        platform::GnomeShortcuts::replaceOurs(wanted);
}

} // namespace ovl::desktop_shortcuts

#pragma once

#include "model/Space.h"
#include "model/SpaceSet.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ovl {

class AppState;
class WindowManager;

// What reaches Ombrivel from outside its windows: ombrivel:// command URLs, app
// bundles and backup files handed over to open. Every argument is looked up or
// checked; a command naming nothing known does what its row says and nothing else.
// Main thread only.
class UrlCommands {
public:
    // The parts of ombrivel://<command>/<argument>?<name>=<value>&…
    struct CommandURL {
        QString command;  // the host as written, percent-encoded
        QString argument; // the first path element, percent-decoded
        QString query;    // the raw query
        // The first occurrence of `name`: "" for one without value, none when absent.
        std::optional<QString> option(const QString& name) const;
    };
    // None when the text is not an ombrivel:// URL (the scheme is compared exactly).
    static std::optional<CommandURL> parse(const QString& url);

    // The number of minutes of a mute: the C locale's syntax, the whole text; none
    // when the text is no number (nan counts as none).
    static std::optional<double> minutes(const QString& text);

    UrlCommands(AppState& state, WindowManager& windows);

    // Each URL or file in turn, in the given order.
    void openURLs(const QStringList& urls);
    void handleURL(const QString& url);

    // By UUID (ignoring case), command-line slug, or name (ignoring case), in stored order.
    std::optional<Space> lookUpSpace(const QString& text) const;

    // Restores a backup handed over from outside (opened or dropped) once the user agrees.
    void askBeforeRestoring(const QString& path);

private:
    void runSetCommand(const SpaceSet& set, const QString& action);
    void newSpace(const CommandURL& url);
    void mute(const Space& space, const std::optional<QString>& minutes);

    AppState& m_state;
    WindowManager& m_windows;
};

} // namespace ovl

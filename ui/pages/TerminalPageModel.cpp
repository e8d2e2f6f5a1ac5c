/*
 * Turns the Spaces, the command's state and the name of the start-up file into the plain values
 * the Terminal page draws, and holds the table of examples; it touches no widget and changes no
 * setting.
 */
#include "ui/pages/TerminalPageModel.h"

#include "state/SpaceOrdering.h"

#include <QDir>

namespace ovl::terminal_page {

const std::vector<Example>& examples()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<Example> table = {
        {QStringLiteral("List your Spaces"), QStringLiteral("ombrix")},
        {QStringLiteral("Claude Code, signed in as Work"), QStringLiteral("ombrix work claude")},
        {QStringLiteral("Codex as Client"), QStringLiteral("ombrix client codex")},
        {QStringLiteral("Sign the GitHub CLI in to Personal"),
         QStringLiteral("ombrix personal gh auth login")},
        {QStringLiteral("A shell where every tool is Work, with a coloured prompt"),
         QStringLiteral("ombrix work")},
        {QStringLiteral("Make the current shell Work"), QStringLiteral("eval \"$(ombrix env work)\"")},
    };
    return table;
}

QString homeRelative(const QString& path)
{
    // The slash keeps a neighbour out: with the home /home/ana, /home/ana2/x is returned
    // unchanged, as is the home folder itself. /home/ana/.profile loses its first nine characters
    // and becomes ~/.profile.
    const QString home = QDir::homePath();
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort, const ToolState& tool,
                const QString& profile)
{
    Model model;
    model.installed = tool.installed;
    model.toolDetail = tool.installed ? kInstalledDetail : kNotInstalledDetail;
    // Compares with false instead of negating: an empty optional is not equal to false, so there
    // is no warning until the shell has answered, whereas `!tool.onPath` would be true just then.
    model.showsPathWarning = tool.installed && tool.onPath == false;
    model.pathWarningDetail = QStringLiteral("Add it to %1 so your shell finds ombrix.").arg(profile);
    model.addToPathEnabled = !tool.checking;
    model.message = tool.message;
    for (const Space& space : sortSpaces(spaces, sort))
        model.rows.push_back({space, QString::fromStdString(space.displayName()),
                              QStringLiteral("~/.ombrix/") + QString::fromStdString(space.cliSlug)});
    return model;
}

} // namespace ovl::terminal_page

/*
 * Installs, removes and checks the ombrix command through CommandLineTool, and keeps the outcome
 * in one ToolState that is announced with changed(). File work runs directly in the calling
 * method, while the question to the login shell goes through startCheck() in the background.
 * Installing and adding to the PATH both end in that check, so `onPath` is settled only after a
 * later changed().
 */
#include "ui/pages/OmbrixSetup.h"

#include "data/CommandLineTool.h"
#include "state/Background.h"

#include <exception>
#include <filesystem>

namespace ovl {

namespace page = terminal_page;

namespace {

page::Message failure(const std::string& text)
{
    return {QString::fromStdString(text), true};
}

} // namespace

OmbrixSetup::OmbrixSetup(QObject* parent) : QObject(parent)
{
    m_state.installed = CommandLineTool::isInstalled();
}

QString OmbrixSetup::profileShown() const
{
    return page::homeRelative(
        QString::fromStdString(CommandLineTool::profileURL(CommandLineTool::loginShell()).string()));
}

void OmbrixSetup::install(const std::vector<Space>& spaces)
{
    // Each reported line replaces the one before, so the last is the one shown if the script turns
    // out to be missing.
    std::optional<std::string> refreshError;
    CommandLineTool::refresh(spaces, [&refreshError](const std::string& line) { refreshError = line; });
    // A link to a script that is not there would read as installed and do nothing.
    std::error_code error;
    // The error_code overload does not throw: a path that cannot be examined gives false and is
    // handled like a missing script.
    if (!std::filesystem::is_regular_file(CommandLineTool::scriptURL(), error)) {
        m_state.message = failure(refreshError.value_or("Couldn\u2019t write the ombrix command to " +
                                                        CommandLineTool::scriptURL().string() + "."));
        emit changed();
        return;
    }
    try {
        CommandLineTool::install();
    } catch (const std::exception& failed) {
        m_state.message = failure(failed.what());
        emit changed();
        return;
    }
    // The tool is asked again instead of assuming success, so the state shows what is really in
    // place.
    m_state.installed = CommandLineTool::isInstalled();
    emit changed();
    // The user only asked to install, so the check updates `onPath` without a message about a
    // start-up file.
    startCheck(std::nullopt);
}

void OmbrixSetup::remove()
{
    CommandLineTool::uninstall();
    m_state.installed = CommandLineTool::isInstalled();
    emit changed();
}

void OmbrixSetup::addToPath()
{
    std::filesystem::path profile;
    try {
        profile = CommandLineTool::addToProfile();
    } catch (const std::exception& failed) {
        m_state.message = failure(failed.what());
        emit changed();
        return;
    }
    // Set only once the file has been written, as the failure path above starts no check that
    // would clear it again.
    m_state.checking = true;
    emit changed();
    startCheck(page::homeRelative(QString::fromStdString(profile.string())));
}

void OmbrixSetup::checkPath()
{
    startCheck(std::nullopt);
}

void OmbrixSetup::startCheck(std::optional<QString> profile)
{
    inBackground(
        this, [] { return CommandLineTool::isLocalBinOnPath(); },
        [this, profile](bool onPath) {
            m_state.onPath = onPath;
            // Only a check that follows addToPath() has a profile. It ends the waiting state and
            // reports either way; the other checks leave `checking` and `message` alone.
            if (profile) {
                m_state.checking = false;
                m_state.message =
                    onPath ? page::Message{page::kAdded, false}
                           : page::Message{QStringLiteral("Added to %1, but your login shell still "
                                                          "doesn\u2019t find ~/.local/bin. Check "
                                                          "that file, or add it to your PATH yourself.")
                                               .arg(*profile),
                                           true};
            }
            emit changed();
        });
}

} // namespace ovl

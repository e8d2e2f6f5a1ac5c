#pragma once

#include "model/Space.h"
#include "ui/pages/TerminalPageModel.h"

#include <QObject>

#include <vector>

namespace ovl {

// The Terminal page's part in putting the ombrix command within the user's reach:
// whether it is installed, whether the login shell finds ~/.local/bin, and the last
// outcome worth telling. The login shell is asked away from the main thread; an
// answer that arrives after this object is gone is dropped.
class OmbrixSetup : public QObject {
    Q_OBJECT

public:
    explicit OmbrixSetup(QObject* parent = nullptr);

    const terminal_page::ToolState& state() const { return m_state; }
    // The start-up file "Add to PATH" writes, as the user knows it.
    QString profileShown() const;

    // Writes the command's files, links the command when its script is there, then
    // asks the shell again.
    void install(const std::vector<Space>& spaces);
    void remove();
    // Adds ~/.local/bin to the login shell's start-up file, then asks the shell
    // whether it now finds it and says so.
    void addToPath();
    // Asks the login shell whether ~/.local/bin is on its PATH.
    void checkPath();

signals:
    void changed();

private:
    // Runs the check; `profile` set: it follows "Add to PATH" to that file.
    void startCheck(std::optional<QString> profile);

    terminal_page::ToolState m_state;
};

} // namespace ovl

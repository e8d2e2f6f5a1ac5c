#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

class QMessageBox;

namespace ovl {

// An application-modal alert: a question with buttons, or a note with one. What it
// says is decided apart from showing it, so views and tests can check it.
struct Alert {
    // How grave it looks: informational and warning alerts carry the application's
    // icon, critical ones the warning sign.
    enum class Style { informational, warning, critical };

    struct Button {
        QString title;
        // Drawn as the button that destroys something.
        bool destructive = false;

        bool operator==(const Button&) const = default;
    };

    Style style = Style::warning;
    QString text;            // the bold first line
    QString informativeText; // the sentences under it
    // In order; the first is the default (Return), one titled "Cancel" answers Escape.
    // None: a single "OK".
    std::vector<Button> buttons;
    // A tick box under the text, not ticked at first; none: no box.
    std::optional<QString> suppressionTitle;

    bool operator==(const Alert&) const = default;
};

// How the user closed an alert.
struct AlertAnswer {
    // The index of the button chosen; none when the alert was closed without one.
    std::optional<std::size_t> button;
    // Whether the tick box was ticked at that moment.
    bool suppressed = false;

    bool chose(std::size_t index) const { return button == index; }
    bool choseFirst() const { return chose(0); }
};

// An application-modal panel asking for one file or folder.
struct FilePanel {
    enum class Kind {
        openFile,   // an existing file
        openFolder, // an existing folder
        save,       // a file name to write
    };

    Kind kind = Kind::openFile;
    QString title;
    QString message;
    QString prompt;       // the accept button's title; empty: the toolkit's own
    QString proposedName; // save panels only
    QString nameFilter;   // the one type of file offered, such as "Ombrivel Backup (*.ombrix)"
    QString suffix;       // given to a saved name typed without it
    // Where the panel starts; none: the home folder.
    std::optional<std::filesystem::path> directory;
    bool canCreateFolders = false;

    bool operator==(const FilePanel&) const = default;
};

// The one way the interface asks the user something in a dialog of its own: alerts
// with their buttons and tick box, and file panels. The program shows Qt's dialogs;
// tests answer in their place. Each call returns once the user has answered; the
// dialogs do not block the event loop meanwhile. Main thread only.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual QCoro::Task<AlertAnswer> ask(Alert alert) = 0;
    // The chosen file or folder; none when the user cancelled.
    virtual QCoro::Task<std::optional<std::filesystem::path>> choose(FilePanel panel) = 0;

    // Qt's dialogs, for the running program.
    static Dialogs& system();
};

// Texts of message boxes come from anywhere (names the user typed, file names, tool
// output); none may turn into markup or a link. Call after the texts are set.
void showAsPlainText(QMessageBox& box);

} // namespace ovl

#pragma once

#include <QString>

#include <optional>

namespace ovl {

// An application-modal panel asking for one file: a backup to open or a place to
// save one. The texts are decided apart from running it, so they can be checked.
struct FilePanel {
    enum class Kind { open, save };

    Kind kind = Kind::open;
    QString title;
    QString message;
    QString proposedName; // save panels only
    QString nameFilter;   // the one type of file offered, such as "Ombrivel Backup (*.ombrix)"
    QString suffix;       // given to a saved name typed without it

    // The chosen file's path; none when the user cancelled.
    std::optional<QString> run() const;
};

} // namespace ovl

/*
 * Fills a modal Qt file dialog from the panel's fields, runs it and turns the outcome into one
 * path or none.
 */
#include "ui/actions/FilePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace ovl {

std::optional<QString> FilePanel::run() const
{
    QFileDialog dialog;
    // Qt's own dialog, so the panel can carry its message.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(title);
    dialog.setNameFilter(nameFilter);
    // Not the program's working folder, which for a desktop start is often "/".
    dialog.setDirectory(QDir::homePath());
    if (kind == Kind::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // With the suffix "ombrix", a typed "work" is returned as "work.ombrix".
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!message.isEmpty()) {
        // The message goes into a new last row of the dialog's grid, across all its columns.
        // Should the layout not be a grid, the cast gives null and the panel runs without the
        // message.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(message, &dialog);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    // exec() holds the caller here but runs an event loop of its own, so the program's other
    // events are still handled meanwhile.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}

} // namespace ovl

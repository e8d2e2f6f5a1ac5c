/*
 * Asks for an app bundle with a modal folder dialog, and picks the folder it opens in from the
 * places where apps are kept.
 */
#include "ui/newspace/AppBundlePanel.h"

#include "builder/AppCatalog.h"
#include "platform/Environment.h"

#include <QFileDialog>

namespace ovl::AppBundlePanels {

std::filesystem::path startFolder()
{
    const AppCatalog::Locations locations = AppCatalog::Locations::standard();
    std::error_code error;
    // With the error code, a missing or unreadable folder counts as no directory instead of
    // throwing, and the next choice is tried.
    if (std::filesystem::is_directory(locations.systemApplications, error))
        return locations.systemApplications;
    if (locations.desktopSources && std::filesystem::is_directory(*locations.desktopSources, error))
        return *locations.desktopSources;
    return platform::homeFolder();
}

std::optional<std::filesystem::path> run(QWidget* parent)
{
    // App bundles are folders; the inspection that follows tells an app from any other.
    QFileDialog panel(parent, kTitle, QString::fromStdString(startFolder().string()));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // The second test keeps constFirst() from being called on an empty list.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(panel.selectedFiles().constFirst().toStdString());
}

} // namespace ovl::AppBundlePanels

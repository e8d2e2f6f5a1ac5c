#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace ovl {

// The open panel of "Choose Another App…": asks for one app bundle, starting where
// apps are installed. None when the user cancels. A function, so that a test or the
// shared dialog layer can stand in for the real panel.
using AppBundlePanel = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

namespace AppBundlePanels {

inline const QString kTitle = QStringLiteral("Choose an App to Clone");

// The folder the panel opens in: the system's applications folder when there is
// one, else the folder of the bundles Ombrivel makes for installed desktop apps,
// else the home folder.
std::filesystem::path startFolder();

// A modal file panel that takes folders named like app bundles.
std::optional<std::filesystem::path> run(QWidget* parent);

} // namespace AppBundlePanels
} // namespace ovl

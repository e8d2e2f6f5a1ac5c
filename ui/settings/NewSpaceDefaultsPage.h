#pragma once

#include "ui/settings/RebuiltPage.h"

#include <filesystem>
#include <functional>

class QVBoxLayout;

namespace ovl {

class Preferences;

// The page of the separation switches every new Space starts with, and of the
// folders where Ombrivel keeps copies, data and command-line logins.
class NewSpaceDefaultsPage : public RebuiltPage {
    Q_OBJECT

public:
    using FolderOpener = std::function<void(const std::filesystem::path&)>;

    // `openFolder` shows a folder in the file manager; the desktop's by default.
    explicit NewSpaceDefaultsPage(Preferences& prefs, FolderOpener openFolder = {},
                                  QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout& column) override;

private:
    Preferences& m_prefs;
    FolderOpener m_openFolder;
};

} // namespace ovl

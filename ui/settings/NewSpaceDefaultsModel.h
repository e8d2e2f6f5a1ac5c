#pragma once

#include "model/IsolationOptions.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace ovl {

// What the New Space defaults page shows, without widgets.
namespace new_space_defaults {

// One switch of the options every new Space starts with.
struct ToggleRow {
    bool IsolationOptions::*field;
    QString symbol;
    QString colorHex;
    QString title;
    QString explanation;
};
std::vector<ToggleRow> defaultToggles();

// `options` with one field changed; every other field, shown or not, kept.
IsolationOptions withField(IsolationOptions options, bool IsolationOptions::*field, bool on);

// One of the folders Ombrivel keeps. The path text is the folder as it was when the
// rows were made, "~" for the home folder; `folder` is computed afresh when asked.
struct FolderRow {
    QString title;
    QString pathText;
    std::filesystem::path (*folder)();
    // Made readable by its owner alone, as the builder makes it.
    bool holdsLogins;
};
std::vector<FolderRow> whereThingsLive();

// Makes the row's folder with its missing parents (a failure is left to the opening,
// which then finds nothing), then hands it to `open`.
void showInFileManager(const FolderRow& row, const std::function<void(const std::filesystem::path&)>& open);

} // namespace new_space_defaults

} // namespace ovl

#pragma once

#include "model/Space.h"
#include "model/SpaceSet.h"
#include "ui/actions/ActionContext.h"
#include "ui/navigation/MainUIState.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace ovl {

class AppState;

// What the main window's content works with: the application state, the window's
// navigation state, and what it asks of the other windows, which sit above it. Every
// request may be left empty; its control then does nothing.
struct MainViewContext {
    AppState& state;
    MainUIState& ui;
    // Fills the support form with the draft and brings its window to the front.
    std::function<void(SupportDraft)> showSupport{};
    // Brings the main window to the front.
    std::function<void()> showMain{};
    // Shows the Space selected in the main window.
    std::function<void(const Uuid&)> revealSpace{};
    // Opens the New Space sheet with no app chosen.
    std::function<void()> newSpace{};
    // Inspects an app bundle: the New Space sheet for it, or an alert saying why not.
    std::function<void(const std::filesystem::path&)> newSpaceFromApp{};
    // Asks whether a backup handed over from outside may become a Space, then restores it.
    std::function<void(const std::filesystem::path&)> restoreBackupFile{};
    // Asks for a backup file and restores it.
    std::function<void()> restoreFromBackup{};
    std::function<void()> showSwitcher{};
    // Runs an ombrivel:// link as if another program had opened it.
    std::function<void(const QString&)> openLink{};
    std::function<void()> openNewSetEditor{};
    // Shows the Updates page and checks for a newer Ombrivel.
    std::function<void()> checkForUpdates{};
    // The user actions with the program's dialogs and lock sheet; none: Qt's dialogs
    // and no lock sheet, so a Space whose lock is on is never acted on.
    std::optional<ActionContext> actions{};

    // The actions the window's lists, pages and inspector act through.
    ActionContext actionContext() const;
};

} // namespace ovl

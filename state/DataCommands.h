#pragma once

#include "model/lock/Uuid.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <string>

namespace ovl {

class AppState;
struct Space;
namespace SettingsCarryOver {
struct Report;
}

// The operations on a Space's data: duplicating it, backing it up, restoring a backup
// as a new Space, copying the data out and bringing the original app's settings
// over. The state owns them; a new Space they make is stored, saved, announced,
// revealed and built through it. An unknown id does nothing; a failure ends in the
// state's alert.
class DataCommands {
public:
    explicit DataCommands(AppState& state);

    QCoro::Task<> duplicateSpace(Uuid id);
    QCoro::Task<> backUpSpace(Uuid id, std::filesystem::path archive);
    QCoro::Task<> restoreBackup(std::filesystem::path archive);
    QCoro::Task<> copyDataOut(Uuid id, std::filesystem::path folder);
    // None when no Space has the id.
    QCoro::Task<std::optional<SettingsCarryOver::Report>> bringOverSettings(Uuid id);

private:
    // Adds a Space made from data (a duplicate, a restored backup), shows it and builds
    // its copy; a failed build is reported under `failureTitle`.
    QCoro::Task<> addAndBuild(Space space, std::string failureTitle);

    AppState& m_state;
};

} // namespace ovl

/*
 * Works out the texts of the customize page and its yes-or-no choices from the app's details, the
 * typed name and the options. Where a result is optional, no value means the page hides that note
 * or row.
 */
#include "ui/newspace/CustomizeRules.h"

#include "builder/SettingsCarryOver.h"
#include "model/Folders.h"

namespace ovl::CustomizeRules {

namespace fs = std::filesystem;

namespace {
const QString kDot = QStringLiteral(" \u00B7 ");
} // namespace

QString previewName(const QString& name)
{
    // Only stands in for display: the form's name stays empty. An app called Notes with no name
    // typed is captioned as Notes, the dot, then Work.
    return name.isEmpty() ? QStringLiteral("Work") : name;
}

QString engineLabel(AppEngine engine)
{
    switch (engine) {
    case AppEngine::Electron:
        return QStringLiteral("Electron app");
    case AppEngine::Chromium:
        return QStringLiteral("Chromium browser");
    case AppEngine::Native:
        break;
    }
    return QStringLiteral("Native Linux app");
}

QString headerCaption(const AppInfo& app)
{
    const fs::path& location = app.location.empty() ? app.url : app.location;
    QString caption = QString::fromStdString(homeRelativePath(location)) + kDot;
    // Without a version its dot is left out too, so the caption goes straight from path to engine.
    if (app.hasVersion())
        caption += QString::fromStdString(app.displayVersion()) + kDot;
    return caption + engineLabel(app.engine);
}

QString nameCaption(const AppInfo& app, const QString& name)
{
    return QStringLiteral("It shows as \u201C") + QString::fromStdString(app.name) + kDot +
           previewName(name) + QStringLiteral("\u201D in the taskbar, the app menu and on alerts.");
}

bool isChipSelected(const QString& name, const NameSuggestion& chip)
{
    // An exact match in which case counts: "work" does not select a chip named "Work". The colour
    // is not compared, so a chip stays selected after another colour is picked.
    return name == QString::fromStdString(chip.name);
}

std::optional<QString> supportNote(const SupportLevel& support)
{
    if (support.kind() == SupportLevel::Kind::ready)
        return std::nullopt;
    return QString::fromStdString(support.reason());
}

std::optional<QString> bringOverTitle(const AppInfo& app, const IsolationOptions& options)
{
    if (!SettingsCarryOver::canBringOverForApp(app.bundleID, app.engine, options.separateCommandLineTools))
        return std::nullopt;
    return QStringLiteral("Bring over settings from ") +
           QString::fromStdString(SettingsCarryOver::sourceLabel(app.bundleID, app.engine, app.name));
}

} // namespace ovl::CustomizeRules

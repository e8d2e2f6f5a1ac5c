/*
 * Reports the running program's version, build and web API address, and switches its login item on
 * or off. Overloads without a parameter pass the main bundle to the one that takes a BundleInfo,
 * which holds the actual lookup. Both login item functions find the program's path the same way,
 * so an entry is written for the same path that its status is later asked for.
 */
#include "services/AppIdentity.h"

#include "platform/Autostart.h"
#include "platform/BundleInfo.h"
#include "platform/Environment.h"
#include "platform/SystemSettings.h"
#include "services/WebRequest.h"

#include <QCoreApplication>

namespace ovl {
namespace {

QString textOf(const platform::BundleInfo& info, const char* key, const char* fallback)
{
    // The fallback stands in only for an absent value; the text itself is not examined.
    if (auto value = info.stringValue(key))
        return QString::fromStdString(*value);
    return QString::fromUtf8(fallback);
}

std::filesystem::path runningProgram()
{
    std::error_code error;
    // The kernel's link names the executable itself, whatever the working directory or argv[0]; Qt
    // is asked only when the link cannot be read.
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return program;
    return QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

QString appVersion(const platform::BundleInfo& info)
{
    return textOf(info, "CFBundleShortVersionString", "1.0");
}
QString appVersion()
{
    return appVersion(platform::BundleInfo::main());
}

QString appBuild(const platform::BundleInfo& info)
{
    return textOf(info, "CFBundleVersion", "1");
}
QString appBuild()
{
    return appBuild(platform::BundleInfo::main());
}

QUrl builtInAPIBaseURL()
{
    return QUrl(QStringLiteral(OVL_BUILTIN_API_URL));
}

QUrl apiBaseURL(const platform::BundleInfo& info)
{
    if (auto value = platform::environmentValue("OVL_API_URL")) {
        if (auto url = secureWebAddress(QString::fromStdString(*value)))
            return *url;
    }
    if (auto value = info.stringValue("OVLAPIURL")) {
        if (auto url = secureWebAddress(QString::fromStdString(*value)))
            return *url;
    }
    return builtInAPIBaseURL();
}

QUrl apiBaseURL()
{
    return apiBaseURL(platform::BundleInfo::main());
}

platform::Autostart::Status launchAtLoginStatus()
{
    return platform::Autostart::status(runningProgram());
}

void setLaunchAtLogin(bool on)
{
    using Status = platform::Autostart::Status;
    const auto program = runningProgram();
    const Status status = platform::Autostart::status(program);
    if (on) {
        // A switched-off entry, or one left by another installation, is written anew.
        if (status != Status::Enabled)
            platform::Autostart::enable(program);
    } else if (status != Status::NotRegistered) {
        // Switching off also removes an entry that is registered but not enabled.
        platform::Autostart::disable();
    }
}

void openLoginItemSettings()
{
    platform::SystemSettings::open(platform::SystemSettings::loginItemSettingsOpeners());
}

void openNotificationSettings(const QString& bundleID)
{
    Q_UNUSED(bundleID);
    platform::SystemSettings::open(platform::SystemSettings::notificationSettingsOpeners());
}

} // namespace ovl

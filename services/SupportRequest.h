#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include "platform/SystemInfo.h"

#include <filesystem>
#include <optional>

namespace ovl {

// A message to Ombrivel's support, as it is sent.
struct SupportRequest {
    // The topic, in the order the form offers them.
    enum class Kind { problem, question, idea };
    static QString rawValue(Kind kind);
    // Only an exact, case-sensitive raw value gives a topic.
    static std::optional<Kind> kindFromRawValue(QStringView text);

    // The running Ombrivel and the machine it runs on.
    struct Diagnostics {
        QString appVersion;
        QString build;
        QString osVersion;
        QString model;
        QString locale;
        // The system as it names itself ("Debian GNU/Linux 12 (bookworm)"); shown to
        // people only, the report sends the version. So are the two below.
        QString osName;
        // "Linux 6.1.0-18-amd64".
        QString kernel;
        // The desktop and its display server ("GNOME on Wayland", "KDE on X11",
        // "X11"); empty outside a graphical session.
        QString session;

        bool operator==(const Diagnostics&) const = default;

        // Read afresh from the system at each call: the os-release file and the DMI
        // folder given (the system's own unless a test says otherwise), the kernel and
        // this process's session environment.
        static Diagnostics current(const std::filesystem::path& osRelease = platform::systemOsReleaseFile(),
                                   const std::filesystem::path& dmiFolder = platform::kSystemDMIFolder);
        // One line for people: "Ombrivel 1.4 (27) · Debian GNU/Linux 12 (bookworm) ·
        // Linux 6.1.0-18-amd64 · GNOME on Wayland · <model> · en_US"; "Linux <version>"
        // when the system gives no name; empty parts left out.
        QString summary() const;
        QJsonObject toJson() const;
    };

    QString product;
    Kind kind = Kind::problem;
    QString email;
    std::optional<QString> name;
    std::optional<QString> subject;
    QString message;
    std::optional<Diagnostics> diagnostics;

    bool operator==(const SupportRequest&) const = default;

    // The body as posted: compact JSON, absent optional members left out.
    QByteArray encoded() const;
};

// The running system's version: major and minor, and the patch only when it is not 0
// ("15.0.0" → "15.0", "12" → "12.0", "14.5.1" → "14.5.1").
QString osVersionText(QStringView versionID);

// The machine's model name; "Unknown model" when the DMI folder does not say.
QString hardwareModel(const std::filesystem::path& dmiFolder = platform::kSystemDMIFolder);

// "<desktop> on <display server>", or whichever of the two is known.
QString sessionText(const platform::SessionDisplay& session);

} // namespace ovl

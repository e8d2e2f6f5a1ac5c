#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>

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
        // people only, the report sends the version.
        QString osName;

        bool operator==(const Diagnostics&) const = default;

        // Read afresh from the system at each call.
        static Diagnostics current();
        // One line for people: "Ombrivel 1.4 (27) · Debian GNU/Linux 12 (bookworm) · <model> ·
        // en_US"; "Linux <version>" when the system gives no name.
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

// The machine's model name; "Unknown model" when the system does not say.
QString hardwareModel();

} // namespace ovl

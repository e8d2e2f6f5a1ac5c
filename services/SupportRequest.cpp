/*
 * Collects facts about the app and the machine, and turns a support message into the JSON that is
 * posted. Diagnostics::current() reads the system and passes the raw values through
 * osVersionText(), hardwareModel() and sessionText(). The resulting strings then feed two outputs:
 * summary() for people, and toJson(), which encoded() nests in the message's own object.
 */
#include "services/SupportRequest.h"

#include "services/AppIdentity.h"

#include <QJsonDocument>
#include <QLocale>
#include <QStringList>

#include <array>

namespace ovl {
namespace {

// Both conversions read this table, so the names written and the names accepted cannot drift
// apart. A new Kind needs a row here and a larger array size; without a row, rawValue() returns an
// empty string for it.
constexpr std::array<std::pair<SupportRequest::Kind, const char*>, 3> kKindNames{{
    {SupportRequest::Kind::problem, "problem"},
    {SupportRequest::Kind::question, "question"},
    {SupportRequest::Kind::idea, "idea"},
}};

} // namespace

QString SupportRequest::rawValue(Kind kind)
{
    for (const auto& [value, name] : kKindNames)
        if (value == kind)
            return QString::fromLatin1(name);
    return {};
}

std::optional<SupportRequest::Kind> SupportRequest::kindFromRawValue(QStringView text)
{
    for (const auto& [value, name] : kKindNames)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

SupportRequest::Diagnostics SupportRequest::Diagnostics::current(const std::filesystem::path& osRelease,
                                                                 const std::filesystem::path& dmiFolder)
{
    const auto versionID = platform::operatingSystemVersionID(osRelease);
    // The values are matched to the members by position and all are QStrings, so a swapped pair
    // would compile unnoticed: keep the order of the declaration. A missing version identifier
    // becomes "0.0" by way of osVersionText().
    return {ovl::appVersion(),
            appBuild(),
            osVersionText(QString::fromStdString(versionID.value_or(""))),
            hardwareModel(dmiFolder),
            QLocale::system().name(),
            QString::fromStdString(platform::operatingSystemName(osRelease).value_or("")),
            QString::fromStdString(platform::kernelName()),
            sessionText(platform::desktopSession())};
}

QString SupportRequest::Diagnostics::summary() const
{
    QStringList parts{QStringLiteral("Ombrivel %1 (%2)").arg(appVersion, build),
                      osName.isEmpty() ? QStringLiteral("Linux ") + osVersion : osName,
                      kernel,
                      session,
                      model,
                      locale};
    // A null QString equals an empty one, so this drops every empty part and no doubled separator
    // appears.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

QJsonObject SupportRequest::Diagnostics::toJson() const
{
    return {{QStringLiteral("appVersion"), appVersion},
            {QStringLiteral("build"), build},
            {QStringLiteral("osVersion"), osVersion},
            {QStringLiteral("model"), model},
            {QStringLiteral("locale"), locale}};
}

QByteArray SupportRequest::encoded() const
{
    QJsonObject object{{QStringLiteral("product"), product},
                       {QStringLiteral("kind"), rawValue(kind)},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("message"), message}};
    // Presence decides, not content: a name set to an empty string is still written, as "".
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (subject)
        object.insert(QStringLiteral("subject"), *subject);
    if (diagnostics)
        object.insert(QStringLiteral("diagnostics"), diagnostics->toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString osVersionText(QStringView versionID)
{
    const auto parts = versionID.split(QLatin1Char('.'));
    // Stands in "0" for a part that is missing or empty: "12" gives "12.0", and an empty text
    // "0.0".
    auto part = [&](qsizetype i) {
        return i < parts.size() && !parts[i].isEmpty() ? parts[i].toString() : QStringLiteral("0");
    };
    QString text = part(0) + QLatin1Char('.') + part(1);
    bool isNumber = false;
    if (parts.size() > 2 && parts[2].toLongLong(&isNumber) > 0 && isNumber)
        text += QLatin1Char('.') + parts[2].toString();
    return text;
}

QString hardwareModel(const std::filesystem::path& dmiFolder)
{
    if (auto name = platform::hardwareModelName(dmiFolder))
        return QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size()));
    return QStringLiteral("Unknown model");
}

QString sessionText(const platform::SessionDisplay& session)
{
    const QString desktop = QString::fromStdString(session.desktop);
    const QString server = QString::fromStdString(session.displayServer);
    // When both are empty this returns the empty server text, which summary() then leaves out.
    if (desktop.isEmpty() || server.isEmpty())
        return desktop.isEmpty() ? server : desktop;
    return QStringLiteral("%1 on %2").arg(desktop, server);
}

} // namespace ovl

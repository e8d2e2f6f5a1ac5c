/*
 * Turns the JSON release answers of two sources into one AppRelease, and compares dotted version
 * numbers. Each decode reads its keys through JsonFields, which gathers failures in a single flag,
 * and gives nothing if that flag has dropped. The from functions then take the decoded answer and
 * resolve its link against the website's address. The version comparison stands apart and works on
 * plain text.
 */
#include "services/AppRelease.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace ovl {
namespace {

// Reads the keys of one JSON object the way a strict decoder does: a key that is
// missing or null is absent, a key of another type spoils the whole answer.
class JsonFields {
public:
    explicit JsonFields(const QByteArray& json)
    {
        QJsonParseError error{};
        auto document = QJsonDocument::fromJson(json, &error);
        m_ok = error.error == QJsonParseError::NoError && document.isObject();
        // For anything but an object this is an empty one, so later lookups simply find nothing.
        m_object = document.object();
    }

    std::optional<QString> optionalText(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            // The flag only ever goes from true to false, so one bad key cannot be made good by a
            // later one.
            m_ok = false;
            return std::nullopt;
        }
        return value.toString();
    }

    QString requiredText(const char* key)
    {
        auto value = optionalText(key);
        if (!value)
            m_ok = false;
        // The empty text lets the caller read on; ok() already reports the failure. A key that is
        // present but empty passes.
        return value.value_or(QString());
    }

    // Ask after the last key is read, as each read can still change the answer.
    bool ok() const { return m_ok; }

private:
    QJsonObject m_object;
    bool m_ok = false;
};

std::int64_t versionComponent(QStringView text)
{
    // Whole decimal numbers with an optional sign; anything else, including a
    // number too large for 64 bits, counts as 0.
    const bool hasSign = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'));
    const QStringView digits = text.mid(hasSign ? 1 : 0);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    // from_chars takes a minus but no plus, so "+7" is passed on as "7".
    const std::string number =
        (text.startsWith(QLatin1Char('-')) ? "-" : "") + digits.toLatin1().toStdString();
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size())
        return 0;
    return value;
}

std::vector<std::int64_t> versionComponents(QStringView version)
{
    std::vector<std::int64_t> numbers;
    // Empty parts vanish instead of counting as 0: "1..2" gives 1 and 2, just like "1.2".
    for (QStringView part : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        numbers.push_back(versionComponent(part));
    return numbers;
}

} // namespace

std::optional<AppRelease::Website> AppRelease::Website::decode(const QByteArray& json)
{
    JsonFields fields(json);
    Website answer;
    answer.version = fields.requiredText("version");
    answer.url = fields.optionalText("url");
    answer.notes = fields.optionalText("notes");
    answer.minimumOS = fields.optionalText("minimumOS");
    if (!fields.ok())
        return std::nullopt;
    return answer;
}

std::optional<AppRelease::Server> AppRelease::Server::decode(const QByteArray& json)
{
    JsonFields fields(json);
    Server answer;
    answer.product = fields.optionalText("product");
    answer.version = fields.requiredText("version");
    answer.downloadUrl = fields.optionalText("downloadUrl");
    answer.notes = fields.optionalText("notes");
    answer.minimumOS = fields.optionalText("minimumOS");
    if (!fields.ok())
        return std::nullopt;
    return answer;
}

AppRelease AppRelease::fromWebsite(const Website& answer, const QUrl& websiteURL)
{
    return {answer.version, resolveLink(answer.url, websiteURL), answer.notes, answer.minimumOS};
}

std::optional<AppRelease> AppRelease::fromServer(const Server& answer, const QUrl& websiteURL)
{
    // A missing product compares unequal too, so it is turned down like a foreign one.
    if (answer.product != QStringLiteral("ombrivel"))
        return std::nullopt;
    return AppRelease{answer.version, resolveLink(answer.downloadUrl, websiteURL), answer.notes,
                      answer.minimumOS};
}

QUrl AppRelease::resolveLink(const std::optional<QString>& link, const QUrl& websiteURL)
{
    if (!link || link->isEmpty())
        return websiteURL;
    QUrl relative(*link, QUrl::StrictMode);
    if (!relative.isValid())
        return websiteURL;
    // A relative link follows the base path's last slash: "get" becomes "/app/get" from "/app/",
    // but "/get" from "/app".
    return websiteURL.resolved(relative);
}

// Compares number by number, so "1.10" is newer than "1.9". The shorter version is filled up with
// zeros, which makes "1.2" and "1.2.0" equal and neither newer.
bool isNewerVersion(QStringView a, QStringView b)
{
    const auto first = versionComponents(a);
    const auto second = versionComponents(b);
    const std::size_t length = std::max(first.size(), second.size());
    for (std::size_t i = 0; i < length; ++i) {
        const std::int64_t x = i < first.size() ? first[i] : 0;
        const std::int64_t y = i < second.size() ? second[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace ovl

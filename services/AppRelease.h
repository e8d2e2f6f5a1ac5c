#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace ovl {

// One release of Ombrivel, as the update sources describe it.
struct AppRelease {
    QString version;
    // Where the user gets it, opened in the browser.
    QUrl url;
    // As the source gives them: texts from the network, shown as plain text only.
    std::optional<QString> notes;
    // The oldest system version it runs on, as a dotted version text.
    std::optional<QString> minimumOS;

    bool operator==(const AppRelease&) const = default;

    // The answer of the web site's "updates.json".
    struct Website {
        QString version;
        std::optional<QString> url;
        std::optional<QString> notes;
        std::optional<QString> minimumOS;

        // Nothing when the body is not such an object: a missing or null "version",
        // or a listed key holding another JSON type.
        static std::optional<Website> decode(const QByteArray& json);
    };

    // The answer of the web API's "/api/app/latest".
    struct Server {
        std::optional<QString> product;
        QString version;
        std::optional<QString> downloadUrl;
        std::optional<QString> notes;
        std::optional<QString> minimumOS;

        static std::optional<Server> decode(const QByteArray& json);
    };

    static AppRelease fromWebsite(const Website& answer, const QUrl& websiteURL);
    // Nothing when the answer is about another product than "ombrivel".
    static std::optional<AppRelease> fromServer(const Server& answer, const QUrl& websiteURL);

    // A release's link: absent or unparsable links lead to the web site; relative
    // links resolve against the web site (never against the API).
    static QUrl resolveLink(const std::optional<QString>& link, const QUrl& websiteURL);
};

// Whether version `a` is higher than version `b`. Versions are dotted numbers;
// empty parts are dropped, parts that are not whole numbers count as 0 and the
// shorter version is padded with zeros, so "1.0" equals "1" and "2.0-beta" is 2.0.
bool isNewerVersion(QStringView a, QStringView b);

} // namespace ovl

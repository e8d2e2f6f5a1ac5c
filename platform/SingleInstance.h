#pragma once

#include "platform/LaunchActivation.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace ovl::platform {

// One Ombrivel per user session. The first process owns the name
// com.quillfen.Ombrivel on the session bus and answers the standard
// org.freedesktop.Application interface, so desktops and other processes can
// activate it and hand it URLs and files; a later process hands what it was given
// to the first one and ends.
class SingleInstance : public QObject, public QDBusContext {
    Q_OBJECT

public:
    static constexpr const char* kServiceName = "com.quillfen.Ombrivel";
    static constexpr const char* kObjectPath = "/com/quillfen/Ombrivel";

    // `actions`: the names of the application's actions (those of its desktop entry);
    // asked for another, the instance answers with an error.
    explicit SingleInstance(QStringList actions = {}, QObject* parent = nullptr);

    // Claims the name. When another process holds it, forwards `arguments` (URLs,
    // or file paths resolved against this process's working folder) — or an
    // activation when there are none — with the launcher's activation `token`, and
    // returns false: the caller should exit. With an `action`, the running process is
    // asked for that action instead, with the arguments as URLs for its parameter.
    // Without a session bus this process simply stays on its own.
    bool claimOrForward(const QStringList& arguments, const ActivationToken& token = {},
                        const QString& action = {});

    // URLs as the primary process receives them: file paths become file:// URLs.
    static QStringList toUris(const QStringList& arguments);

    // Holds the answer to an Open or an action from the bus until what handling it
    // changed is on the disk: `settled` is given the answer, to call once it is. So a
    // program that handed over a link may read the result as soon as it has its answer.
    // Without one, the answer goes at once.
    using Answer = std::function<void()>;
    void answerWhenSettled(std::function<void(Answer)> settled);
    // Called by the bus interface after each handled Open or action.
    void answerOnceSettled();

signals:
    // Each request carries the token the asking program was launched with, if any:
    // what lets Ombrivel's window come forward for it.
    void activateRequested(const ovl::platform::ActivationToken& token);
    // One of the application's actions, by name ("lock-spaces"), with the texts its
    // parameters hold (a list of texts is taken apart).
    void actionRequested(const QString& name, const QStringList& parameters,
                         const ovl::platform::ActivationToken& token);
    void openRequested(const QStringList& uris, const ovl::platform::ActivationToken& token);

private:
    QStringList m_actions;
    std::function<void(Answer)> m_settled;
};

} // namespace ovl::platform

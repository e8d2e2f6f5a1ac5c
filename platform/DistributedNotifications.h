#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace ovl::platform {

// Messages between Ombrivel and its copies, as signals on the session bus: path
// /com/quillfen/Ombrivel, interface com.quillfen.Ombrivel, the member the last part of
// `name` ("com.quillfen.Ombrivel.lockNow" → lockNow), and the object as one string.
// Returns false when there is no session bus or the signal could not be sent.
bool postDistributedNotification(const QString& name, const QString& object);

// One message heard: its object, and the process that sent it as the bus knows it
// (none when the bus could not tell).
using DistributedNotificationHandler =
    std::function<void(const QString& object, std::optional<pid_t> sender)>;

// Hears the messages named `name` from any sender for as long as `context` lives,
// on the thread of `context`, in the order they were sent. Once it returns, a message
// sent afterwards is heard. False when there is no session bus.
bool observeDistributedNotification(const QString& name, QObject* context,
                                    DistributedNotificationHandler handler);

} // namespace ovl::platform

/*
 * Runs fingerprint checks through fprintd over D-Bus. A check claims the default device, listens
 * for its status signal and starts verification; the slot judges the statuses and, at a final one,
 * gives the device back before it reports. m_device is the state they share: it holds the claimed
 * device's path and is empty when no check runs. Method calls to the daemon block the caller, for
 * up to kTimeoutMs each.
 */
#include "platform/FingerprintReader.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <pwd.h>
#include <unistd.h>

namespace ovl::platform {
namespace {

const QString kService = QStringLiteral("net.reactivated.Fprint");
const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
// fprintd is started on demand by the bus; a first call may wait for it.
constexpr int kTimeoutMs = 3000;

QString userName()
{
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    // A user without an entry gives 0 and a null `user`, so both are tested. The name points into
    // `buffer` and has to be copied before returning.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &user) != 0 || !user)
        return {};
    return QString::fromLocal8Bit(user->pw_name);
}

} // namespace

FingerprintReader::FingerprintReader(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

FingerprintReader::~FingerprintReader()
{
    stop();
}

std::optional<QString> FingerprintReader::defaultDevice() const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/net/reactivated/Fprint/Manager"),
        QStringLiteral("net.reactivated.Fprint.Manager"), QStringLiteral("GetDefaultDevice"));
    QDBusReply<QDBusObjectPath> reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    if (!reply.isValid() || reply.value().path().isEmpty())
        return std::nullopt;
    return reply.value().path();
}

bool FingerprintReader::callDevice(const QString& device, const QString& member,
                                   const QVariantList& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, device, kDeviceInterface, member);
    call.setArguments(arguments);
    return m_bus.call(call, QDBus::Block, kTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// No value means no device was found; an empty list means a device without fingers for this user,
// or a failed listing.
std::optional<std::vector<std::string>> FingerprintReader::enrolledFingers() const
{
    const auto device = defaultDevice();
    if (!device)
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, *device, kDeviceInterface,
                                                       QStringLiteral("ListEnrolledFingers"));
    call << userName();
    QDBusReply<QStringList> reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    std::vector<std::string> fingers;
    // A user without enrolled fingers gets an error reply: an empty list.
    if (reply.isValid())
        for (const QString& finger : reply.value())
            fingers.push_back(finger.toStdString());
    return fingers;
}

bool FingerprintReader::startVerify()
{
    stop();
    const auto device = defaultDevice();
    if (!device || !callDevice(*device, QStringLiteral("Claim"), {userName()}))
        return false;
    // Set before VerifyStart so that stop() gives the claim back if starting fails. The signal is
    // connected first too, so an early status is not missed.
    m_device = *device;
    m_bus.connect(kService, m_device, kDeviceInterface, QStringLiteral("VerifyStatus"), this,
                  SLOT(verifyStatus(QString, bool)));
    if (!callDevice(m_device, QStringLiteral("VerifyStart"), {QStringLiteral("any")})) {
        stop();
        return false;
    }
    return true;
}

void FingerprintReader::stop()
{
    if (m_device.isEmpty())
        return;
    // Emptied before the calls, so a late status finds no running check and is dropped. The calls
    // then undo startVerify() in reverse, their failures ignored.
    const QString device = std::exchange(m_device, QString());
    m_bus.disconnect(kService, device, kDeviceInterface, QStringLiteral("VerifyStatus"), this,
                     SLOT(verifyStatus(QString, bool)));
    callDevice(device, QStringLiteral("VerifyStop"), {});
    callDevice(device, QStringLiteral("Release"), {});
}

void FingerprintReader::verifyStatus(const QString& result, bool done)
{
    if (m_device.isEmpty())
        return;
    // Until it is done the reader may only ask for the finger again (a short swipe,
    // a finger off centre): nothing to report yet.
    const bool matched = result == QLatin1String("verify-match");
    // A retry status with `done` false returns here; verify-no-match ends the check even then, and
    // an unlisted status with `done` true counts as no match.
    if (!matched && !done && result != QLatin1String("verify-no-match") &&
        result != QLatin1String("verify-disconnected") && result != QLatin1String("verify-unknown-error"))
        return;
    // Stopped first, so that a receiver of verified() can call startVerify() again at once.
    stop();
    emit verified(matched);
}

} // namespace ovl::platform

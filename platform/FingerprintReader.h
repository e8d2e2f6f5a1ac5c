#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ovl::platform {

// The machine's fingerprint reader, through the fprintd service on the system bus.
// Only the fingers of the user
// running Ombrivel are listed and verified. Without fprintd or a reader there is
// nothing to verify with. Main thread.
class FingerprintReader : public QObject {
    Q_OBJECT

public:
    // `bus` is where fprintd is asked: the system bus in the program.
    explicit FingerprintReader(QDBusConnection bus, QObject* parent = nullptr);
    ~FingerprintReader() override;

    // The names of the user's enrolled fingers on the default reader ("right-index-
    // finger"); empty when none is enrolled, none when there is no reader or fprintd
    // does not answer. Waits for fprintd, at most a few seconds.
    std::optional<std::vector<std::string>> enrolledFingers() const;

    // Claims the reader and starts one verification against any enrolled finger; its
    // outcome comes once as `verified`. False when the reader cannot be claimed.
    bool startVerify();
    // Ends a running verification, if any, and gives the reader back; no `verified`
    // follows.
    void stop();
    bool isVerifying() const { return !m_device.isEmpty(); }

signals:
    void verified(bool matched);

private slots:
    void verifyStatus(const QString& result, bool done);

private:
    std::optional<QString> defaultDevice() const;
    bool callDevice(const QString& device, const QString& member, const QVariantList& arguments) const;

    QDBusConnection m_bus;
    QString m_device; // the claimed reader while verifying
};

} // namespace ovl::platform

#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

namespace ovl {

class WindowManager;

// The file manager's "Open with Ombrivel" for app bundles: the method
// CloneApplication(as uris) → s on the session bus, at /com/quillfen/Ombrivel/Services
// of the running Ombrivel. It answers "" when an app was taken; when none was, a bus
// caller gets an InvalidArgs error whose message is for the user, and a direct caller
// that message as the answer.
class ServiceProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillfen.Ombrivel.Services")

public:
    static constexpr const char* kObjectPath = "/com/quillfen/Ombrivel/Services";

    explicit ServiceProvider(WindowManager& windows, QObject* parent = nullptr);

    // Exports the object on the session bus; false without a bus or when taken.
    bool registerOnSessionBus();

public slots:
    // The first file URL of an existing app bundle becomes a New Space; the rest are
    // ignored.
    Q_SCRIPTABLE QString CloneApplication(const QStringList& uris);

private:
    WindowManager& m_windows;
};

} // namespace ovl

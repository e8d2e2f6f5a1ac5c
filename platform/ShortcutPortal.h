#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <vector>

namespace ovl::platform {

// The desktop's global shortcuts through the XDG desktop portal
// (org.freedesktop.portal.GlobalShortcuts): where a desktop offers it, the compositor
// itself hears the keys, so they reach Ombrivel from any app, Wayland or X11. Ombrivel
// proposes each shortcut with its keys and a description; the desktop may let the user
// change them in its own settings. Main thread only.
class ShortcutPortal : public QObject {
    Q_OBJECT

public:
    struct Shortcut {
        QString id;               // stable across runs, so the desktop keeps what the user chose
        QString description;      // shown in the desktop's settings
        QString preferredTrigger; // "CTRL+ALT+1", as the portal writes keys

        bool operator==(const Shortcut&) const = default;
    };

    enum class State { Probing, Unavailable, Opening, Ready };

    // Asks `bus` at once whether the portal is there; the answer comes as stateChanged.
    explicit ShortcutPortal(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ShortcutPortal() override;

    State state() const { return m_state; }
    bool isReady() const { return m_state == State::Ready; }

    // Hands the desktop the whole list, replacing what was bound before. Waits for the
    // session when it is still being opened; a list equal to the last one bound is not
    // sent again (desktops may ask the user about every change).
    void bind(const std::vector<Shortcut>& shortcuts);

    // The keys of the portal's trigger text for an X keysym and X modifier mask.
    static QString trigger(std::uint32_t keysym, std::uint16_t x11Modifiers);

signals:
    void stateChanged(ovl::platform::ShortcutPortal::State state);
    // The desktop's answer to a bind: 0 when it took the shortcuts, the portal's
    // response code otherwise (1: the user cancelled, 2: it failed); with the keys it
    // gave each shortcut, by id, as the desktop describes them.
    void bound(std::uint32_t response, const std::map<QString, QString>& triggers);
    void activated(const QString& id);

private slots:
    void onVersion(const QDBusMessage& reply);
    void onSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusMessage& signal);

private:
    void setState(State state);
    void openSession();
    void sendBind();
    // A handle token for a request, and the path its Response will come on.
    QString nextToken();
    QString requestPath(const QString& token) const;

    QDBusConnection m_bus;
    State m_state = State::Probing;
    QString m_session;
    int m_tokens = 0;
    std::vector<Shortcut> m_wanted;
    std::vector<Shortcut> m_sent;
    bool m_hasWanted = false;
    bool m_hasSent = false;
    bool m_binding = false;
};

} // namespace ovl::platform

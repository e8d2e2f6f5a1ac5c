#include "X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <string>

namespace ovl::platform {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* qtConnection()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A new connection to the X server DISPLAY names; null when there is none to reach.
xcb_connection_t* connectToDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

// Ombrivel's own connection, for when Qt draws on another window system. Its events
// go where Qt's would: through the native event filters, on the main thread.
class OwnConnection {
public:
    OwnConnection() : m_connection(connectToDisplay())
    {
        xcb_connection_t* connection = m_connection;
        if (!connection || !QCoreApplication::instance())
            return;
        // Owned by the application, so that it goes with the event loop it belongs to.
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read,
                                         QCoreApplication::instance());
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { dispatch(false); });
        // A reply awaited on this connection may have read events along with it: those
        // wait in the connection's queue with nothing left on the socket to wake the
        // notifier, so the queue is emptied before the event loop sleeps too.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_notifier,
                             [this] { dispatch(true); });
    }
    ~OwnConnection()
    {
        delete m_notifier;
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    xcb_connection_t* get() const { return m_connection; }

private:
    void dispatch(bool queuedOnly)
    {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        while (xcb_generic_event_t* raw =
                   queuedOnly ? xcb_poll_for_queued_event(m_connection) : xcb_poll_for_event(m_connection)) {
            Reply<xcb_generic_event_t> event(raw, &std::free);
            qintptr result = 0;
            if (dispatcher)
                dispatcher->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), event.get(), &result);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    QPointer<QSocketNotifier> m_notifier;
};

// A connection of its own for reading the server's clock: the answer is an event,
// which must not be taken from under Qt's event reader nor mixed with the hot keys'.
class ClockConnection {
public:
    ClockConnection() : m_connection(connectToDisplay())
    {
        xcb_connection_t* connection = m_connection;
        if (!connection)
            return;
        m_window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, rootWindow(connection), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_atom = internAtom(connection, "_OVL_SERVER_TIME");
    }
    ~ClockConnection()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    std::uint32_t now()
    {
        if (!m_connection || xcb_connection_has_error(m_connection))
            return XCB_CURRENT_TIME;
        // Touching a property of our own window makes the server report, with the
        // change, the time at which it made it.
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_atom, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_connection);
        while (xcb_generic_event_t* raw = xcb_wait_for_event(m_connection)) {
            Reply<xcb_generic_event_t> event(raw, &std::free);
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (change->window == m_window)
                return change->time;
        }
        return XCB_CURRENT_TIME;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

} // namespace

xcb_connection_t* x11Connection()
{
    if (xcb_connection_t* qt = qtConnection())
        return qt;
    static OwnConnection own;
    return own.get();
}

std::uint32_t x11ServerTime()
{
    static ClockConnection clock;
    return clock.now();
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem <= 0)
        return XCB_WINDOW_NONE;
    return screens.data->root;
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name)
{
    auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return XCB_ATOM_NONE;
    return reply->atom;
}

std::vector<std::uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type)
{
    auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

} // namespace ovl::platform

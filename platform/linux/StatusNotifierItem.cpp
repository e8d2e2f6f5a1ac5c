/*
 * Puts a tray icon on the session bus as a D-Bus object and turns a host's calls into clicks. The
 * constructor registers the D-Bus types, exports the adaptor, claims a service name and then tells
 * the watcher that name. Hosts read properties through the adaptor, which asks the item afresh on
 * each read. setIcon and setToolTip therefore store the new value before they send the signal that
 * makes hosts read again. Clicks come back through the adaptor's slots into click(), which notes
 * the point for geometry() before it runs the callback.
 */
#include "StatusNotifierItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

#include <unistd.h>

namespace {

// One picture as the item's properties carry it: a(iiay), ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

// The tooltip: (icon name, pictures, title, text).
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

// QtDBus derives the type's signature from what is streamed here, so the fields must keep this
// order and these types to stay (iiay).
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

// qDBusRegisterMetaType needs both directions, so reading is defined too, in the same field order
// as writing.
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// Comes out as (sa(iiay)ss); the picture list goes through the SniPixmap operator above.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)

namespace ovl::platform {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The initialiser of the local static runs once, however many items are made. It has to run before
// a property of these types is marshalled.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)registered;
}

// Each picture made square, as some hosts take only square ones (a wider picture, the
// mark with a count after it, is centred in a square of its width).
QImage squared(const QImage& picture)
{
    const int side = std::max(picture.width(), picture.height());
    if (picture.width() == picture.height())
        return picture;
    // A new QImage has uninitialised pixels, so the fill is what makes the margins transparent. A
    // 44x22 picture gets side 44 and is drawn at (0, 11).
    QImage square(side, side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((side - picture.width()) / 2, (side - picture.height()) / 2, picture);
    return square;
}

// Gives one picture for each size the icon lists; an icon that lists no sizes, such as a null one,
// gives an empty list.
SniPixmaps pixmapsOf(const QIcon& icon)
{
    SniPixmaps pixmaps;
    for (const QSize& size : icon.availableSizes()) {
        // ARGB32 holds a pixel as one 32-bit number in the machine's byte order, which the quint32
        // reads below rely on.
        const QImage image = squared(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
        SniPixmap pixmap{image.width(), image.height(), QByteArray()};
        // Four bytes a pixel: 22x22 takes 1936. The loop below writes exactly this many, so the
        // size must be set first.
        pixmap.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // 0x80FF0000 goes out as the bytes 80 FF 00 00, whatever the machine's own byte order.
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// Builds the signal by hand from the item's path and interface, so the item needs no pointer to
// its adaptor.
void emitSignal(QDBusConnection& bus, const QString& name)
{
    bus.send(QDBusMessage::createSignal(kItemPath, kItemInterface, name));
}

} // namespace

// The item's D-Bus face, as hosts read it.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // The item is also the QObject parent: it deletes the adaptor, so m_item stays valid for the
    // adaptor's life.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("ombrivel"); }
    QString title() const { return QStringLiteral("Ombrivel"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    SniPixmaps iconPixmap() const { return pixmapsOf(m_item->icon()); }
    SniPixmaps noPixmaps() const { return {}; }
    // The text travels in the title field; icon name, pictures and body stay empty.
    SniToolTip toolTip() const { return {QString(), {}, m_item->toolTip(), QString()}; }
    // The item has no menu of its own: every click opens the panel.
    bool itemIsMenu() const { return false; }
    // A D-Bus object path may not be empty, so hosts get a path at which nothing is exported here.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    void Activate(int x, int y) { m_item->click(x, y); }
    // Does nothing, but being there it answers a host's call without an unknown-method error.
    void SecondaryActivate(int, int) {}
    void ContextMenu(int x, int y) { m_item->click(x, y); }
    void Scroll(int, const QString&) {}

signals:
    // Declared so that the exported interface lists them; NewIcon and NewToolTip are sent through
    // emitSignal.
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* m_item;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, std::function<void()> activated)
    : m_bus(std::move(bus)), m_activated(std::move(activated))
{
    registerTypes();
    static int count = 0;
    // The process id and a running count keep names apart: the second item of process 4321 claims
    // org.kde.StatusNotifierItem-4321-2.
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++count);
    // Must come before registerObject, which exports the adaptors found among the item's children.
    new StatusNotifierItemAdaptor(this);
    m_bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
    // The name is claimed before the watcher is told of it, so that it already has an owner when
    // looked up.
    m_bus.registerService(m_service);
    // A panel started (or restarted) later learns of the item too.
    auto* watcher =
        new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { registerWithWatcher(); });
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterService(m_service);
}

bool StatusNotifierItem::hostIsPresent(const QDBusConnection& bus)
{
    // The connection is tested first because interface() gives null on a disconnected bus.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread for up to two seconds. A time-out or an error is not a
    // ReplyMessage and so counts as no host.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// The answer is not waited for or looked at. Without a watcher the call comes to nothing, and the
// service watcher calls this again when one appears.
void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    m_bus.asyncCall(call);
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    emitSignal(m_bus, QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    emitSignal(m_bus, QStringLiteral("NewToolTip"));
}

QRect StatusNotifierItem::geometry() const
{
    return m_clickedAt ? QRect(*m_clickedAt, QSize(1, 1)) : QRect();
}

void StatusNotifierItem::click(int x, int y)
{
    // Hosts that cannot tell where their item is send 0, 0.
    m_clickedAt = (x != 0 || y != 0) ? std::optional<QPoint>(QPoint(x, y)) : std::nullopt;
    // The callback may be empty, and calling an empty std::function throws. The point is already
    // stored, so the callback can ask geometry() for it.
    if (m_activated)
        m_activated();
}

} // namespace ovl::platform

#include "StatusNotifierItem.moc"

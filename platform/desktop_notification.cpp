/*
 * Shows desktop notifications through the freedesktop Notifications service on the session bus,
 * and every step is asynchronous. show() first asks for the service's capabilities to learn
 * whether it reads the body as markup. send() then calls Notify with the id of this object's
 * previous notification, so the new one replaces it, and stores the id the service returns. The
 * ActionInvoked and NotificationClosed signals are matched against that stored id. The window icon
 * travels as raw pixels in the image-data hint, marshalled by the IconPixels operators.
 */
#include "desktop_notification.h"

#include "common/guard.h"
#include "common/shown_text.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// The action's key; "default" is also what a service sends when the notification itself is clicked.
const QString showKey = QStringLiteral("default");

// The program's icon as the pixels of the "image-data" hint, so the service shows it even where the
// program is not installed and its icon has no name the desktop knows.
struct IconPixels {
    // send() converts it to RGBA8888, the layout that the 8 bits, 4 channels and alpha flag
    // written below describe.
    QImage image;  // RGBA8888
};

}  // namespace

Q_DECLARE_METATYPE(IconPixels)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const IconPixels& icon)
{
    const QImage& image = icon.image;
    argument.beginStructure();
    // The hint's structure, in this order: width, height, bytes per row, has alpha, bits per
    // sample, channels, then the pixel bytes including any padding at row ends.
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes()));
    argument.endStructure();
    return argument;
}

// Only sending is needed; the type system wants both directions.
const QDBusArgument& operator>>(const QDBusArgument& argument, IconPixels& icon)
{
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    argument.beginStructure();
    argument >> width >> height >> stride >> alpha >> bits >> channels >> data;
    argument.endStructure();
    icon.image = QImage();
    // Anything but 8-bit, 4-channel pixels with enough bytes for every row leaves a null image.
    // copy() gives the image its own pixels, since the QImage over `data` only borrows that
    // buffer.
    if (bits == 8 && channels == 4 && width > 0 && height > 0 && stride >= width * 4 && data.size() >= stride * height)
        icon.image =
            QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, QImage::Format_RGBA8888)
                .copy();
    return argument;
}

constexpr int iconSize = 64;

}  // namespace

namespace werant::platform {

DesktopNotification::DesktopNotification(QObject* parent) : QObject(parent)
{
    // Registers IconPixels with the D-Bus type system, so a QVariant holding one can be marshalled
    // inside the hints map.
    qDBusRegisterMetaType<IconPixels>();
}

QString DesktopNotification::body(const QStringList& lines, bool serviceReadsMarkup)
{
    QStringList shown;
    // simplified() folds any newline inside a value, so each entry stays one line of the body. For
    // example, 11 lines give 8 shown lines plus a ninth that counts the 3 left.
    for (const QString& line : lines.mid(0, shownLines))
        shown.append(shownText(line).simplified());
    if (lines.size() > shownLines)
        shown.append(QStringLiteral("i jeszcze %1").arg(lines.size() - shownLines));
    QString text = shown.join(u'\n');
    return serviceReadsMarkup ? text.toHtmlEscaped() : text;
}

void DesktopNotification::show(const QString& summary, const QStringList& lines, const QString& actionLabel,
                               std::function<void(bool)> delivered)
{
    // Every outcome goes through tell, which skips an empty callback, so send() can call what it
    // receives without checking it.
    const auto tell = [delivered](bool taken) {
        if (delivered)
            delivered(taken);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        tell(false);
        return;
    }
    // The bus is reached only once there is something to tell, not while the program starts.
    if (!listening_) {
        listening_ = true;
        bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(ActionInvoked(uint, QString)));
        bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(NotificationClosed(uint, uint)));
    }
    // A service that reads markup would take "<" and "&" in a database value as markup: it is asked first.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            guarded([this, summary, lines, actionLabel, tell](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *finished;
                if (capabilities.isError()) {
                    qDebug().noquote() << "werant: brak usługi powiadomień:" << capabilities.error().message();
                    tell(false);
                    return;
                }
                const bool markup = capabilities.value().contains(QStringLiteral("body-markup"));
                send(summary, body(lines, markup), actionLabel, tell);
            }));
}

void DesktopNotification::send(const QString& summary, const QString& text, const QString& actionLabel,
                               const std::function<void(bool)>& delivered)
{
    QVariantMap hints;
    const QString desktopEntry = QGuiApplication::desktopFileName();
    if (!desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(iconSize).toImage().convertToFormat(QImage::Format_RGBA8888);
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(IconPixels{image}));
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify's arguments in order: application name, the id to replace (0 for a new one), icon
    // name, summary, body, actions as key and caption pairs, hints, and -1 to let the service
    // choose how long the notification stays.
    notify << QGuiApplication::applicationDisplayName() << shownId_ << desktopEntry << shownText(summary) << text
           << QStringList{showKey, actionLabel} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            guarded([this, delivered](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qDebug().noquote() << "werant: usługa powiadomień odmówiła:" << reply.error().message();
                    delivered(false);
                    return;
                }
                // Kept so that the next show() replaces this notification and the signals below
                // can be matched to it.
                shownId_ = reply.value();
                delivered(true);
            }));
}

void DesktopNotification::ActionInvoked(uint id, const QString& actionKey)
{
    // The signal goes to every program on the bus: only this object's notification counts.
    if (id != 0 && id == shownId_ && actionKey == showKey)
        guard([this] { emit actionInvoked(); });
}

void DesktopNotification::NotificationClosed(uint id, uint)
{
    // Once the notification is closed, the next show() asks for a new one instead of replacing one
    // that is gone.
    if (id == shownId_)
        shownId_ = 0;
}

}  // namespace werant::platform

#include "desktop_appearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

namespace werant::platform {

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");

// A portal that is there answers at once; start-up waits no longer than this for one that hangs.
constexpr int patienceMs = 300;

// The setting `key` of the portal's appearance namespace; nothing when there is no portal or no such key.
std::optional<uint> readPortal(QDBusConnection& bus, const QString& key)
{
    QDBusMessage read =
        QDBusMessage::createMethodCall(portal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << key;
    const QDBusMessage reply = bus.call(read, QDBus::Block, patienceMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Read wraps the value in a variant of its own, and some portals wrap it once more.
    QVariant value = reply.arguments().first();
    for (int depth = 0; depth < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<uint>(number) : std::nullopt;
}

}  // namespace

DesktopAppearance DesktopAppearance::decide(const std::optional<uint>& colourScheme,
                                            const std::optional<uint>& contrast, const QPalette& platformPalette,
                                            const QString& gtkTheme)
{
    DesktopAppearance appearance;
    const bool themeSaysHighContrast = gtkTheme.contains(QLatin1String("HighContrast"), Qt::CaseInsensitive);
    appearance.highContrast = contrast ? *contrast == 1 : themeSaysHighContrast;
    if (colourScheme && *colourScheme != 0) {
        appearance.dark = *colourScheme == 1;
    } else {
        // A platform theme that follows a dark desktop gives light text on a dark window.
        appearance.dark = platformPalette.color(QPalette::Window).lightness() <
                              platformPalette.color(QPalette::WindowText).lightness() ||
                          gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive) ||
                          gtkTheme.contains(QLatin1String("-dark"), Qt::CaseInsensitive);
    }
    return appearance;
}

DesktopAppearance DesktopAppearance::read(const QPalette& platformPalette)
{
    std::optional<uint> colourScheme, contrast;
    // Without a session bus nothing is asked: libdbus would otherwise try to start one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"))) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Only a portal already running is asked: starting one would hold up the program's start.
        if (bus.isConnected() && bus.interface() != nullptr && bus.interface()->isServiceRegistered(portal).value()) {
            colourScheme = readPortal(bus, QStringLiteral("color-scheme"));
            contrast = readPortal(bus, QStringLiteral("contrast"));
        }
    }
    return decide(colourScheme, contrast, platformPalette, qEnvironmentVariable("GTK_THEME"));
}

}  // namespace werant::platform

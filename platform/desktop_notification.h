// A notification on the desktop, through the freedesktop Notifications service of the session bus.
// Where there is no session bus or no service, nothing is shown and nothing fails.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace werant::platform {

class DesktopNotification : public QObject {
    Q_OBJECT
public:
    // The most lines a notification's body shows; the rest are counted on one more line.
    static constexpr int shownLines = 8;

    explicit DesktopNotification(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DesktopNotification)

    // Shows `summary` over `lines` (plain text, never read as markup) with the program's icon and one
    // action captioned `actionLabel`; it takes the place of the one this object showed before. Returns
    // at once; `delivered` is called later with whether the service took the notification.
    void show(const QString& summary, const QStringList& lines, const QString& actionLabel,
              std::function<void(bool delivered)> delivered = {});

    // The body as the service receives it: at most shownLines lines, escaped when it reads markup.
    static QString body(const QStringList& lines, bool serviceReadsMarkup);

signals:
    // The user chose the action of a notification this object showed.
    void actionInvoked();

private slots:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    void send(const QString& summary, const QString& text, const QString& actionLabel,
              const std::function<void(bool)>& delivered);

    bool listening_ = false;
    uint shownId_ = 0;
};

}  // namespace werant::platform

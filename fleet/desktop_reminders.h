// Policies and vignettes that have expired or expire within two weeks, told on the desktop as a
// notification at start and then once a day while the program runs, whatever sheet is shown. Its
// action "Pokaż" brings the program forward on the "Polisy i winiety" sheet.
#pragma once

#include "announced_reminders.h"
#include "platform/desktop_notification.h"
#include "policy_expiry.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

namespace werant::fleet {

class DesktopReminders : public QObject {
    Q_OBJECT
public:
    // How often the date is looked at: a new day brings the reminders again.
    static constexpr int checkEveryMinutes = 60;

    // Reads the policies as of a day, wherever the fleet is kept.
    using PolicyReader = std::function<PolicyList(const QDate& today)>;

    // `showPolicies` brings the policy sheet forward.
    DesktopReminders(PolicyReader readPolicies, AnnouncedReminders announced, std::function<void()> showPolicies,
                     QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DesktopReminders)

    // Announces today's reminders now and keeps looking at the date from then on.
    void start();

    // Announces the policies due a reminder on `today` that were not announced on that day yet. They
    // count as announced only once the notification service took them.
    void announce(const QDate& today);

    platform::DesktopNotification& notification() { return notification_; }

private:
    PolicyReader readPolicies_;
    AnnouncedReminders announced_;
    platform::DesktopNotification notification_;
    QTimer daily_;
};

}  // namespace werant::fleet

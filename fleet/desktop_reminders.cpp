/*
 * Announces due policies as a desktop notification. The constructor arms an hourly timer and
 * routes the notification's action to the callback that shows the policy sheet. start runs one
 * announcement at once. Each announcement then reads the policies, drops those already announced
 * that day, and records the rest only after the service reports delivery.
 */
#include "desktop_reminders.h"

#include "common/guard.h"

#include <chrono>

namespace werant::fleet {

DesktopReminders::DesktopReminders(PolicyReader readPolicies, AnnouncedReminders announced,
                                   std::function<void()> showPolicies, QObject* parent)
    : QObject(parent), readPolicies_(std::move(readPolicies)), announced_(std::move(announced))
{
    daily_.setInterval(std::chrono::minutes(checkEveryMinutes));
    connect(&daily_, &QTimer::timeout, this, guarded([this] { announce(QDate::currentDate()); }));
    connect(&notification_, &platform::DesktopNotification::actionInvoked, this,
            guarded([show = std::move(showPolicies)] { show(); }));
}

void DesktopReminders::start()
{
    daily_.start();
    announce(QDate::currentDate());
}

void DesktopReminders::announce(const QDate& today)
{
    const std::vector<Policy> fresh = announced_.unannounced(readPolicies_(today), today);
    if (fresh.empty())
        return;
    QStringList lines;
    for (const Policy& policy : fresh)
        lines.append(policy.reminder());
    const QString summary = fresh.size() == 1 ? QStringLiteral("Przypomnienie o polisie lub winiecie")
                                              : QStringLiteral("Przypomnienia o polisach i winietach");
    // Only a delivered notification marks these policies as announced for today. When delivery
    // fails they stay unannounced and are offered again at the next hourly check.
    notification_.show(summary, lines, QStringLiteral("Pokaż"), [announced = announced_, fresh, today](bool delivered) {
        if (delivered)
            announced.remember(fresh, today);
    });
}

}  // namespace werant::fleet

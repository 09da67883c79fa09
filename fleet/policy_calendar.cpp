/*
 * Turns each policy with a readable end date into an all-day calendar event. The event's UID is
 * built from the policy's kind, number, insurer and registration. Its description holds the
 * insurer and the value, formatted as money when it reads as an amount.
 */
#include "policy_calendar.h"

#include "output/polish_numbers.h"
#include "policy_expiry.h"

#include <QHash>

namespace werant::fleet {

QList<output::CalendarEvent> policyEvents(const PolicyList& list)
{
    QList<output::CalendarEvent> events;
    QHash<QStringList, int> seen;
    for (const Policy& policy : list.policies) {
        if (!policy.date.isValid())
            continue;
        QStringList identity{QStringLiteral("polisa"), policy.kind, policy.number, policy.insurer, policy.registration};
        // The count before incrementing tells how many identical identities came earlier. The
        // first keeps the plain list, the second gets "2" appended and the third gets "3", so
        // their UIDs differ but stay the same between exports while the order holds.
        const int earlier = seen[identity]++;
        if (earlier > 0)
            identity << QString::number(earlier + 1);
        QStringList facts;
        if (!policy.insurer.isEmpty())
            facts << QStringLiteral("Ubezpieczyciel: %1").arg(policy.insurer);
        if (!policy.value.isEmpty()) {
            const std::optional<double> amount = output::readAmount(policy.value);
            facts << QStringLiteral("Wartość: %1").arg(amount ? output::moneyText(*amount) : policy.value);
        }
        events << output::CalendarEvent{.uid = output::stableUid(identity),
                                        .day = policy.date,
                                        .summary = QStringLiteral("%1 wygasa").arg(policy.name()),
                                        .description = facts.join(u'\n'),
                                        .remindDaysBefore = remindWithinDays};
    }
    return events;
}

}  // namespace werant::fleet

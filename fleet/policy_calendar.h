// The policies and vignettes as calendar events: one all-day event on the last day of each, with a
// reminder two weeks before, for "Dodaj do kalendarza".
#pragma once

#include "output/icalendar.h"

#include <QList>

namespace werant::fleet {

struct PolicyList;

// One event per policy with a readable end date. A policy keeps its UID from one export to the next
// as long as its kind, number, insurer and vehicle stay, so a calendar updates its event when the end
// date is corrected; policies alike in all of these are told apart by their order.
QList<output::CalendarEvent> policyEvents(const PolicyList& list);

}  // namespace werant::fleet

// Dates for a calendar program as an iCalendar file (RFC 5545): one all-day event per date with a
// reminder some days before. Each event carries a UID that depends only on what it is about, so a
// calendar that imports the file again updates its events instead of doubling them.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace werant::output {

struct CalendarEvent {
    QString uid;
    QDate day;
    QString summary;
    QString description;
    int remindDaysBefore = 14;
};

// A UID made from what identifies the event ("OC", "OC/2026/114", "WE 4521K"): the same parts give the
// same UID in every export, different parts a different one.
QString stableUid(const QStringList& identity);

// The calendar file; `stamp` is when it was made (DTSTAMP of every event).
QByteArray toICalendar(const QList<CalendarEvent>& events, const QDateTime& stamp);

// Writes toICalendar(events, stamp) to `path` whole or not at all; throws Error when it cannot.
void writeICalendar(const QList<CalendarEvent>& events, const QDateTime& stamp, const QString& path);

}  // namespace werant::output

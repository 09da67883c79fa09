// The firm's insurance policies and vignettes from the vehicles database or the firm's register, read
// only, with how soon each one expires: the list behind the "Polisy i winiety" sheet and the reminders
// shown after start.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace werant::data {
class Connection;
class ServerConnection;
class Tfdb;
}  // namespace werant::data

namespace werant::fleet {

struct Policy {
    enum class Status { Expired, DueSoon, Valid, Unreadable };

    QString kind;        // "OC", "AC", "NW" or "Winieta"
    QString validUntil;  // as the table holds it
    QDate date;          // invalid when the stored text is no date
    QString insurer;
    QString number;
    QString value;
    QString registration;  // empty when the table names no vehicle
    Status status = Status::Unreadable;
    qint64 daysLeft = 0;  // negative once expired

    // The status in words, as shown and as a screen reader reads it: "wygasła 3 dni temu", "wygasa za 12 dni".
    QString statusText() const;
    // The end as the sheet shows it: dd.MM.yyyy, or as stored when that is no date.
    QString shownValidUntil() const;
    // What it is: "Polisa OC nr OC/2026/114 (WE 4521K)", "Winieta nr W/12".
    QString name() const;
    // The reminder for the banner: "Polisa OC nr OC/2026/114 wygasa 20.12.2026".
    QString reminder() const;
    // Whether it has expired or expires within remindWithinDays days.
    bool remindable() const;
    // Tells this policy from the others across runs: a digest of its kind, number, vehicle and end.
    QByteArray identity() const;
};

struct PolicyList {
    std::vector<Policy> policies;  // soonest expiry first; unreadable dates last
    QStringList skipped;           // one sentence per kind left out, naming the table and why
};

// Days before the end of a policy from which it is marked as due.
constexpr int dueWithinDays = 30;
// Days before the end of a policy from which it is named in the banner.
constexpr int remindWithinDays = 14;

// A date as the tables hold it: yyyy-MM-dd (with or without a time), dd.MM.yyyy, dd-MM-yyyy,
// dd/MM/yyyy, yyyy/MM/dd or yyyy.MM.dd. Invalid when it is none of these. More lenient than
// storedDate on purpose: the policy tables are only read here, for the reminders, and nothing is
// written back, so every common way of writing a date counts.
QDate readStoredDate(const QVariant& stored);

// Reads the four tables of the vehicles database through `vehicles` with plain selects; writes nothing.
PolicyList readPolicies(data::Connection& vehicles, const QDate& today);
// Reads them from the firm's register on `server`, as the vehicle list reads its table there.
PolicyList readPolicies(data::ServerConnection& server, const QDate& today);
// Reads them wherever `fdb` keeps the fleet: the register on the server when it has one, else the file.
PolicyList readPolicies(data::Tfdb& fdb, const QDate& today);

// The reminders for every policy that has expired or expires within remindWithinDays days.
QStringList reminders(const PolicyList& list);

}  // namespace werant::fleet

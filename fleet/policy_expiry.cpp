/*
 * Reads the four policy tables, OC, AC, NW and vignettes, either with plain selects on the
 * vehicles file or through the register's server table. Both sources are reduced by a TableReader
 * to column names plus rows of values, so one body of code serves both. That code maps each
 * table's own column names onto a Policy, finds a registration through `auta` when only a vehicle
 * identifier is stored, and works out days left and status against the given day. A table that
 * cannot be read, or lacks a needed column, adds a sentence to `skipped` instead of failing the
 * read. The result is sorted by end date, with unreadable dates last.
 */
#include "policy_expiry.h"

#include "common/error.h"
#include "data/connection.h"
#include "data/fdb.h"
#include "data/row_reader.h"
#include "data/row_store.h"
#include "data/server_connection.h"
#include "data/server_table.h"
#include "data/statement.h"
#include "vehicle_fields.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <functional>

namespace werant::fleet {

namespace {

// Each policy table names its end date, insurer, number and value columns differently, so each one
// is described by its shown kind, its table name and these four column names.
struct Table {
    const char* kind;
    const char* name;
    const char* validUntil;
    const char* insurer;
    const char* number;
    const char* value;
};

// The order here is the reading order. The stable sort keeps it among policies with the same end
// date, and among those with unreadable dates.
const Table tables[] = {
    {"OC", "oc", "WAZNADO", "UBEZPIECZYCIEL", "NRPOLISY", "WART"},
    {"AC", "ac", "WAZNA", "UBEZP", "NR", "WART"},
    {"NW", "nw", "WAZNA", "UBEZP", "NRPOLISY", "WARTOSC"},
    {"Winieta", "wineta", "WAZNA", "UBEZP", "NRPOLISY", "WARTOSC"},
};

// Columns that name the vehicle a policy covers: its registration number itself, or an identifier of
// a row of `auta`.
const char* const registrationColumn = "NRREJ";
// Tried in this order, and the first one the table has is used: a table holding both IDAUTA and ID
// takes IDAUTA.
const char* const vehicleIdColumns[] = {"IDAUTA", "ID_AUTA", "AUTO_ID", "ID"};

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

int columnOf(const QStringList& columns, const char* name)
{
    return data::columnIndex(columns, QLatin1String(name));
}

QString days(qint64 count)
{
    // Only a count of exactly one takes the singular "dzień"; 2, 5 and 21 all read "dni".
    return count == 1 ? QStringLiteral("1 dzień") : QStringLiteral("%1 dni").arg(count);
}

// A table's columns and rows as read, from the vehicles file or from the register on the server.
struct TableRows {
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Reads one table by its name; throws when it cannot.
using TableReader = std::function<TableRows(const char* table)>;

// Column names are taken from the statement before any row is stepped. Each row then gets one
// value per named column, in that same order.
TableRows fileRows(data::Connection& vehicles, const char* table)
{
    data::Statement statement(vehicles, "select * from " + QByteArray(table));
    TableRows read;
    for (int i = 0; i < statement.columnCount(); ++i)
        read.columns.append(statement.columnName(i));
    while (statement.step()) {
        QVariantList values;
        for (int i = 0; i < read.columns.size(); ++i)
            values.append(statement.value(i));
        read.rows.push_back(std::move(values));
    }
    return read;
}

// Through the register's own table home, as the vehicle list reads it.
TableRows serverRows(data::ServerConnection& server, const char* table)
{
    const QString name = QString::fromLatin1(table);
    TableRows read;
    QStringList declaredTypes;
    data::RowStore store;
    // The server table reader fills the column names and a row store, with text bounded by the row
    // reader's limit. The rows are then copied out cell by cell into the same shape that fileRows
    // gives.
    data::ServerTable(server, name).readTable(read.columns, declaredTypes, store, data::RowReader::textLimit(), name);
    for (size_t row = 0; row < store.size(); ++row) {
        QVariantList values;
        for (int column = 0; column < read.columns.size(); ++column)
            values.append(store.value(row, column));
        read.rows.push_back(std::move(values));
    }
    return read;
}

// Registration numbers of the vehicles by their identifier; empty when `auta` cannot say.
QHash<QString, QString> registrations(const TableReader& readTable)
{
    QHash<QString, QString> byId;
    // If `auta` cannot be read, or lacks `id` or NRREJ, the map stays empty and policies that name
    // a vehicle by identifier get no registration. With duplicate identifiers, the later row's
    // registration replaces the earlier one.
    try {
        const TableRows vehicles = readTable("auta");
        const int id = columnOf(vehicles.columns, "id"), registration = columnOf(vehicles.columns, registrationColumn);
        if (id < 0 || registration < 0)
            return byId;
        for (const QVariantList& row : vehicles.rows)
            byId.insert(text(row.at(id)), text(row.at(registration)));
    } catch (const Error&) {
        // Without identifiers or registration numbers in `auta` the cells stay empty.
        byId.clear();
    }
    return byId;
}

// Adds one table's policies to the list. A failed read, or any missing needed column, adds one
// sentence to `skipped` and no policies from that table.
void readTable(const TableReader& readRows, const Table& table, const QHash<QString, QString>& vehicleById,
               const QDate& today, PolicyList& list)
{
    const QString kind = QString::fromLatin1(table.kind);
    TableRows rows;
    try {
        rows = readRows(table.name);
    } catch (const Error& error) {
        list.skipped.append(QStringLiteral("Pominięto %1: nie można czytać tabeli %2 (%3)")
                                .arg(kind, QString::fromLatin1(table.name), error.message()));
        return;
    }
    const QStringList& columns = rows.columns;
    QStringList missing;
    const int validUntil = columnOf(columns, table.validUntil), insurer = columnOf(columns, table.insurer),
              number = columnOf(columns, table.number), value = columnOf(columns, table.value);
    // All four lookups are checked before giving up, so the sentence names every absent column at
    // once. For example, `ac` without its end and value columns reports "brakuje kolumn WAZNA,
    // WART".
    for (const auto& [index, name] : {std::pair{validUntil, table.validUntil},
                                      {insurer, table.insurer},
                                      {number, table.number},
                                      {value, table.value}}) {
        if (index < 0)
            missing.append(QString::fromLatin1(name));
    }
    if (!missing.isEmpty()) {
        list.skipped.append(QStringLiteral("Pominięto %1: w tabeli %2 brakuje kolumn %3")
                                .arg(kind, QString::fromLatin1(table.name), missing.join(QStringLiteral(", "))));
        return;
    }
    const int registration = columnOf(columns, registrationColumn);
    int vehicleId = -1;
    for (const char* name : vehicleIdColumns) {
        if (vehicleId < 0)
            vehicleId = columnOf(columns, name);
    }
    for (const QVariantList& row : rows.rows) {
        Policy policy;
        policy.kind = kind;
        const QVariant stored = row.at(validUntil);
        policy.validUntil = text(stored);
        policy.date = readStoredDate(stored);
        policy.insurer = text(row.at(insurer));
        policy.number = text(row.at(number));
        policy.value = text(row.at(value));
        // A registration column in the policy table itself wins. Only without one is the vehicle
        // identifier looked up in `auta`, and an unknown identifier gives an empty registration.
        if (registration >= 0)
            policy.registration = text(row.at(registration));
        else if (vehicleId >= 0)
            policy.registration = vehicleById.value(text(row.at(vehicleId)));
        // With today 1 March 2026: an end of 31 March gives 30 days, which is DueSoon. An end of 1
        // April gives 31 days, which is Valid. An end of 28 February gives -1, which is Expired.
        // An unreadable date leaves the status Unreadable and daysLeft at 0.
        if (policy.date.isValid()) {
            policy.daysLeft = today.daysTo(policy.date);
            policy.status = policy.daysLeft < 0                ? Policy::Status::Expired
                            : policy.daysLeft <= dueWithinDays ? Policy::Status::DueSoon
                                                               : Policy::Status::Valid;
        }
        list.policies.push_back(std::move(policy));
    }
}

PolicyList readPolicies(const TableReader& readRows, const QDate& today)
{
    PolicyList list;
    const QHash<QString, QString> vehicleById = registrations(readRows);
    for (const Table& table : tables)
        readTable(readRows, table, vehicleById, today, list);
    // Readable dates come before unreadable ones, and readable dates ascend. Two unreadable dates
    // compare as equal, so they keep the table order.
    std::stable_sort(list.policies.begin(), list.policies.end(), [](const Policy& a, const Policy& b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date.isValid() && a.date < b.date;
    });
    return list;
}

}  // namespace

QString Policy::statusText() const
{
    switch (status) {
    case Status::Expired:
        // Negating daysLeft turns the past into a count of days ago: -3 gives "wygasła 3 dni
        // temu". Exactly -1 has its own word.
        return daysLeft == -1 ? QStringLiteral("wygasła wczoraj")
                              : QStringLiteral("wygasła %1 temu").arg(days(-daysLeft));
    case Status::DueSoon:
        // DueSoon covers 0 to dueWithinDays days left, so it starts at today itself.
        if (daysLeft == 0)
            return QStringLiteral("wygasa dziś");
        return daysLeft == 1 ? QStringLiteral("wygasa jutro") : QStringLiteral("wygasa za %1").arg(days(daysLeft));
    case Status::Valid:
        return QStringLiteral("ważna");
    case Status::Unreadable:
        return QStringLiteral("nieczytelna data");
    }
    // Reached only for a status outside the four named values.
    return {};
}

QString Policy::shownValidUntil() const
{
    return date.isValid() ? shownDate(date) : validUntil;
}

QString Policy::name() const
{
    // A vignette is named by its kind alone; the others get "Polisa" before the kind, e.g. "Polisa
    // AC nr 77 (WE 4521K)".
    QString what = kind == QLatin1String("Winieta") ? kind : QStringLiteral("Polisa %1").arg(kind);
    if (!number.isEmpty())
        what += QStringLiteral(" nr %1").arg(number);
    if (!registration.isEmpty())
        what += QStringLiteral(" (%1)").arg(registration);
    return what;
}

QString Policy::reminder() const
{
    // The verb follows daysLeft: an end today (0) still reads "wygasa", and only a negative count
    // reads "wygasła".
    return QStringLiteral("%1 %2 %3")
        .arg(name(), daysLeft < 0 ? QStringLiteral("wygasła") : QStringLiteral("wygasa"), shownDate(date));
}

bool Policy::remindable() const
{
    return date.isValid() && daysLeft <= remindWithinDays;
}

// The digest covers the stored end text, so correcting the end date gives a new identity, while a
// changed insurer or value does not. The 64 hex digits of SHA-256 are cut to their first 32.
QByteArray Policy::identity() const
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString& part : {kind, number, registration, validUntil}) {
        const QByteArray bytes = part.toUtf8();
        // Each part with its length, so that no two different policies join into the same text.
        digest.addData(QByteArray::number(bytes.size()) + ':' + bytes);
    }
    return digest.result().toHex().left(32);
}

QDate readStoredDate(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    // Spaces are trimmed before the time check, so " 2026-03-14T08:00" still cuts to its first ten
    // characters.
    QString value = stored.toString().trimmed();
    // A date with a time after it counts by its date.
    if (value.size() > 10 && (value[10] == u' ' || value[10] == u'T'))
        value.truncate(10);
    // The first format that parses to a valid date wins. "d.M.yyyy" accepts "5.3.2026", which
    // "dd.MM.yyyy" rejects because it needs two digits. All slash and dash forms with the year
    // last are read day first, so "03/04/2026" is 3 April.
    for (const char* format :
         {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy", "dd-MM-yyyy", "dd/MM/yyyy", "yyyy/MM/dd", "yyyy.MM.dd"}) {
        const QDate date = QDate::fromString(value, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

PolicyList readPolicies(data::Connection& vehicles, const QDate& today)
{
    // A closed vehicles file gives an empty list with one explaining sentence rather than an
    // error, so the sheet can still say why nothing is listed.
    if (!vehicles.connected()) {
        PolicyList list;
        list.skipped.append(QStringLiteral("Baza pojazdów nie jest otwarta: polis i winiet nie pokazano"));
        return list;
    }
    return readPolicies([&vehicles](const char* table) { return fileRows(vehicles, table); }, today);
}

PolicyList readPolicies(data::ServerConnection& server, const QDate& today)
{
    return readPolicies([&server](const char* table) { return serverRows(server, table); }, today);
}

PolicyList readPolicies(data::Tfdb& fdb, const QDate& today)
{
    // When a register server is set, the file connection is not read at all.
    if (data::ServerConnection* server = fdb.registerServer())
        return readPolicies(*server, today);
    return readPolicies(fdb.aDConnection4, today);
}

QStringList reminders(const PolicyList& list)
{
    QStringList lines;
    // Keeps the list's order, so reminders come soonest expiry first.
    for (const Policy& policy : list.policies) {
        if (policy.remindable())
            lines.append(policy.reminder());
    }
    return lines;
}

}  // namespace werant::fleet

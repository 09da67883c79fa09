/*
 * Keeps a vehicle row removed from the list so it can be put back. copyCurrent takes the current
 * row of adauta together with its place in the list. With a register server, it keeps every
 * non-bookkeeping column of the server's row; otherwise it keeps a row copy of the local file.
 * restore inserts the row again into the store it came from and refuses when another vehicle
 * already holds its identifier. Any refusal is wrapped in a message naming the vehicle.
 */
#include "deleted_vehicle.h"

#include "common/error.h"
#include "data/fdb.h"
#include "data/server_table.h"
#include "vehicle_fields.h"
#include "vehicle_identifiers.h"

namespace werant::fleet {

std::optional<DeletedVehicle> DeletedVehicle::copyCurrent(data::Tfdb& fdb)
{
    data::Query& query = fdb.adauta;
    // Taken before the row is removed, so restoring can place it back where it was listed.
    const int position = query.currentRow();
    if (fdb.registerServer() != nullptr) {
        // The list holds every column of the register's row as the server gave it.
        QStringList columns;
        QVariantList values;
        for (const QString& column : query.columns()) {
            // Skipped here, so restoreOnServer never sets these columns on the new row.
            if (data::ServerTable::bookkeeping(column))
                continue;
            columns.append(column);
            values.append(query.field(column));
        }
        return DeletedVehicle(std::move(columns), std::move(values), position);
    }
    std::optional<data::RowCopy> row = query.copyRow(position);
    if (!row)
        return std::nullopt;
    return DeletedVehicle(std::move(*row), position);
}

QString DeletedVehicle::name() const
{
    // NRREJ is tried before MARKA; e.g. a blank NRREJ with MARKA "Fiat" gives "Fiat", and both
    // blank fall back to the id.
    for (const char* column : {"NRREJ", "MARKA"}) {
        const QString text = displayText(value(QLatin1String(column))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    const QString id = displayText(value(QStringLiteral("id")));
    return id.isEmpty() ? QStringLiteral("bez numeru i marki") : QStringLiteral("o identyfikatorze %1").arg(id);
}

QString DeletedVehicle::notice() const
{
    return QStringLiteral("Usunięto pojazd %1 —").arg(name());
}

QVariant DeletedVehicle::value(const QString& column) const
{
    if (row_)
        return row_->value(column);
    // Server rows are held as parallel lists; the column is found case-insensitively, and a
    // missing one gives a null QVariant.
    for (qsizetype at = 0; at < columns_.size(); ++at) {
        if (columns_.at(at).compare(column, Qt::CaseInsensitive) == 0)
            return values_.at(at);
    }
    return {};
}

void DeletedVehicle::restore(data::Tfdb& fdb) const
{
    if (!row_)
        return restoreOnServer(fdb);
    const data::Connection& file = fdb.aDConnection4;
    qint64 rowid = 0;
    try {
        const QVariant id = row_->value(QStringLiteral("id"));
        // A null id skips the check; otherwise a vehicle already holding the id refuses the
        // restore before anything is inserted.
        if (!id.isNull() && identifierHeld(file, id))
            file.fail(QStringLiteral("identyfikator %1 ma już inny pojazd").arg(displayText(id)));
        rowid = row_->insert(file);
    } catch (const Error& refusal) {
        throw Error(QStringLiteral("Nie można przywrócić pojazdu %1: %2. Plik został bez zmian.")
                        .arg(name(), refusal.message()));
    }
    // Reached only after a successful insert; the new rowid and the old position let the list show
    // the stored row again.
    fdb.adauta.showStored(position_, rowid);
}

void DeletedVehicle::restoreOnServer(data::Tfdb& fdb) const
{
    data::Query& query = fdb.adauta;
    const QVariant id = value(QStringLiteral("id"));
    // Asked of the server, not of the list: another computer may have given the identifier to a vehicle
    // of its own a moment ago. (The server would number the row anew, and its policies would stay with
    // the other vehicle.)
    if (!id.isNull() && identifierHeld(*fdb.registerServer(), id))
        throw Error(QStringLiteral("Nie można przywrócić pojazdu %1: identyfikator %2 ma już inny pojazd. Rejestr na "
                                   "serwerze został bez zmian.")
                        .arg(name(), displayText(id)));
    // The old position is clamped to the current list; e.g. position_ 12 with 5 rows inserts at 5,
    // the end.
    query.insertAt(qBound(0, position_, query.recordCount()));
    try {
        for (qsizetype at = 0; at < columns_.size(); ++at)
            query.setField(columns_.at(at), values_.at(at));
        query.save();
    } catch (const Error& refusal) {
        // Reverting drops the half-filled new row, so the list holds no unsaved row after any
        // failure.
        query.revert();
        throw Error(QStringLiteral("Nie można przywrócić pojazdu %1: %2. Rejestr na serwerze został bez zmian.")
                        .arg(name(), refusal.message()));
    } catch (...) {
        query.revert();
        throw;
    }
}

}  // namespace werant::fleet

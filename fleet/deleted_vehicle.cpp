#include "deleted_vehicle.h"

#include "common/error.h"
#include "data/fdb.h"
#include "vehicle_fields.h"
#include "vehicle_identifiers.h"

namespace werant::fleet {

std::optional<DeletedVehicle> DeletedVehicle::copyCurrent(data::Tfdb& fdb)
{
    data::Query& query = fdb.adauta;
    const int position = query.currentRow();
    std::optional<data::RowCopy> row = query.copyRow(position);
    if (!row)
        return std::nullopt;
    return DeletedVehicle(std::move(*row), position);
}

QString DeletedVehicle::name() const
{
    for (const char* column : {"NRREJ", "MARKA"}) {
        const QString text = displayText(row_.value(QLatin1String(column))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    const QString id = displayText(row_.value(QStringLiteral("id")));
    return id.isEmpty() ? QStringLiteral("bez numeru i marki") : QStringLiteral("o identyfikatorze %1").arg(id);
}

QString DeletedVehicle::notice() const
{
    return QStringLiteral("Usunięto pojazd %1 —").arg(name());
}

void DeletedVehicle::restore(data::Tfdb& fdb) const
{
    const data::Connection& file = fdb.aDConnection4;
    qint64 rowid = 0;
    try {
        const QVariant id = row_.value(QStringLiteral("id"));
        if (!id.isNull() && identifierHeld(file, id))
            file.fail(QStringLiteral("identyfikator %1 ma już inny pojazd").arg(displayText(id)));
        rowid = row_.insert(file);
    } catch (const Error& refusal) {
        throw Error(QStringLiteral("Nie można przywrócić pojazdu %1: %2. Plik został bez zmian.")
                        .arg(name(), refusal.message()));
    }
    fdb.adauta.showStored(position_, rowid);
}

}  // namespace werant::fleet

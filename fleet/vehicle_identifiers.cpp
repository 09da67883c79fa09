/*
 * Finds identifiers for new vehicles in auta and moves the counter row held in fdb.adid past
 * identifiers that are already taken. Each search has two paths. When fdb.registerServer() returns
 * a server connection, one SQL statement finds the free value. Otherwise a local statement walks
 * the held identifiers in ascending order. newVehicleIdentifier only reads the counter and
 * searches from it. advanceCounter writes the next free value back and reopens the counter query.
 * Both refuse to go past the 32-bit maximum.
 */
#include "vehicle_identifiers.h"

#include "common/error.h"
#include "data/fdb.h"
#include "data/server_connection.h"
#include "data/statement.h"

#include <QSysInfo>

#include <limits>

namespace werant::fleet {

namespace {

// The first value from `from` on that no vehicle in the file holds; throws past the 32-bit maximum.
qint32 firstFreeIdentifier(data::Tfdb& fdb, qint64 from)
{
    qint64 candidate = from;
    if (const data::ServerConnection* server = fdb.registerServer()) {
        // Candidates are `from` itself and every held id + 1 at or above it; the smallest one no
        // vehicle holds wins. With from 7 and ids 7, 8 and 10, the candidates are 7, 8, 9 and 11,
        // and the result is 9.
        candidate = server
                        ->exec(
                            "SELECT min(c) FROM (SELECT $1::bigint AS c UNION ALL SELECT id + 1 FROM auta WHERE id >= "
                            "$1::bigint) free WHERE NOT EXISTS (SELECT 1 FROM auta WHERE id = free.c)",
                            {from})
                        .value(0, 0)
                        .toLongLong();
    } else {
        data::Statement held(fdb.aDConnection4,
                             "select distinct cast(id as integer) from auta where cast(id as integer) >= ? order by 1");
        held.bind(1, candidate);
        // With from 7 and rows 7, 8, 10, the loop moves to 8, then 9, and stops at 10 because 10
        // differs from 9. The first gap is found without reading the rest.
        while (held.step() && held.value(0).toLongLong() == candidate)
            ++candidate;
    }
    // The search runs in 64 bits, so a value one past the maximum can be seen and reported. The
    // message gives the last value that still fits.
    if (candidate > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("Licznik identyfikatorów osiągnął największą wartość (%1)").arg(candidate - 1));
    return qint32(candidate);
}

}  // namespace

qint32 newVehicleIdentifier(data::Tfdb& fdb)
{
    // Another computer may have moved the counter on since it was read.
    if (fdb.registerServer())
        fdb.adid.revert();
    return firstFreeIdentifier(fdb, fdb.readCounter());
}

void advanceCounter(data::Tfdb& fdb)
{
    data::Query& counter = fdb.adid;
    counter.first();
    if (!counter.field(QStringLiteral("id")).isNull()) {
        const qint32 current = fdb.readCounter();
        // Checked before the +1, which would overflow qint32.
        if (current == std::numeric_limits<qint32>::max())
            throw Error(QStringLiteral("Licznik identyfikatorów osiągnął największą wartość (%1)").arg(current));
        // The WHERE clause touches only the row with the smallest klucz, and only while it is
        // below the 32-bit maximum.
        if (const data::ServerConnection* server = fdb.registerServer()) {
            // In one statement, so two computers advancing at once each move it on by their own step.
            server->exec(
                "UPDATE id SET id = (SELECT min(c) FROM (SELECT id.id + 1 AS c UNION ALL SELECT a.id + 1 "
                "FROM auta a WHERE a.id > id.id) free WHERE NOT EXISTS (SELECT 1 FROM auta b WHERE b.id = "
                "free.c)), wersja = wersja + 1, zmieniono = now(), komputer = $1 "
                "WHERE klucz = (SELECT min(klucz) FROM id) AND id < 2147483647",
                {QSysInfo::machineHostName()});
        } else {
            // Widened to 64 bits so current + 1 cannot overflow.
            const qint32 next = firstFreeIdentifier(fdb, qint64(current) + 1);
            counter.edit();
            counter.setField(QStringLiteral("id"), next);
            counter.save();
        }
    }
    // Reopened so the next readCounter sees the stored value, not the one held in the query.
    counter.close();
    counter.open();
}

bool identifierHeld(const data::Connection& file, const QVariant& id)
{
    // Both sides are cast, so an id stored as "7" matches 7.
    data::Statement holder(file, "select 1 from auta where cast(id as integer) = cast(? as integer)");
    holder.bind(1, id);
    return holder.step();
}

bool identifierHeld(const data::ServerConnection& server, const QVariant& id)
{
    return server.exec("SELECT 1 FROM auta WHERE id = $1", {id}).rows() > 0;
}

}  // namespace werant::fleet

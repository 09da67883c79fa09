// The vehicles' identifiers: the counter in selvo.db offers the next one, and an identifier is never
// handed out twice. The column id of auta may hold an identifier as a number or as text ("7", "7.0"),
// so identifiers are always compared as whole numbers, as the counter hands them out.
#pragma once

#include <QVariant>
#include <QtGlobal>

namespace werant::data {
class Connection;
class ServerConnection;
class Tfdb;
}  // namespace werant::data

namespace werant::fleet {

// The identifier of a new vehicle: the counter's value, unless a vehicle in the file already holds it
// (its save went through but advancing the counter did not); then the next value no vehicle holds.
qint32 newVehicleIdentifier(data::Tfdb& fdb);

// Advances the counter to the next value no vehicle holds and reopens its query: by one, unless the
// counter stayed behind saved vehicles (a new one then took an identifier past it), so the next add is
// offered a free value at once. A null value stays null, and the 32-bit maximum is refused instead of
// wrapping around.
void advanceCounter(data::Tfdb& fdb);

// Whether a vehicle in `file` (auta.db) holds the identifier `id`.
bool identifierHeld(const data::Connection& file, const QVariant& id);
// Whether a vehicle of the register on `server` holds the identifier `id`.
bool identifierHeld(const data::ServerConnection& server, const QVariant& id);

}  // namespace werant::fleet

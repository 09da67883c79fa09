// The register on a PostgreSQL server: its tables (auta, oc, ac, nw, wineta and the identifier counter
// id), made by the program itself and stamped with a schema version, so a later program can tell what it
// finds and move it on.
#pragma once

#include <QString>

namespace werant::data {

class ServerConnection;

constexpr int registerSchemaVersion = 2;
// The channels on which the server tells every connected program that vehicles, or policies and
// vignettes, changed.
constexpr const char* vehiclesChannel = "werant_auta";
constexpr const char* policiesChannel = "werant_polisy";

// Creates the register's tables in one transaction on an empty database; moves a register of an earlier
// version on to this one, in one transaction; on a register of this version does nothing. Throws for a register of
// another version and for tables of the same names that the program did not make.
void initRegister(const ServerConnection& connection);
// Throws, saying what to do, unless the database holds a register of this version.
void checkRegister(const ServerConnection& connection);
// The schema version the database holds; 0 for none.
int registerVersion(const ServerConnection& connection);

}  // namespace werant::data

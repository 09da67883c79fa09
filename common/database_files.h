// The database files of a program folder, under the names every part of the program uses for them.
#pragma once

#include <QLatin1String>

namespace werant::databaseFiles {

// The document catalogue of every edition but the tenders' one (which has "przetargi.db").
inline constexpr QLatin1String catalogue("trovix.db");
inline constexpr QLatin1String declarations("deklaracje.db");
inline constexpr QLatin1String vehicles("auta.db");
// The identifier counter.
inline constexpr QLatin1String counter("selvo.db");

}  // namespace werant::databaseFiles

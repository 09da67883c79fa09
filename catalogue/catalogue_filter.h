// Narrowing a catalogue query to the rows whose column contains a phrase, whatever the case.
#pragma once

#include <QString>

namespace werant::data {
class Query;
}

namespace werant::documents {

// Replaces the query's filter by "LOWER(<column>) like ?" bound to the folded phrase between two
// "%": the phrase never becomes SQL, so an apostrophe is a letter while "%" and "_" stay wildcards.
void filterContaining(data::Query& query, const QString& column, const QString& phrase);

// The same for a phrase a user typed: one written without Polish marks also finds the marked letters
// ("swiadectwo" finds "Świadectwo pracy.doc") through "PLAIN(<column>) like ?"; one written with any
// Polish mark matches as filterContaining does.
void filterForgiving(data::Query& query, const QString& column, const QString& phrase);

}  // namespace werant::documents

/*
 * Both filters fold the phrase in C++ with the fold that matches the SQL function wrapped around
 * the column. Each then replaces the query's filter with one LIKE pattern bound as a parameter.
 */
#include "catalogue_filter.h"

#include "data/query.h"
#include "data/text_match.h"

namespace werant::documents {

namespace {

void filterFolded(data::Query& query, const QString& function, data::Fold fold, const QString& column,
                  const QString& phrase)
{
    const QByteArray utf8 = phrase.toUtf8();
    // The phrase is encoded as UTF-8 for the fold, and the folded bytes are decoded back into the
    // bound pattern.
    const QByteArray folded = data::foldText({utf8.constData(), size_t(utf8.size())}, fold);
    query.filterBy(QStringLiteral("%1(%2) like ?").arg(function, column),
                   {QVariant(QStringLiteral("%") + QString::fromUtf8(folded) + QStringLiteral("%"))});
}

}  // namespace

void filterContaining(data::Query& query, const QString& column, const QString& phrase)
{
    filterFolded(query, QStringLiteral("LOWER"), data::Fold::Lower, column, phrase);
}

void filterForgiving(data::Query& query, const QString& column, const QString& phrase)
{
    if (data::hasPolishMarks(phrase))
        filterContaining(query, column, phrase);
    else
        filterFolded(query, QStringLiteral("PLAIN"), data::Fold::Plain, column, phrase);
}

}  // namespace werant::documents

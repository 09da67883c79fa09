/*
 * Narrows a query to rows whose column contains a phrase in any case. The phrase is lower-cased by
 * foldText and bound as "%phrase%", so "Faktura" matches "nowa faktura".
 */
#include "catalogue_filter.h"

#include "data/query.h"
#include "data/text_match.h"

namespace werant::documents {

void filterContaining(data::Query& query, const QString& column, const QString& phrase)
{
    const QByteArray utf8 = phrase.toUtf8();
    const QByteArray folded = data::foldText({utf8.constData(), size_t(utf8.size())}, data::Fold::Lower);
    query.setFiltered(false);
    query.setFilter(QStringLiteral("LOWER(%1) like ?").arg(column),
                    {QVariant(QStringLiteral("%") + QString::fromUtf8(folded) + QStringLiteral("%"))});
    query.setFiltered(true);
}

}  // namespace werant::documents

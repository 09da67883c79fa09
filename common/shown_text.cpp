/*
 * Shortens long text for display, and builds escaped tooltips from it.
 */
#include "shown_text.h"

namespace werant {

QString shownText(const QString& text)
{
    if (text.size() <= shownTextLimit)
        return text;
    // For example, 5000 characters give 4096 plus an ellipsis, or 4095 when the 4096th is a high
    // surrogate.
    qsizetype cut = shownTextLimit;
    // A surrogate pair is kept whole.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Cutting comes before escaping, so the limit counts the user's characters, not entities.
    QString escaped = shownText(text).toHtmlEscaped();
    escaped.replace(u'\n', QLatin1String("<br>"));
    return QLatin1String("<p>") + escaped + QLatin1String("</p>");
}

}  // namespace werant

/*
 * Marks the captions in order, so a letter taken by an earlier caption is skipped by later ones.
 */
#include "mnemonics.h"

namespace werant::widgets {

QStringList withMnemonics(const QStringList& captions, QString taken)
{
    QStringList marked;
    marked.reserve(captions.size());
    for (const QString& caption : captions) {
        QString escaped = caption;
        // Escaping comes first so that the chosen position indexes the escaped text.
        escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
        qsizetype chosen = -1;
        // Word starts are tried first, then any letter: after Save takes s, Send becomes S&end.
        for (const bool wordStartsOnly : {true, false}) {
            for (qsizetype at = 0; at < escaped.size() && chosen < 0; ++at) {
                const QChar letter = escaped.at(at);
                const bool wordStart = at == 0 || !escaped.at(at - 1).isLetterOrNumber();
                if (letter.unicode() < 128 && letter.isLetterOrNumber() && (wordStart || !wordStartsOnly) &&
                    !taken.contains(letter.toLower()))
                    chosen = at;
            }
        }
        if (chosen >= 0) {
            taken.append(escaped.at(chosen).toLower());
            escaped.insert(chosen, QLatin1Char('&'));
        }
        marked.append(escaped);
    }
    return marked;
}

}  // namespace werant::widgets

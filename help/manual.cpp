/*
 * Keeps the manual's fixed table of page names and titles and reads the pages from the program's
 * resources. pages and page use the table alone. html registers the resources and reads a page
 * only for a name in the table, and text strips its markup. search folds the phrase and each
 * page's text the same way before matching word starts.
 */
#include "manual.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

// Registered on demand: the pages live in a static library.
static void registerManual()
{
    Q_INIT_RESOURCE(manual);
}

namespace werant::help {

namespace {

struct PageRow {
    const char* name;
    const char* title;
};

// The order is that of the table of contents; the first row is the page that showPage falls back
// to.
const PageRow pageRows[] = {
    {"wprowadzenie", "Wprowadzenie"},
    {"dokumenty", "Baza dokumentów"},
    {"moje-dokumenty", "Moje dokumenty"},
    {"deklaracje", "E-deklaracje"},
    {"przegladarka", "Przeglądarka i dodatki"},
    {"samochody", "Flota samochodowa"},
    {"polisy", "Polisy i winiety"},
    {"ustawienia", "Ustawienia, kopie zapasowe i aktualizacje"},
    {"klawiatura", "Praca z klawiaturą"},
};

}  // namespace

QList<ManualPage> Manual::pages()
{
    QList<ManualPage> result;
    for (const PageRow& row : pageRows)
        result.append({QString::fromLatin1(row.name), QString::fromUtf8(row.title)});
    return result;
}

std::optional<ManualPage> Manual::page(const QString& name)
{
    for (const ManualPage& known : pages()) {
        if (known.name == name)
            return known;
    }
    return std::nullopt;
}

QUrl Manual::address(const QString& name)
{
    return QUrl(QStringLiteral("qrc:/manual/%1.html").arg(name));
}

QString Manual::html(const QString& name)
{
    registerManual();
    // Only names in the table are read; any other name gives an empty string without touching the
    // resources.
    if (!page(name))
        return {};
    QFile file(QStringLiteral(":/manual/%1.html").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString Manual::text(const QString& name)
{
    QTextDocument document;
    document.setHtml(html(name));
    return document.toPlainText();
}

QList<ManualPage> Manual::search(const QString& phrase)
{
    static const QRegularExpression blanks(QStringLiteral("[^\\w]+"));
    // "Polisy, Winiety" folds and splits into polisy and winiety; a phrase of only blanks and
    // punctuation gives no words and so no pages.
    const QStringList words = folded(phrase).split(blanks, Qt::SkipEmptyParts);
    QList<ManualPage> found;
    if (words.isEmpty())
        return found;
    for (const ManualPage& candidate : pages()) {
        // Every search reads and parses each page anew.
        const QString pageText = folded(text(candidate.name));
        const bool holdsAll = std::all_of(words.begin(), words.end(), [&pageText](const QString& word) {
            // The word must stand at the start of the text or after a non-word character, with no
            // end required: samoch matches samochody, but ochody does not.
            const QRegularExpression start(QStringLiteral("(^|\\W)") + QRegularExpression::escape(word));
            return pageText.contains(start);
        });
        if (holdsAll)
            found.append(candidate);
    }
    return found;
}

QString Manual::folded(const QString& text)
{
    // Decomposed, a marked letter is its base letter and a combining mark; "ł" has no decomposition.
    QString result;
    // Lower case comes first, then decomposition: Źródło becomes źródło, dropping the marks gives
    // zrodło, and ł then becomes l, giving zrodlo.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        result.append(c == u'ł' ? u'l' : c);
    }
    return result;
}

}  // namespace werant::help

/*
 * Builds a demo program folder. make creates the folder and then runs the makers in turn:
 * catalogue database, tree file, declarations database, counter database and vehicles database,
 * then copies the program when one is named. Each maker first asks fresh, so an existing file is
 * kept unless overwrite is set. The database makers go through Database, which opens a SQLite file
 * inside one transaction and commits at the end. The catalogue table drives both the catalogue
 * rows and the tree lines, so their folder names match.
 */
#include "demo_folder.h"

#include "common/database_files.h"

#include <sqlite3.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace werant::demo {

namespace {

// path holds exactly one backslash, top\sub. makeTree reads parts[0] and parts[1] of it, and each
// entry here has that form.
struct Category {
    const char* path;  // folder path as stored in `patch`, without the closing backslash
    std::vector<const char*> documents;
};

// This function-local static is built on first call. makeDocuments and makeTree share it, so their
// category order and paths agree.
const std::vector<Category>& catalogue()
{
    static const std::vector<Category> categories = {
        {"Kadry\\Umowy",
         {"Umowa o pracę na czas nieokreślony.doc", "Umowa o pracę na okres próbny.doc",
          "Umowa o pracę na czas określony.doc", "Aneks do umowy o pracę.doc", "Porozumienie o rozwiązaniu umowy.doc",
          "Wypowiedzenie umowy o pracę przez pracodawcę.doc", "Wypowiedzenie umowy o pracę przez pracownika.doc"}},
        {"Kadry\\Świadectwa pracy", {"Świadectwo pracy.doc", "Wniosek o sprostowanie świadectwa pracy.doc"}},
        {"Kadry\\Urlopy",
         {"Wniosek urlopowy.doc", "Wniosek o urlop na żądanie.doc", "Wniosek o urlop bezpłatny.doc", "Plan urlopów.xls",
          "Karta ewidencji czasu pracy.xls"}},
        {"Kadry\\BHP",
         {"Karta szkolenia wstępnego BHP.doc", "Instrukcja stanowiskowa - rusztowania.doc", "Protokół powypadkowy.doc",
          "Karta przydziału odzieży roboczej.xls", "Ocena ryzyka zawodowego.doc"}},
        {"Budowa\\Dziennik budowy",
         {"Wniosek o wydanie dziennika budowy.doc", "Oświadczenie kierownika budowy.doc",
          "Zawiadomienie o rozpoczęciu robót.doc"}},
        {"Budowa\\Odbiory",
         {"Protokół odbioru częściowego.doc", "Protokół odbioru końcowego.doc", "Protokół odbioru robót zanikowych.doc",
          "Zawiadomienie o zakończeniu budowy.doc", "Wniosek o pozwolenie na użytkowanie.doc"}},
        {"Budowa\\Protokoły",
         {"Protokół przekazania placu budowy.doc", "Protokół konieczności.doc", "Protokół z narady technicznej.doc",
          "Protokół z próby szczelności.doc"}},
        {"Budowa\\Kosztorysy",
         {"Kosztorys ofertowy.xls", "Kosztorys powykonawczy.xls", "Przedmiar robót.xls", "Zestawienie materiałów.xls"}},
        {"Finanse\\Faktury",
         {"Faktura VAT.xls", "Faktura korygująca.xls", "Nota księgowa.doc", "Wezwanie do zapłaty.doc"}},
        {"Finanse\\Podatki",
         {"Pełnomocnictwo szczególne.doc", "Wniosek o interpretację indywidualną.doc",
          "Wniosek o rozłożenie zaległości na raty.doc"}},
        {"Finanse\\ZUS", {"Zgłoszenie do ubezpieczeń.doc", "Wniosek o umorzenie należności.doc"}},
        {"Przetargi\\SIWZ",
         {"Specyfikacja istotnych warunków zamówienia.doc", "Wykaz robót budowlanych.doc",
          "Wykaz osób skierowanych do realizacji zamówienia.doc", "Oświadczenie o braku podstaw do wykluczenia.doc"}},
        {"Przetargi\\Oferty",
         {"Formularz ofertowy.doc", "Pełnomocnictwo do złożenia oferty.doc", "Odwołanie do KIO.doc"}},
        {"Umowy\\Umowy cywilnoprawne",
         {"Umowa zlecenia.doc", "Umowa o dzieło.doc", "Rachunek do umowy zlecenia.doc", "Umowa najmu sprzętu.doc"}},
        {"Umowy\\Umowy z podwykonawcami",
         {"Umowa z podwykonawcą robót budowlanych.doc", "Zgoda inwestora na podwykonawcę.doc",
          "Oświadczenie podwykonawcy o zapłacie.doc"}},
        {"Pisma\\Wezwania", {"Przedsądowe wezwanie do zapłaty.doc", "Wezwanie do usunięcia wad.doc"}},
        {"Pisma\\Reklamacje", {"Reklamacja materiałów budowlanych.doc", "Odpowiedź na reklamację.doc"}},
    };
    return categories;
}

// kind becomes the patch folder (kind plus backslash), and name becomes the file in it.
struct Declaration {
    const char* kind;
    const char* name;
};

const Declaration declarations[] = {
    {"CIT", "CIT-8(24).pdf"},  {"CIT", "CIT-8O(10).pdf"}, {"CIT", "CIT-TP(1).pdf"},   {"PIT", "PIT-4R(12).pdf"},
    {"PIT", "PIT-11(27).pdf"}, {"PIT", "PIT-36(27).pdf"}, {"PIT", "PIT-36L(17).pdf"}, {"PIT", "PIT-37(27).pdf"},
    {"UPL", "UPL-1(6).pdf"},   {"UPL", "OPL-1(5).pdf"},   {"UPO", "UPO-1.pdf"},       {"UPO", "UPO-2.pdf"},
    {"VAT", "VAT-7(21).pdf"},  {"VAT", "VAT-7K(15).pdf"}, {"VAT", "VAT-UE(5).pdf"},   {"VAT", "VAT-R(14).pdf"},
    {"INNE", "NIP-2(6).pdf"},  {"INNE", "PCC-3(6).pdf"},  {"INNE", "ZAP-3(3).pdf"},
};

// The constructor opens the file, turns journaling and syncing off, and begins a transaction.
// Every later statement stays in that transaction until commit. The destructor closes the handle
// without committing.
class Database {
public:
    explicit Database(const QString& path)
    {
        // The error text is read from the handle that sqlite3_open filled in.
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    }
    ~Database() { sqlite3_close(db_); }

    void commit() { exec("COMMIT"); }

    void setDataVersion(int version) { exec(("PRAGMA user_version = " + QByteArray::number(version)).constData()); }

    void exec(const char* sql)
    {
        // sqlite3_exec allocates the message. It is copied before sqlite3_free and the throw, and
        // "?" stands in when none was given.
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message != nullptr ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }

    // Inserts one row of text values (a null pointer is NULL).
    void insert(const char* sql, const std::vector<QByteArray>& values)
    {
        sqlite3_stmt* statement = nullptr;
        // The statement is prepared on each call. Callers pass one SQL text with ? placeholders,
        // one per value.
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // SQLite numbers placeholders from 1, so value i binds to i + 1. SQLITE_TRANSIENT makes
        // SQLite copy the bytes, so temporaries from toUtf8 may go away before the step.
        for (size_t i = 0; i < values.size(); ++i) {
            // Only a null QByteArray binds NULL. Other values, empty or not, bind as text.
            if (values[i].isNull())
                sqlite3_bind_null(statement, int(i + 1));
            else
                sqlite3_bind_text(statement, int(i + 1), values[i].constData(), int(values[i].size()),
                                  SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(statement);
        // The statement is finalized before rc is checked, so it is freed on the throwing path
        // too.
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

void writeFile(const QString& path, const QByteArray& content)
{
    // Missing parent folders are made first. WriteOnly truncates an existing file. The result of
    // write is not checked.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString() + ": " + path.toStdString());
    file.write(content);
}

// Returns false to keep an existing file. Otherwise it removes the file, so the maker starts from
// an empty file; removing a file that does not exist does no harm.
bool fresh(const QString& path, bool overwrite)
{
    if (QFile::exists(path) && !overwrite)
        return false;
    QFile::remove(path);
    return true;
}

// For example, serverFolder "/srv", base "trovix", patch "Kadry\Umowy\" and name "Aneks do umowy o
// pracę.doc" give "/srv/trovix/Kadry/Umowy/Aneks do umowy o pracę.doc". The patch already ends
// with a separator, so name is appended directly.
QString serverPath(const QString& serverFolder, const char* base, const QString& patch, const QString& name)
{
    return serverFolder + QLatin1Char('/') + QLatin1String(base) + QLatin1Char('/') +
           QString(patch).replace(QLatin1Char('\\'), QLatin1Char('/')) + name;
}

void makeDocuments(const Options& options)
{
    const QString path = options.programFolder + u'/' + databaseFiles::catalogue;
    if (!fresh(path, options.overwrite))
        return;
    Database db(path);
    db.exec("CREATE TABLE dokumenty (nazwa VARCHAR(200), patch VARCHAR(250))");
    const char* insert = "INSERT INTO dokumenty (nazwa, patch) VALUES (?, ?)";
    const auto& categories = catalogue();
    // With no count given, each of the 62 documents gets four rows: plain and three variants, 248
    // in all. The variant goes before the last dot, so "Plan urlopów.xls" becomes "Plan urlopów -
    // objaśnienia.xls".
    if (options.documents == 0) {
        for (const Category& category : categories) {
            const QString patch = QString::fromUtf8(category.path) + QLatin1Char('\\');
            for (const char* document : category.documents) {
                for (const char* variant : {"", " - wzór wypełniony", " - wersja angielska", " - objaśnienia"}) {
                    const QString plain = QString::fromUtf8(document);
                    const qsizetype dot = plain.lastIndexOf(QLatin1Char('.'));
                    const QString name = plain.left(dot) + QString::fromUtf8(variant) + plain.mid(dot);
                    db.insert(insert, {name.toUtf8(), patch.toUtf8()});
                    // Server files are written only for the hand-written catalogue. The generated
                    // branch writes rows alone.
                    if (!options.serverFolder.isEmpty()) {
                        writeFile(serverPath(options.serverFolder, "trovix", patch, name),
                                  "Dokument wzorcowy: " + name.toUtf8() + "\r\nKategoria: " + patch.toUtf8() + "\r\n");
                    }
                }
            }
        }
    } else {
        // i walks the 17 categories in turn, and i / 17 steps through each category's documents.
        // For example, i = 20 gives category 3 (Kadry\BHP) and document (20 / 17) % 5 = 1, named
        // "21 Instrukcja stanowiskowa - rusztowania.doc" in "Kadry\BHP\Rok 2020\".
        for (int i = 0; i < options.documents; ++i) {
            const Category& category = categories[size_t(i) % categories.size()];
            const char* document = category.documents[size_t(i / int(categories.size())) % category.documents.size()];
            const QString name = QStringLiteral("%1 %2").arg(i + 1).arg(QString::fromUtf8(document));
            // The year folders run from 2000 to 2024, the same 25 years makeTree lists when
            // documents is not zero.
            const QString patch = QString::fromUtf8(category.path) + QStringLiteral("\\Rok %1\\").arg(2000 + i % 25);
            db.insert(insert, {name.toUtf8(), patch.toUtf8()});
        }
    }
    // The data version is written inside the transaction, so it lands with the rows in one commit.
    db.setDataVersion(options.dataVersion);
    db.commit();
}

void makeTree(const Options& options)
{
    const QString path = options.programFolder + QStringLiteral("/tree.txt");
    if (!fresh(path, options.overwrite))
        return;
    QStringList lines;
    QString previousTop;
    // A top-level line is written only when the first part changes. This relies on the catalogue
    // keeping categories with the same top next to each other; otherwise a top would be listed
    // twice.
    for (const Category& category : catalogue()) {
        const QStringList parts = QString::fromUtf8(category.path).split(QLatin1Char('\\'));
        if (parts[0] != previousTop)
            lines.append(parts[0]);
        previousTop = parts[0];
        // One tab per level marks the depth: top at none, subfolder at one, year at two.
        lines.append(QLatin1Char('\t') + parts[1]);
        if (options.documents != 0) {
            for (int year = 2000; year < 2025; ++year)
                lines.append(QStringLiteral("\t\tRok %1").arg(year));
        }
    }
    // The file is UTF-8 with a byte-order mark, and every line, the last included, ends in CRLF.
    writeFile(path, "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    writeFile(path + QStringLiteral(".version"), QByteArray::number(options.dataVersion) + '\n');
}

void makeDeclarations(const Options& options)
{
    const QString path = options.programFolder + u'/' + databaseFiles::declarations;
    if (!fresh(path, options.overwrite))
        return;
    Database db(path);
    // This table names its column NAZWA in capitals, unlike the catalogue's nazwa, and the insert
    // below uses the same spelling.
    db.exec("CREATE TABLE dokumenty (NAZWA VARCHAR(200), patch VARCHAR(250))");
    for (const Declaration& declaration : declarations) {
        const QString patch = QString::fromUtf8(declaration.kind) + QLatin1Char('\\');
        const QString name = QString::fromUtf8(declaration.name);
        db.insert("INSERT INTO dokumenty (NAZWA, patch) VALUES (?, ?)", {name.toUtf8(), patch.toUtf8()});
        if (!options.serverFolder.isEmpty()) {
            // Server files land under deklaracje/<kind>/, for example
            // deklaracje/VAT/VAT-7(21).pdf.
            writeFile(serverPath(options.serverFolder, "deklaracje", patch, name),
                      "%PDF-1.4\n% Formularz wzorcowy " + name.toUtf8() + "\n%%EOF\n");
        }
    }
    db.setDataVersion(options.dataVersion);
    db.commit();
}

void makeCounter(const Options& options)
{
    const QString path = options.programFolder + u'/' + databaseFiles::counter;
    if (!fresh(path, options.overwrite))
        return;
    Database db(path);
    // The table holds one row. With the sample fleet it starts at 4, one past the three vehicles'
    // ids 1 to 3; without it, it starts at 1. No data version is set here.
    db.exec(options.sampleFleet ? "CREATE TABLE id (id INTEGER); INSERT INTO id VALUES (4)"
                                : "CREATE TABLE id (id INTEGER); INSERT INTO id VALUES (1)");
    db.commit();
}

void makeVehicles(const Options& options)
{
    const QString path = options.programFolder + u'/' + databaseFiles::vehicles;
    if (!fresh(path, options.overwrite))
        return;
    Database db(path);
    db.exec(
        "CREATE TABLE auta (id INTEGER, NRREJ VARCHAR(10), NRREJWEW VARCHAR(10), MARKA VARCHAR(30), "
        "PRZEZNACZENIE VARCHAR(40), NRSIL VARCHAR(30), NRNAD VARCHAR(30), NRINW VARCHAR(20), NRDOW VARCHAR(20), "
        "NRKARTY VARCHAR(20), ROKPR VARCHAR(4), DATAREJ DATE, KOLOR VARCHAR(20), DOPMASA VARCHAR(10), "
        "MASAWL VARCHAR(10), LADOWNOSC VARCHAR(10), UDZWIG VARCHAR(10), RODZAJOPP VARCHAR(20), "
        "RODZOPT VARCHAR(20), POJEMNOSC VARCHAR(10), LICZPAS VARCHAR(3), RODZPAL VARCHAR(15), "
        "SPALANIE VARCHAR(10), UWAGI TEXT, PRZEBIEG VARCHAR(10));"
        "CREATE TABLE oc (id INTEGER, WAZNADO DATE, UBEZPIECZYCIEL VARCHAR(40), NRPOLISY VARCHAR(30), WART NUMERIC);"
        "CREATE TABLE ac (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NR VARCHAR(30), WART NUMERIC);"
        "CREATE TABLE nw (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NRPOLISY VARCHAR(30), WARTOSC NUMERIC);"
        "CREATE TABLE wineta (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NRPOLISY VARCHAR(30), WARTOSC NUMERIC);");
    // The tables are created either way. Without the sample fleet they stay empty and are
    // committed at once.
    if (!options.sampleFleet) {
        db.commit();
        return;
    }
    const char* insert =
        "INSERT INTO auta (id, NRREJ, MARKA, PRZEZNACZENIE, NRSIL, NRDOW, ROKPR, DATAREJ, KOLOR, "
        "POJEMNOSC, RODZPAL, UWAGI, PRZEBIEG) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // Every value, ids and numbers included, is bound as text.
    db.insert(insert, {"1", "WE 4521K", "Iveco Daily 35S14", "przewóz materiałów", "F1CE3481E", "DR/BAR/0012345",
                       "2016", "2016-05-12", "biały", "2998", "ON", "Hak holowniczy, skrzynia ładunkowa.", "214500"});
    db.insert(insert, {"2", "WE 7310M", "Volkswagen Crafter", "przewóz brygady", "CKU123456", "DR/BAR/0054321", "2019",
                       "2019-03-01", "srebrny", "1968", "ON", "", "98000"});
    db.insert(insert, {"3", "WPI 20CK", "Škoda Octavia", "samochód służbowy", "DKR998877", "DR/BAR/0099887", "2021",
                       "2021-09-20", "grafitowy", "1498", "PB95", "Przegląd co 30 000 km.", "45210"});
    // Policies around the day the demo is made: expired, due within days, due within weeks, far off.
    const QDate today = QDate::currentDate();
    // Dates are ISO yyyy-MM-dd offsets from today. For example, day(-5) is already past, and
    // day(9) falls due within days.
    const auto day = [&today](int days) {
        return today.addDays(days).toString(Qt::ISODate).toUtf8();
    };
    const char* oc = "INSERT INTO oc (id, WAZNADO, UBEZPIECZYCIEL, NRPOLISY, WART) VALUES (?,?,?,?,?)";
    db.insert(oc, {"1", day(150), "Towarzystwo Ubezpieczeń Budowlanych", "OC/2026/114", "1450"});
    db.insert(oc, {"2", day(9), "Towarzystwo Ubezpieczeń Budowlanych", "OC/2026/207", "1320"});
    db.insert(oc, {"3", day(-5), "Mazowieckie TU", "OC/2025/981", "980"});
    db.insert("INSERT INTO ac (id, WAZNA, UBEZP, NR, WART) VALUES (?,?,?,?,?)",
              {"1", day(25), "Mazowieckie TU", "AC/2026/044", "3100"});
    db.insert("INSERT INTO nw (id, WAZNA, UBEZP, NRPOLISY, WARTOSC) VALUES (?,?,?,?,?)",
              {"2", day(240), "Mazowieckie TU", "NW/2026/310", "120"});
    // Vignettes are often written the Polish way.
    db.insert("INSERT INTO wineta (id, WAZNA, UBEZP, NRPOLISY, WARTOSC) VALUES (?,?,?,?,?)",
              {"1", today.addDays(12).toString(QStringLiteral("dd.MM.yyyy")).toUtf8(), "Národní dálniční známka",
               "CZ/2026/5521", "440"});
    db.commit();
}

// The program and, where the build made one, its browser engine `werant_browser.so`, which the program
// looks for beside itself first: a copied program folder shows web pages in its own browser sheet.
void copyProgram(const Options& options)
{
    const QFileInfo program(options.program);
    QStringList files{program.filePath()};
    // The engine is looked for beside the program, and it is copied only when it is a regular
    // file.
    const QString engine = program.dir().filePath(QStringLiteral("werant_browser.so"));
    if (QFileInfo(engine).isFile())
        files.append(engine);
    for (const QString& file : files) {
        const QString target = QDir(options.programFolder).filePath(QFileInfo(file).fileName());
        // QFile::copy does not overwrite an existing target, so the old copy is removed first.
        // This is why the program is always replaced.
        QFile::remove(target);
        QFile source(file);
        if (!source.copy(target))
            throw std::runtime_error(source.errorString().toStdString() + ": " + file.toStdString() + " -> " +
                                     target.toStdString());
    }
}

}  // namespace

void make(const Options& options)
{
    // mkpath also makes missing parents. It returns false only when the folder cannot be made, and
    // then nothing else is written.
    if (!QDir().mkpath(options.programFolder))
        throw std::runtime_error("cannot create " + options.programFolder.toStdString());
    makeDocuments(options);
    makeTree(options);
    makeDeclarations(options);
    makeCounter(options);
    makeVehicles(options);
    // An empty program path skips the copy, so the folder holds only data files.
    if (!options.program.isEmpty())
        copyProgram(options);
}

void make(const QString& programFolder, int documents)
{
    // Every other option keeps its default: no server folder, no overwrite, the sample fleet, data
    // version 1 and no program copy.
    Options options;
    options.programFolder = programFolder;
    options.documents = documents;
    make(options);
}

}  // namespace werant::demo

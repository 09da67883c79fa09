#include "fdb.h"

#include "common/error.h"
#include "statement.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <memory>

namespace werant::data {

namespace {

const QString documentsSql = QStringLiteral("select * from dokumenty");

std::filesystem::path native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The first value `sql` answers (empty when no row); throws with SQLite's message when it fails.
QString firstValue(sqlite3* database, const char* sql)
{
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &prepared, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(database)));
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(prepared, sqlite3_finalize);
    const int stepped = sqlite3_step(prepared);
    if (stepped == SQLITE_DONE)
        return {};
    if (stepped != SQLITE_ROW)
        throw Error(QString::fromUtf8(sqlite3_errmsg(database)));
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0)));
}

// Throws, in SQLite's words, unless the file at `path` opens read-only, passes SQLite's quick check
// (its answer is "ok" alone, or the problems found) and has a readable table dokumenty.
void checkDeclarations(const QString& path)
{
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> database(handle, sqlite3_close_v2);
    if (opened != SQLITE_OK)
        throw Error(QString::fromUtf8(handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(opened)));
    const QString check = firstValue(handle, "PRAGMA quick_check");
    if (check != QLatin1String("ok"))
        throw Error(check);
    firstValue(handle, "select * from dokumenty limit 1");
}

}  // namespace

Tfdb::Tfdb(QString programFolder, QObject* parent)
    : QObject(parent),
      addok(QStringLiteral("addok"), adConnection1, documentsSql, Query::Mode::Direct, this),
      addekl(QStringLiteral("addekl"), aDConnection3, documentsSql, Query::Mode::Direct, this),
      adprac(QStringLiteral("adprac"), adConnection1, documentsSql, Query::Mode::Direct, this),
      adid(QStringLiteral("adid"), adConnection2, QStringLiteral("select * from id"), Query::Mode::Direct, this),
      adauta(QStringLiteral("adauta"), aDConnection4, QStringLiteral("select * from auta"), Query::Mode::Held, this),
      adac(QStringLiteral("adac"), aDConnection4, QStringLiteral("select * from ac"), Query::Mode::Held, this),
      adoc(QStringLiteral("adoc"), aDConnection4, QStringLiteral("select * from oc"), Query::Mode::Held, this),
      adnw(QStringLiteral("adnw"), aDConnection4, QStringLiteral("select * from nw"), Query::Mode::Held, this),
      adwin(QStringLiteral("adwin"), aDConnection4, QStringLiteral("select * from wineta"), Query::Mode::Held, this),
      adspoz(QStringLiteral("adspoz"), adConnection1, documentsSql, Query::Mode::Direct, this),
      adkontr(QStringLiteral("adkontr"), adConnection1, documentsSql, Query::Mode::Direct, this),
      adzatr(QStringLiteral("adzatr"), adConnection1, documentsSql, Query::Mode::Direct, this),
      adakta(QStringLiteral("adakta"), adConnection1, documentsSql, Query::Mode::Direct, this),
      adl4(QStringLiteral("adl4"), adConnection1, documentsSql, Query::Mode::Direct, this),
      adurlopy(QStringLiteral("adurlopy"), adConnection1, documentsSql, Query::Mode::Direct, this),
      Datadok(QStringLiteral("Datadok"), &addok, this),
      Datadekl(QStringLiteral("Datadekl"), &addekl, this),
      Dataauta(QStringLiteral("Dataauta"), &adauta, this),
      Dataac(QStringLiteral("Dataac"), &adac, this),
      Dataoc(QStringLiteral("Dataoc"), &adoc, this),
      Datanw(QStringLiteral("Datanw"), &adnw, this),
      Datawin(QStringLiteral("Datawin"), &adwin, this),
      Dataprac(QStringLiteral("Dataprac"), nullptr, this),
      DataKONTR(QStringLiteral("DataKONTR"), nullptr, this),
      Datakta(QStringLiteral("Datakta"), nullptr, this),
      Datazatr(QStringLiteral("Datazatr"), nullptr, this),
      Dataspoz(QStringLiteral("Dataspoz"), nullptr, this),
      Datal4(QStringLiteral("Datal4"), nullptr, this),
      Dataurlopy(QStringLiteral("Dataurlopy"), nullptr, this),
      Dataid(QStringLiteral("Dataid"), nullptr, this),
      programFolder_(std::move(programFolder))
{
    setObjectName(QStringLiteral("fdb"));
}

Tfdb::~Tfdb() = default;

QString Tfdb::pathOf(const QString& fileName) const
{
    return programFolder_ + QDir::separator() + fileName;
}

void Tfdb::swapPendingDeclarations()
{
    const QString pending = pathOf(QStringLiteral("deklaracje.db.NEW"));
    if (!QFile::exists(pending))
        return;
    const QString target = pathOf(QStringLiteral("deklaracje.db"));
    try {
        checkDeclarations(pending);
    } catch (const Error& defect) {
        throw Error(QStringLiteral("Plik %1 jest uszkodzony albo nie jest bazą deklaracji (%2). Program pracuje "
                                   "dalej z dotychczasową bazą %3; oba pliki zostały bez zmian.")
                        .arg(pending, defect.message(), target));
    }

    // The copy waits under a temporary name until the swap is done, so a failed swap leaves the
    // previous "deklaracje.db.old" as it was.
    const QString kept = pathOf(QStringLiteral("deklaracje.db.old"));
    const QString keeping = kept + QStringLiteral(".tmp");
    const bool replacing = QFile::exists(target);
    QFile::remove(keeping);
    if (replacing && !QFile::copy(target, keeping)) {
        QFile::remove(keeping);
        throw Error(
            QStringLiteral("Nie można zachować kopii pliku %1 przed zastąpieniem go plikiem %2").arg(target, pending));
    }
    // One rename replaces the target on every system, so there is no moment without a declarations
    // database: when it fails, the old file is still in place and the new one waits for the next start.
    std::error_code error;
    std::filesystem::rename(native(pending), native(target), error);
    if (error) {
        QFile::remove(keeping);
        throw Error(QStringLiteral("Nie można zastąpić pliku %1 plikiem %2: %3")
                        .arg(target, pending, QString::fromLocal8Bit(error.message())));
    }
    if (!replacing)
        return;
    std::filesystem::rename(native(keeping), native(kept), error);
    if (error)
        throw Error(QStringLiteral("Baza deklaracji %1 została zastąpiona, ale poprzedniej nie można zachować jako %2: "
                                   "%3 (jest w pliku %4)")
                        .arg(target, kept, QString::fromLocal8Bit(error.message()), keeping));
}

void Tfdb::connectDocuments(const QString& fileName)
{
    adConnection1.setDatabase(pathOf(fileName));
    adConnection1.connect();
}

void Tfdb::connectOthers()
{
    for (auto [connection, file] : {std::pair{&adConnection2, "selvo.db"}, std::pair{&aDConnection3, "deklaracje.db"},
                                    std::pair{&aDConnection4, "auta.db"}}) {
        connection->setDatabase(pathOf(QString::fromLatin1(file)));
        connection->connect();
    }
}

void Tfdb::openStartupQueries()
{
    for (Query* query : {&addok, &addekl, &adprac, &adid, &adauta, &adac, &adoc, &adnw, &adwin})
        query->open();
}

void Tfdb::seedCounter()
{
    if (adid.recordCount() > 0)
        return;
    adid.insert();
    adid.setField(QStringLiteral("id"), 1);
    adid.save();
}

qint32 Tfdb::readCounter()
{
    adid.first();
    const QVariant value = adid.field(QStringLiteral("id"));
    if (value.isNull())
        throw Error(QStringLiteral("Pole id licznika identyfikatorów jest puste i nie jest liczbą całkowitą"));
    bool ok = false;
    const qlonglong number = value.toString().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą (pole id licznika identyfikatorów)")
                        .arg(value.toString()));
    return qint32(number);
}

qint32 Tfdb::newVehicleIdentifier()
{
    qint64 candidate = readCounter();
    Statement held(aDConnection4,
                   "select distinct cast(id as integer) from auta where cast(id as integer) >= ? order by 1");
    held.bind(1, candidate);
    while (held.step() && held.value(0).toLongLong() == candidate)
        ++candidate;
    if (candidate > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("Licznik identyfikatorów osiągnął największą wartość (%1)").arg(candidate - 1));
    return qint32(candidate);
}

void Tfdb::advanceCounter()
{
    adid.first();
    if (!adid.field(QStringLiteral("id")).isNull()) {
        const qint32 current = readCounter();
        if (current == std::numeric_limits<qint32>::max())
            throw Error(QStringLiteral("Licznik identyfikatorów osiągnął największą wartość (%1)").arg(current));
        adid.edit();
        adid.setField(QStringLiteral("id"), current + 1);
        adid.save();
    }
    adid.close();
    adid.open();
}

}  // namespace werant::data

/*
 * Builds the data module. Each query is bound when it is built to one of four connections and a
 * fixed select. Seven data sources point at queries, and the other eight point at none.
 * connectDocuments aims every document query at a file, and connectOthers opens the identifier,
 * declarations and vehicles files. connectRegister moves the counter, fleet and policy queries
 * onto server tables, so connectOthers then skips their local files. Once the register is
 * connected, a socket notifier turns the server's notifications into signals. A lost link disables
 * that notifier until reconnectRegister listens again.
 */
#include "fdb.h"

#include "common/database_files.h"
#include "common/error.h"
#include "declarations_swap.h"
#include "register_schema.h"
#include "server_table.h"

#include "common/guard.h"

#include <QDir>
#include <QSocketNotifier>

#include <limits>

namespace werant::data {

namespace {

// One select shared by every query over dokumenty, in the document and the declarations databases
// alike. Its plain whole-table form is what lets a Query find the table name it writes back to.
const QString documentsSql = QStringLiteral("select * from dokumenty");

}  // namespace

// Members are built in their order in the class: connections, then queries, then data sources. So
// each query's connection and each data source's query already exist when they are used here.
// Direct queries write each posted row at once. Held ones, the fleet and policy tables, keep their
// changes until save().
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

// The native separator is always added, so a folder given with a trailing separator would yield a
// doubled one.
QString Tfdb::pathOf(const QString& fileName) const
{
    return programFolder_ + QDir::separator() + fileName;
}

void Tfdb::swapPendingDeclarations()
{
    data::swapPendingDeclarations(programFolder_);
}

void Tfdb::checkCatalogue(const QString& path)
{
    data::checkCatalogue(path);
}

// Only adConnection1 changes. Every document query (addok, adprac, adspoz and the rest) uses it,
// so they all follow the new file.
void Tfdb::connectDocuments(const QString& fileName)
{
    adConnection1.setDatabase(pathOf(fileName));
    adConnection1.connect();
}

void Tfdb::connectOthers()
{
    // Goes in the order identifier, declarations, vehicles. A throw from one connect leaves the
    // later connections as they were.
    for (auto [connection, file] :
         {std::pair{&adConnection2, databaseFiles::counter}, std::pair{&aDConnection3, databaseFiles::declarations},
          std::pair{&aDConnection4, databaseFiles::vehicles}}) {
        // The register on the server is the only one: a local file beside it would fork it.
        if (register_ && connection != &aDConnection3)
            continue;
        connection->setDatabase(pathOf(file));
        connection->connect();
    }
}

// register_ is set only after the URI is accepted, the server is reached and it holds a register.
// Any throw before then leaves the program on its local files with nothing changed.
void Tfdb::connectRegister(const QString& uri, const QString& password)
{
    ServerConnection::checkUri(uri);
    auto server = std::make_unique<ServerConnection>(uri);
    server->connect(password);
    checkRegister(*server);
    register_ = std::move(server);
    // adid sits on adConnection2 and the rest on aDConnection4, the two connections connectOthers
    // skips once register_ is set. setHome closes each query, so its rows come from the server
    // table the next time it opens.
    for (auto [query, table] : {std::pair{&adid, "id"}, std::pair{&adauta, "auta"}, std::pair{&adac, "ac"},
                                std::pair{&adoc, "oc"}, std::pair{&adnw, "nw"}, std::pair{&adwin, "wineta"}})
        query->setHome(std::make_unique<ServerTable>(*register_, QString::fromLatin1(table)));
    listen();
}

void Tfdb::listen()
{
    register_->execScript(QByteArray("LISTEN ") + vehiclesChannel + "; LISTEN " + policiesChannel);
    // Any notifier from an earlier call is deleted first, so each call leaves exactly one notifier
    // watching the connection's current socket.
    delete notifier_;
    notifier_ = new QSocketNotifier(qintptr(register_->socket()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, guarded([this] {
                // The notifications are taken on every activation before the link is checked.
                // Channels that arrived together with the loss are still turned into signals
                // below.
                const QStringList channels = register_->notifications();
                // A lost server leaves the socket readable for good; the next use reports it.
                if (!register_->connected()) {
                    notifier_->setEnabled(false);
                    emit registerLinkChanged();
                }
                if (channels.contains(QLatin1String(vehiclesChannel)))
                    emit vehiclesChangedElsewhere();
                if (channels.contains(QLatin1String(policiesChannel)))
                    emit policiesChangedElsewhere();
            }));
}

// Without a register there is nothing to reconnect, so the call does nothing. The same
// ServerConnection connects again, so the server tables built over it in connectRegister keep
// serving the queries.
void Tfdb::reconnectRegister(const QString& password)
{
    if (!register_)
        return;
    register_->connect(password);
    checkRegister(*register_);
    // listen() subscribes the channels again on the new session and replaces the notifier that was
    // disabled when the link was lost.
    listen();
    emit registerLinkChanged();
}

// The other document queries, adspoz through adurlopy, are not opened here.
void Tfdb::openStartupQueries()
{
    for (Query* query : {&addok, &addekl, &adprac, &adid, &adauta, &adac, &adoc, &adnw, &adwin})
        query->open();
}

// recordCount() throws unless adid is open, so this must follow openStartupQueries. It also reads
// every row before counting. adid is Direct, so save() posts the new row and writes it at once.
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
    // With no rows, first() makes no row current. field() then reads position -1, which gives a
    // null value, refused below.
    adid.first();
    const QVariant value = adid.field(QStringLiteral("id"));
    if (value.isNull())
        throw Error(QStringLiteral("Pole id licznika identyfikatorów jest puste i nie jest liczbą całkowitą"));
    bool ok = false;
    // Read through its text so an integer or a numeric text parses alike. A value such as "1.5" or
    // "abc" fails toLongLong and throws.
    const qlonglong number = value.toString().toLongLong(&ok);
    // Parsed as 64-bit, so a value such as 3000000000 is seen as out of range instead of wrapping
    // into qint32.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą (pole id licznika identyfikatorów)")
                        .arg(value.toString()));
    return qint32(number);
}

}  // namespace werant::data

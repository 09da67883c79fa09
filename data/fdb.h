// The data module: the four database connections, every query over their tables and the data
// sources that grids and edit fields bind to, under the names the windows use.
#pragma once

#include "connection.h"
#include "data_source.h"
#include "query.h"
#include "server_connection.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

#include <memory>

namespace werant::data {

class Tfdb : public QObject {
    Q_OBJECT
public:
    // `programFolder` holds the database files, without a trailing separator.
    explicit Tfdb(QString programFolder, QObject* parent = nullptr);
    ~Tfdb() override;
    Q_DISABLE_COPY_MOVE(Tfdb)

    const QString& programFolder() const { return programFolder_; }
    QString pathOf(const QString& fileName) const;

    // data::swapPendingDeclarations for this program folder.
    void swapPendingDeclarations();
    // data::checkCatalogue.
    static void checkCatalogue(const QString& path);
    // Connects the document database to `fileName` (closing it first when it is open).
    void connectDocuments(const QString& fileName);
    // Connects the identifier, declarations and vehicles databases, in this order; with the register on a
    // server, only the declarations database.
    void connectOthers();
    // Keeps the vehicles, the policy tables and the identifier counter in the register on the PostgreSQL
    // server at `uri` instead of auta.db and selvo.db, and listens for changes made on other computers.
    // `password`, when given, serves this connection and is not kept. Throws with libpq's reason, for a URI
    // that holds a password, and when the server holds no register of this program's version. Call it
    // before the start-up queries open.
    void connectRegister(const QString& uri, const QString& password = {});
    // Connects to the register again after the server was lost; the queries keep their rows.
    void reconnectRegister(const QString& password = {});
    // The register's connection; null while the fleet lives in the local files.
    ServerConnection* registerServer() const { return register_.get(); }

signals:
    // Another computer saved vehicles in the register.
    void vehiclesChangedElsewhere();
    // Another computer saved policies or vignettes in the register.
    void policiesChangedElsewhere();
    // The link to the register was lost, or made again.
    void registerLinkChanged();

public:
    // Opens addok, addekl, adprac, adid, adauta, adac, adoc, adnw and adwin, in this order.
    void openStartupQueries();

    // Inserts the row with the value 1 when the identifier table has none.
    void seedCounter();
    // The value the next new record receives, from the first row of adid; throws for a null or
    // non-integer value and for one outside the 32-bit range.
    qint32 readCounter();

    Connection adConnection1{QStringLiteral("adConnection1")};
    Connection adConnection2{QStringLiteral("adConnection2")};
    Connection aDConnection3{QStringLiteral("aDConnection3")};
    Connection aDConnection4{QStringLiteral("aDConnection4")};

    Query addok;
    Query addekl;
    Query adprac;
    Query adid;
    Query adauta;
    Query adac;
    Query adoc;
    Query adnw;
    Query adwin;
    Query adspoz;
    Query adkontr;
    Query adzatr;
    Query adakta;
    Query adl4;
    Query adurlopy;

    DataSource Datadok;
    DataSource Datadekl;
    DataSource Dataauta;
    DataSource Dataac;
    DataSource Dataoc;
    DataSource Datanw;
    DataSource Datawin;
    DataSource Dataprac;
    DataSource DataKONTR;
    DataSource Datakta;
    DataSource Datazatr;
    DataSource Dataspoz;
    DataSource Datal4;
    DataSource Dataurlopy;
    DataSource Dataid;

private:
    QString programFolder_;
    // Listens for the server's word that another computer saved vehicles.
    void listen();

    std::unique_ptr<ServerConnection> register_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace werant::data

// The data module: the four database connections, every query over their tables and the data
// sources that grids and edit fields bind to, under the names the windows use.
#pragma once

#include "connection.h"
#include "data_source.h"
#include "query.h"

#include <QObject>
#include <QString>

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
    // Connects the identifier, declarations and vehicles databases, in this order.
    void connectOthers();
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
};

}  // namespace werant::data

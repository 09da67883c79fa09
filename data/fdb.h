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
    // The identifier of a new vehicle: the counter's value, unless a vehicle in the file already holds it
    // (its save went through but advancing the counter did not); then the next value no vehicle holds.
    // So an identifier is never handed out twice.
    qint32 newVehicleIdentifier();
    // Advances the first row of adid to the next value no vehicle holds and reopens adid: by one, unless
    // the counter stayed behind saved vehicles (a new one then took an identifier past it), so the next
    // add is offered a free value at once. A null value stays null, and the 32-bit maximum is refused
    // instead of wrapping around.
    void advanceCounter();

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
    // The first value from `from` on that no vehicle in the file holds; throws past the 32-bit maximum.
    qint32 firstFreeIdentifier(qint64 from);

    QString programFolder_;
};

}  // namespace werant::data

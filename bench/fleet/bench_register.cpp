// The vehicle register on a PostgreSQL server started for the run: opening the list of 10,000 vehicles
// beside psql reading the same table over the same loopback socket (and beside a bare libpq read), and
// saving one changed vehicle beside a bare libpq UPDATE of the same row.
#include "bench/support/bench_table.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/register_schema.h"
#include "data/server_connection.h"
#include "data/server_table.h"
#include "support/postgres_server.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

using namespace werant;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    test::PostgresServer server;
    if (!server.running()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.skipReason()));
        return 1;
    }
    const QString uri = server.freshDatabase();
    {
        data::ServerConnection setup(uri);
        setup.connect();
        data::initRegister(setup);
        setup.execScript(
            "INSERT INTO auta (id, \"NRREJ\", \"MARKA\", \"ROKPR\", \"DATAREJ\", \"KOLOR\", \"UWAGI\", "
            "\"PRZEBIEG\") SELECT n, 'WE ' || n, 'Iveco Daily 35S14', '2016', DATE '2016-05-12', "
            "'biały', 'Hak holowniczy, skrzynia ładunkowa.', (n * 7)::text "
            "FROM generate_series(1, 10000) AS n");
        setup.execScript("VACUUM ANALYZE auta");
    }
    constexpr int runs = 9;
    bench::printHeader();

    // Ours: connect and read the whole table into the vehicle query, as the program opens the list.
    data::Connection file(QStringLiteral("aDConnection4"));
    int rows = 0;
    const double ours = bench::medianMs(runs, [&] {
        data::ServerConnection connection(uri);
        connection.connect();
        data::Query adauta(QStringLiteral("adauta"), file, QStringLiteral("select * from auta"),
                           data::Query::Mode::Held);
        adauta.setHome(std::make_unique<data::ServerTable>(connection, QStringLiteral("auta")));
        adauta.open();
        rows = adauta.recordCount();
    });
    if (rows != 10000)
        std::fprintf(stderr, "the query read %d vehicles\n", rows);
    // psql over the same loopback port, its output thrown away; the password from the same file.
    const double psql = bench::medianMs(runs, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), uri, QStringLiteral("-c"),
                                               QStringLiteral("select * from auta")});
        process.waitForFinished(60000);
        if (process.exitCode() != 0)
            std::fprintf(stderr, "psql failed\n");
    });
    bench::printTimes("list of 10,000 vehicles: connect and read", ours, psql, "≤ 1.5× psql -c");
    const double bare = bench::medianMs(runs, [&] {
        data::ServerConnection connection(uri);
        connection.connect();
        const data::ServerResult result = connection.exec("select * from auta");
        if (result.rows() != 10000)
            std::fprintf(stderr, "libpq read %d vehicles\n", result.rows());
    });
    bench::printTimes("list of 10,000 vehicles: against a bare libpq read", ours, bare, "—");

    // Saving one changed vehicle on an open connection: ours is one prepared statement that checks the
    // row's version and returns what the server set (the written columns and the bookkeeping).
    data::ServerConnection connection(uri);
    connection.connect();
    data::Query adauta(QStringLiteral("adauta"), file, QStringLiteral("select * from auta"), data::Query::Mode::Held);
    adauta.setHome(std::make_unique<data::ServerTable>(connection, QStringLiteral("auta")));
    adauta.open();
    adauta.setCurrentRow(5000);
    int change = 0;
    const double save = bench::medianMs(runs * 5, [&] {
        adauta.edit();
        adauta.setField(QStringLiteral("NRREJ"), QStringLiteral("WE %1").arg(++change));
        adauta.save();
    });
    const double update = bench::medianMs(runs * 5, [&] {
        connection.exec("UPDATE auta SET \"NRREJ\" = $1 WHERE klucz = $2",
                        {QStringLiteral("WE %1").arg(++change), 5001});
    });
    bench::printTimes("save of one vehicle", save, update, "≤ 2× a bare libpq UPDATE");
    // The same UPDATE prepared once and only executed, as ours is.
    const double preparedUpdate = bench::medianMs(runs * 5, [&] {
        connection.execPrepared("UPDATE auta SET \"NRREJ\" = $1 WHERE klucz = $2",
                                {QStringLiteral("WE %1").arg(++change), 5001});
    });
    bench::printTimes("save of one vehicle: against a prepared bare UPDATE", save, preparedUpdate, "—");
    return 0;
}

// A program that adds vehicles to a register on a server the way a user does: "Dodaj ", a registration
// number typed, "Ok". Two of them run at once in the tests. Arguments: program folder, register URI,
// how many vehicles, a prefix for their registration numbers. Ends with 1 and the reason on an error.
#include "common/guard.h"
#include "data/fdb.h"
#include "fleet/tdauta.h"
#include "fleet/vehicle_identifiers.h"
#include "fleet/vehicle_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace werant;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: register_adder FOLDER URI COUNT PREFIX\n");
        return 2;
    }
    setErrorHandler([](const QString& text) {
        std::fprintf(stderr, "register_adder: %s\n", text.toUtf8().constData());
        std::exit(1);
    });
    int failures = 0;
    guard([&] {
        data::Tfdb fdb(arguments[1]);
        fdb.connectRegister(arguments[2]);
        fdb.connectDocuments(QStringLiteral("trovix.db"));
        fdb.connectOthers();
        fdb.openStartupQueries();
        fdb.seedCounter();
        fleet::Tdauta dauta(fdb, [&fdb] { fleet::advanceCounter(fdb); });
        fleet::VehicleSheet sheet(fdb, dauta);
        int number = 0;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, &dauta, [&] {
            if (!dauta.isVisible())
                return;
            dauta.findChild<QLineEdit*>(QStringLiteral("NRREJ"))->setText(arguments[4] + QString::number(++number));
            dauta.findChild<QPushButton*>(QStringLiteral("AdvGlowButton25"))->click();
        });
        typist.start(0);
        const int count = arguments[3].toInt();
        for (int added = 0; added < count; ++added)
            sheet.AdvGlowButton40Click();
        failures = number == count ? 0 : 1;
    });
    return failures;
}

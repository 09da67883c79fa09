// The program's window for the screen reader test: a demo program folder, the edition that offers every
// ribbon page, the sheet given as the only argument shown; on the vehicle sheet the list has the keyboard.
// It runs until it is ended.
#include "app/application.h"
#include "app/program.h"
#include "fleet/vehicle_sheet.h"
#include "tools/demo/demo_folder.h"
#include "widgets/db_grid.h"

#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    werant::Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int sheet = arguments.size() > 1 ? arguments.at(1).toInt() : 0;
    QTemporaryDir folder;
    werant::demo::make(folder.path());
    QDir::setCurrent(folder.path());
    werant::Program program(folder.path(), QStringLiteral("Trovix ZR"));
    program.gl.resize(1200, 800);
    program.gl.show();
    program.gl.showSheet(sheet);
    if (sheet == werant::fleet::VehicleSheet::sheetNumber)
        program.gl.vehicles()->DBGrid6()->setFocus();
    return werant::Application::exec();
}

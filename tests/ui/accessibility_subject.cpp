// The program's window for the screen reader test: a demo program folder, the edition that offers every
// ribbon page, the sheet given as the only argument shown with its list holding the keyboard. On the
// documents sheet the list is narrowed to the first category, as a click on it would. It runs until it
// is ended.
#include "app/application.h"
#include "app/program.h"
#include "catalogue/catalogue_sheet.h"
#include "fleet/vehicle_sheet.h"
#include "tools/demo/demo_folder.h"
#include "widgets/db_grid.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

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
    if (sheet == werant::documents::CatalogueSheet::sheetNumber) {
        werant::documents::CatalogueSheet& catalogue = *program.features.catalogue;
        QTreeView* tree = catalogue.TreeView2();
        tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        catalogue.TreeView2Click();
        catalogue.DBGrid2()->setFocus();
    }
    return werant::Application::exec();
}

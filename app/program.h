// Every object of the program, created once in a fixed order and kept until the program ends: the main
// window first, so it is the application's main window, then the data module, then the features (the
// dialogs and the sheets), which the main window then places and binds to its ribbon.
#pragma once

#include "catalogue/tszukdok.h"
#include "data/fdb.h"
#include "program_folder.h"
#include "ui/main/features.h"
#include "ui/main/tgl.h"

#include <QString>

namespace werant {

class Program {
public:
    // In the installed layout the package manager owns the program's files: the update check only tells.
    Program(const QString& programFolder, const QString& buildTitle,
            ProgramFolder::Layout layout = ProgramFolder::Layout::Portable);
    Q_DISABLE_COPY_MOVE(Program)

    ui::Tgl gl;
    data::Tfdb fdb;
    ui::Features features;
};

}  // namespace werant

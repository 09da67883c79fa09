// Where the companion programs started from the ribbon lie: the maker's tools under the program
// folder's "dodatki", and the system's text editor.
#pragma once

#include <QString>
#include <QStringList>

namespace werant::links {

enum class AddOn {
    Scheduler,       // "Terminarz"
    CostEstimation,  // "Kostra ZR", "Kalkulator", "Faktury ZR", "Kosztorysy"
    Calculations,    // "Kalkulacje ZR", "Wyceny"
};

// The add-on's program file below `programFolder`, with the system's separators.
QString addOnProgram(const QString& programFolder, AddOn addOn);

// A program to start, with its arguments.
struct ProgramCall {
    QString program;
    QStringList arguments;
};

// The text editor "Notatnik" starts: the first of the desktops' usual plain text editors found on the
// search path; failing that, the desktop's default application for plain text, as `xdg-mime` names it;
// failing that, $VISUAL or else $EDITOR in a terminal. Throws werant::Error, saying where it looked,
// when there is none of them.
ProgramCall textEditor();

}  // namespace werant::links

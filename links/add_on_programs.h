// Where the companion programs started from the ribbon lie: the maker's tools under the program
// folder's "dodatki", and the system's text editor.
#pragma once

#include <QString>

namespace werant::links {

enum class AddOn {
    Scheduler,       // "Terminarz"
    CostEstimation,  // "Kostra ZR", "Kalkulator", "Faktury ZR", "Kosztorysy"
    Calculations,    // "Kalkulacje ZR", "Wyceny"
};

// The add-on's program file below `programFolder`, with the system's separators.
QString addOnProgram(const QString& programFolder, AddOn addOn);

// "notepad.exe" in `windowsFolder` (with or without its closing separator); the bare name, for the
// system to look up, when the Windows folder is not known.
QString notepadProgram(const QString& windowsFolder);

// The text editor "Notatnik" starts: Notepad from the Windows folder on Windows; elsewhere the first
// of the desktops' usual plain text editors found on the search path (empty when there is none).
QString textEditorProgram();

}  // namespace werant::links

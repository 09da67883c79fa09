// The command line: --help, --version, --program-folder DIR and --backup DIR; also the application's name, version
// and desktop file name, which the window system uses to match the window with its menu entry.
#pragma once

#include "common/edition.h"

#include <QList>
#include <QString>

#include <optional>

class QCoreApplication;

namespace werant {

// Sets the application's name, version and desktop file name; callable before the application object.
void describeApplication();

struct CommandLine {
    QString programFolder;               // --program-folder, empty when not given
    std::optional<QString> registerUri;  // --register, none when not given (empty: back to the local files)

    // The first line of --help: what the build's edition offers. The update check is named only where
    // the build can check (it carries the maker's update key).
    static QString summary(const QList<edition::Feature>& features, bool checksUpdates);

    // --help and --version print their answer and end the process, before the application object (and
    // with it the window system) is made, and without touching any file. Returns when neither is asked.
    static void answerInformationRequests(int argc, char** argv);
    // --backup DIR writes a copy of the firm's databases into DIR without a window and ends the process:
    // with 0 when the copy is written, otherwise with 1 and the reason on the error output (also when a
    // running program holds the program folder). Returns when it is not asked.
    static void answerBackupRequest(int argc, char** argv);
    // --init-register, --import-register FILE and --export-register FILE work on the register named by
    // --register URI (or kept in the settings) without a window and end the process: with 0 and what was
    // done on the standard output, otherwise with 1 and the reason on the error output. The password
    // comes from libpq's own sources, or is asked for on the terminal without echo. Returns when none is
    // asked.
    static void answerRegisterRequests(int argc, char** argv);
    // Reads the options left once the application object has taken Qt's own; a wrong option prints its
    // reason and ends the process.
    static CommandLine read(const QCoreApplication& application);
};

}  // namespace werant

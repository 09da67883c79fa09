/*
 * Turns the command line either into a one-off job that ends the process or into the settings a
 * normal start uses. setUp declares every option on a QCommandLineParser and builds the help text
 * from the build's edition. process runs that parser and answers --help and --version. The three
 * answer functions first scan argv by hand, so a QCoreApplication is made only when their option
 * is present; they then do the backup or register work and end with std::exit. read returns what a
 * normal start needs: the program folder and, when given, the register address.
 */
#include "command_line.h"

#include "common/edition.h"
#include "common/error.h"
#include "data/register_schema.h"
#include "data/register_transfer.h"
#include "data/server_connection.h"
#include "fleet/backups.h"
#include "program_folder.h"
#include "ui/main/register_setting.h"
#include "update/signing.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace werant {

namespace {

// Option names shared by setUp, which declares them, and by the code that reads their values.
// answerBackupRequest and answerRegisterRequests also spell the same names as C strings in their
// argv scans, so renaming an option means changing those too.
const QString folderOptionName = QStringLiteral("program-folder");
const QString backupOptionName = QStringLiteral("backup");
const QString registerOptionName = QStringLiteral("register");
const QString initRegisterOptionName = QStringLiteral("init-register");
const QString importRegisterOptionName = QStringLiteral("import-register");
const QString exportRegisterOptionName = QStringLiteral("export-register");

// One phrase per edition feature for the first line of --help. The switch names every enumerator,
// so the empty string after it is returned only for a value outside them.
QString featureText(edition::Feature feature)
{
    switch (feature) {
    case edition::Feature::Catalogue:
        return QStringLiteral("katalog dokumentów i pobrane dokumenty");
    case edition::Feature::Declarations:
        return QStringLiteral("e-deklaracje");
    case edition::Feature::Vehicles:
        return QStringLiteral("rejestr samochodów firmy");
    case edition::Feature::WebPages:
        return QStringLiteral("serwisy internetowe");
    case edition::Feature::AddOnPrograms:
        return QStringLiteral("programy dodatkowe");
    case edition::Feature::UpdateCheck:
        return QStringLiteral("sprawdzanie aktualizacji");
    }
    return {};
}

// Every entry point declares the same options here, so all of them accept and reject the same
// command line. The description's first line comes from summary, which names the update check only
// when the build carries a public update key. The rest lists the database files that make a folder
// portable, the user folder, and the shipped folder beside the executable.
void setUp(QCommandLineParser& parser)
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    parser.setApplicationDescription(
        CommandLine::summary(edition::features(edition::buildTitle()), !update::signing::builtInPublicKey().isEmpty()) +
        QStringLiteral("\n\n"
                       "Folder programu (bazy danych, tree.txt, Pobrane) wybierany jest przy starcie:\n"
                       "  - przenośny: folder podany w --program-folder albo folder, w którym leży plik programu, "
                       "jeśli są w nim bazy danych programu (%1);\n"
                       "  - zainstalowany: w pozostałych przypadkach folder użytkownika %2, który przy pierwszym "
                       "uruchomieniu dostaje pliki startowe z %3 (pliki firmy nie są zastępowane, a katalog "
                       "dokumentów, deklaracje i drzewo kategorii tylko ich nowszą wersją z %3).")
            .arg(ProgramFolder::databaseFiles(edition::buildTitle()).join(QStringLiteral(", ")),
                 ProgramFolder::userFolder(), ProgramFolder::shippedFolder(executableFolder)));
    // Declared as plain options and answered in process, where showHelp and showVersion print
    // their text and end the process.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Pokazuje tę pomoc i kończy pracę.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Pokazuje wersję programu i kończy pracę.")));
    parser.addOption(QCommandLineOption(folderOptionName, QStringLiteral("Używa folderu programu <folder>."),
                                        QStringLiteral("folder")));
    parser.addOption(QCommandLineOption(
        backupOptionName,
        QStringLiteral("Zapisuje spójną kopię baz %1 w folderze <folder>, bez okna, i kończy pracę. Gdy program "
                       "pracuje na tym folderze programu, kopii nie robi: jego kopie zapasowe są w folderze %2 "
                       "folderu programu.")
            .arg(fleet::Backups::databaseFiles().join(QStringLiteral(" i ")), fleet::Backups::folderName()),
        QStringLiteral("folder")));
    // An empty value is accepted: read passes it on as an empty address, and an empty address
    // means the local files.
    parser.addOption(QCommandLineOption(
        registerOptionName,
        QStringLiteral("Trzyma pojazdy, polisy i licznik identyfikatorów we wspólnym rejestrze firmy na serwerze "
                       "PostgreSQL o adresie <adres> (np. postgresql://biuro@serwer/rejestr) i zapamiętuje go w "
                       "ustawieniach. Hasła nie podaje się w adresie: program pyta o nie przy starcie albo bierze "
                       "je z ~/.pgpass lub PGPASSWORD. Pusty adres wraca do plików folderu programu."),
        QStringLiteral("adres")));
    // Takes no value; it only selects the init step in workOnRegister.
    parser.addOption(QCommandLineOption(
        initRegisterOptionName, QStringLiteral("Zakłada rejestr pojazdów w pustej bazie na serwerze i kończy pracę.")));
    parser.addOption(QCommandLineOption(
        importRegisterOptionName,
        QStringLiteral("Przenosi pojazdy z pliku <plik> (auta.db; licznik z selvo.db obok) do pustego rejestru na "
                       "serwerze, w jednej transakcji, i kończy pracę. Pliki zostają, jakie były."),
        QStringLiteral("plik")));
    parser.addOption(
        QCommandLineOption(exportRegisterOptionName,
                           QStringLiteral("Zapisuje rejestr z serwera do nowego pliku SQLite <plik> i kończy pracę."),
                           QStringLiteral("plik")));
}

// Asks for the register's password on the terminal, without echo; empty without a terminal.
QString terminalPassword(const QString& shownUri)
{
    // Without a terminal on standard input nothing is asked. The empty result makes workOnRegister
    // rethrow PasswordNeeded.
    if (isatty(STDIN_FILENO) == 0)
        return {};
    std::fprintf(stderr, "Hasło do rejestru pojazdów (%s): ", shownUri.toLocal8Bit().constData());
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    // Echo is off only while the one line is read. The saved settings are put back right after,
    // whether or not a line came, and TCSAFLUSH discards input typed before the prompt.
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    // fgets keeps at most 1023 bytes; the rest of a longer line stays unread on stdin.
    char line[1024] = {};
    const bool gotLine = std::fgets(line, sizeof line, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fprintf(stderr, "\n");
    QString password = gotLine ? QString::fromLocal8Bit(line) : QString();
    // The buffer is zeroed once its text has been copied into the QString.
    std::memset(line, 0, sizeof line);
    // Removes the newline that fgets keeps, and a carriage return before it.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

// Does what the register options ask on the register at `uri`; returns what to print.
QString workOnRegister(const QCommandLineParser& parser, const QString& uri)
{
    // Empty means that neither --register nor the kept setting named a server. This is checked
    // before any connection is tried.
    if (uri.isEmpty())
        throw Error(QStringLiteral("Nie podano rejestru pojazdów: dodaj --register ADRES."));
    data::ServerConnection::checkUri(uri);
    data::ServerConnection server(uri);
    // The first attempt uses libpq's own password sources. The terminal is asked only when the
    // server demands a password, and an empty answer rethrows the original PasswordNeeded.
    try {
        server.connect();
    } catch (const data::PasswordNeeded&) {
        const QString password = terminalPassword(data::ServerConnection::shownUri(uri));
        if (password.isEmpty())
            throw;
        server.connect(password);
    }
    // Steps run in a fixed order, init before import and export, so one command can create the
    // register and then fill it. Each finished step adds one line to the printed result.
    QStringList done;
    if (parser.isSet(initRegisterOptionName)) {
        data::initRegister(server);
        done.append(
            QStringLiteral("Rejestr pojazdów na serwerze jest gotowy (wersja %1).").arg(data::registerSchemaVersion));
    }
    if (parser.isSet(importRegisterOptionName)) {
        // Import and export check the register first; init does not.
        data::checkRegister(server);
        const QString file = parser.value(importRegisterOptionName);
        done.append(QStringLiteral("Przeniesiono z %1 do rejestru na serwerze: %2.")
                        .arg(file, data::importRegister(server, file).text()));
    }
    if (parser.isSet(exportRegisterOptionName)) {
        data::checkRegister(server);
        const QString file = parser.value(exportRegisterOptionName);
        done.append(QStringLiteral("Zapisano rejestr z serwera do %1: %2.")
                        .arg(file, data::exportRegister(server, file).text()));
    }
    return done.join(QLatin1Char('\n'));
}

// Writes the copy for --backup into `target`; throws werant::Error with the reason.
void backUp(const QString& target, const QString& givenFolder)
{
    // The folder is chosen by the same rule as a normal start, so --backup together with
    // --program-folder copies the folder that such a start would use.
    const ProgramFolder folder =
        ProgramFolder::decide(QCoreApplication::applicationDirPath(), givenFolder, edition::buildTitle());
    if (!QFileInfo(folder.path).isDir())
        throw Error(QStringLiteral("Folder programu %1 nie istnieje.").arg(folder.path));
    const fleet::Backups backups(folder.path);
    // The program holds its databases for as long as it runs: what it has not saved yet is not in them.
    const ProgramFolderLock lock(folder.path);
    // The lock is held until writeTo returns. No program can start on the folder during the copy,
    // and a folder already held by a running program is refused; the message points to that
    // program's own backup folder.
    if (!lock.acquired())
        throw Error(QStringLiteral("Program jest uruchomiony w folderze %1; zamknij go albo użyj kopii z folderu %2.")
                        .arg(folder.path, backups.folder()));
    backups.writeTo(target);
}

// Reads the command line; answers --help and --version and ends the process there.
void process(QCommandLineParser& parser, const QCoreApplication& application)
{
    // parser.process ends the process with a message on an unknown option or a missing value, and
    // showHelp and showVersion also end it. So this returns only for a run that goes on.
    setUp(parser);
    parser.process(application);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
}

}  // namespace

// Keeps the order of `features`. For example, Catalogue, UpdateCheck and Vehicles with
// checksUpdates false give the catalogue phrase and the vehicles phrase joined by ", ".
QString CommandLine::summary(const QList<edition::Feature>& features, bool checksUpdates)
{
    QStringList offered;
    for (const edition::Feature feature : features) {
        if (feature != edition::Feature::UpdateCheck || checksUpdates)
            offered.append(featureText(feature));
    }
    return QStringLiteral("Asystent biura firmy budowlanej: %1.").arg(offered.join(QStringLiteral(", ")));
}

// Uses only static setters, so it can run before any application object exists. The name and
// version set here are what --version prints.
void describeApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("werant"));
    QCoreApplication::setApplicationVersion(edition::buildVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral(WERANT_APP_ID));
}

void CommandLine::answerInformationRequests(int argc, char** argv)
{
    // Only exact words match. A cluster such as -hv is not seen here; it reaches the parser in
    // read, which answers it there.
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-v", "--version"})
            asked = asked || std::strcmp(argv[i], option) == 0;
    }
    if (!asked)
        return;
    // Qt's Polish texts are loaded so that the parser's own messages appear in Polish. The
    // translator is a local, so it lasts only while this function runs.
    QCoreApplication application(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    QCommandLineParser parser;
    process(parser, application);
}

void CommandLine::answerBackupRequest(int argc, char** argv)
{
    bool asked = false;
    // Matches both --backup DIR and --backup=DIR.
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--backup") == 0 || std::strncmp(argv[i], "--backup=", 9) == 0;
    if (!asked)
        return;
    // After the backup the process ends with 1 and the message when backUp throws werant::Error,
    // and with 0 otherwise.
    const QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    process(parser, application);
    try {
        backUp(parser.value(backupOptionName), parser.value(folderOptionName));
    } catch (const Error& error) {
        std::fprintf(stderr, "werant: %s\n", error.message().toLocal8Bit().constData());
        std::exit(1);
    }
    std::exit(0);
}

void CommandLine::answerRegisterRequests(int argc, char** argv)
{
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        // Prefix matching catches both --import-register FILE and --import-register=FILE.
        for (const char* option : {"--init-register", "--import-register", "--export-register"})
            asked = asked || std::strncmp(argv[i], option, std::strlen(option)) == 0;
    }
    if (!asked)
        return;
    const QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    process(parser, application);
    try {
        // An address given with --register on this command line wins over the kept one. This path
        // does not save it to the settings.
        const QString uri =
            parser.isSet(registerOptionName) ? parser.value(registerOptionName) : ui::RegisterSetting::load();
        std::printf("%s\n", workOnRegister(parser, uri).toLocal8Bit().constData());
    } catch (const Error& error) {
        std::fprintf(stderr, "werant: %s\n", error.message().toLocal8Bit().constData());
        std::exit(1);
    }
    std::exit(0);
}

CommandLine CommandLine::read(const QCoreApplication& application)
{
    QCommandLineParser parser;
    process(parser, application);
    // programFolder is empty when the option is absent. registerUri is set only when --register
    // appears, even with an empty value, so main can tell "not given" from "back to the local
    // files".
    CommandLine given{parser.value(folderOptionName), std::nullopt};
    if (parser.isSet(registerOptionName))
        given.registerUri = parser.value(registerOptionName);
    return given;
}

}  // namespace werant

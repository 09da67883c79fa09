#include "command_line.h"

#include "common/edition.h"
#include "common/error.h"
#include "fleet/backups.h"
#include "program_folder.h"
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

namespace werant {

namespace {

const QString folderOptionName = QStringLiteral("program-folder");
const QString backupOptionName = QStringLiteral("backup");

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
}

// Writes the copy for --backup into `target`; throws werant::Error with the reason.
void backUp(const QString& target, const QString& givenFolder)
{
    const ProgramFolder folder =
        ProgramFolder::decide(QCoreApplication::applicationDirPath(), givenFolder, edition::buildTitle());
    if (!QFileInfo(folder.path).isDir())
        throw Error(QStringLiteral("Folder programu %1 nie istnieje.").arg(folder.path));
    const fleet::Backups backups(folder.path);
    // The program holds its databases for as long as it runs: what it has not saved yet is not in them.
    const ProgramFolderLock lock(folder.path);
    if (!lock.acquired())
        throw Error(QStringLiteral("Program jest uruchomiony w folderze %1; zamknij go albo użyj kopii z folderu %2.")
                        .arg(folder.path, backups.folder()));
    backups.writeTo(target);
}

// Reads the command line; answers --help and --version and ends the process there.
void process(QCommandLineParser& parser, const QCoreApplication& application)
{
    setUp(parser);
    parser.process(application);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
}

}  // namespace

QString CommandLine::summary(const QList<edition::Feature>& features, bool checksUpdates)
{
    QStringList offered;
    for (const edition::Feature feature : features) {
        if (feature != edition::Feature::UpdateCheck || checksUpdates)
            offered.append(featureText(feature));
    }
    return QStringLiteral("Asystent biura firmy budowlanej: %1.").arg(offered.join(QStringLiteral(", ")));
}

void describeApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("werant"));
    QCoreApplication::setApplicationVersion(edition::buildVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral(WERANT_APP_ID));
}

void CommandLine::answerInformationRequests(int argc, char** argv)
{
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-v", "--version"})
            asked = asked || std::strcmp(argv[i], option) == 0;
    }
    if (!asked)
        return;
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
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--backup") == 0 || std::strncmp(argv[i], "--backup=", 9) == 0;
    if (!asked)
        return;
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

CommandLine CommandLine::read(const QCoreApplication& application)
{
    QCommandLineParser parser;
    process(parser, application);
    return CommandLine{parser.value(folderOptionName)};
}

}  // namespace werant

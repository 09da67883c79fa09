// Lays out a demo program folder:
// make_demo <program folder> [--server <folder>] [--documents N] [--overwrite] [--program <file>]
//           [--no-sample-fleet] [--data-version N]
#include "demo_folder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // The application object must exist before arguments() can return the command line.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    werant::demo::Options options;
    const auto usage = [argv] {
        std::fprintf(stderr,
                     "usage: %s <program folder> [--server <folder>] [--documents N] [--overwrite] [--program <file>] "
                     "[--no-sample-fleet] [--data-version N]\n",
                     argv[0]);
        return 2;
    };
    // Options and the folder may come in any order. A flag without its value falls through:
    // "--server" as the last word starts with '-', so it ends in usage.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--server") && i + 1 < arguments.size()) {
            options.serverFolder = arguments[++i];
        } else if (argument == QLatin1String("--documents") && i + 1 < arguments.size()) {
            // No check here: a value that is not a number, such as "ten", gives 0.
            options.documents = arguments[++i].toInt();
        } else if (argument == QLatin1String("--program") && i + 1 < arguments.size()) {
            options.program = arguments[++i];
        } else if (argument == QLatin1String("--data-version") && i + 1 < arguments.size()) {
            bool number = false;
            options.dataVersion = arguments[++i].toInt(&number);
            // "abc" or "-1" both return usage's exit code 2.
            if (!number || options.dataVersion < 0)
                return usage();
        } else if (argument == QLatin1String("--overwrite")) {
            options.overwrite = true;
        } else if (argument == QLatin1String("--no-sample-fleet")) {
            options.sampleFleet = false;
        } else if (options.programFolder.isEmpty() && !argument.startsWith(QLatin1Char('-'))) {
            options.programFolder = argument;
        } else {
            return usage();
        }
    }
    if (options.programFolder.isEmpty())
        return usage();
    try {
        werant::demo::make(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Lays out a demo program folder: make_demo <program folder> [--server <folder>] [--documents N] [--overwrite]
#include "demo_folder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    werant::demo::Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--server") && i + 1 < arguments.size()) {
            options.serverFolder = arguments[++i];
        } else if (argument == QLatin1String("--documents") && i + 1 < arguments.size()) {
            options.documents = arguments[++i].toInt();
        } else if (argument == QLatin1String("--overwrite")) {
            options.overwrite = true;
        } else if (options.programFolder.isEmpty() && !argument.startsWith(QLatin1Char('-'))) {
            options.programFolder = argument;
        } else {
            std::fprintf(stderr, "usage: %s <program folder> [--server <folder>] [--documents N] [--overwrite]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.programFolder.isEmpty()) {
        std::fprintf(stderr, "usage: %s <program folder> [--server <folder>] [--documents N] [--overwrite]\n", argv[0]);
        return 2;
    }
    try {
        werant::demo::make(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}

// One main for every test executable: test paths, a fixed locale and the application type it needs.
#pragma once

#include <QLocale>
#include <QStandardPaths>
#include <QTest>

#define WERANT_TEST_MAIN(TestClass, ApplicationClass)  \
    int main(int argc, char** argv)                    \
    {                                                  \
        QStandardPaths::setTestModeEnabled(true);      \
        QLocale::setDefault(QLocale(QLocale::Polish)); \
        ApplicationClass application(argc, argv);      \
        TestClass test;                                \
        QTEST_SET_MAIN_SOURCE_PATH                     \
        return QTest::qExec(&test, argc, argv);        \
    }

// The program's first web link, as the user meets it: the main window's browser sheet is on screen, then
// the first page is asked for, which loads the browser engine. Prints "shown" when the page has loaded.
#include "links/browser_sheet.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    werant::links::BrowserSheet::prepareApplication();
    QApplication application(argc, argv);
    werant::links::BrowserSheet sheet;
    sheet.resize(1000, 700);
    sheet.show();
    QTimer::singleShot(0, &sheet, [&sheet] {
        sheet.load(QUrl(QString::fromLocal8Bit(qgetenv("BENCH_PAGE"))));
        QObject::connect(sheet.findChild<QWidget*>(QStringLiteral("WebBrowser1")), SIGNAL(loadFinished(bool)), qApp,
                         SLOT(quit()));
    });
    QApplication::exec();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// The floor for the first web page: a separate Qt WebEngine program that makes its shared OpenGL context
// at start, as Qt asks of programs linked to the engine, and shows one page. Prints "shown" when loaded.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWebEngineView view;
    view.resize(1000, 700);
    view.show();
    QObject::connect(&view, &QWebEngineView::loadFinished, &application, &QApplication::quit);
    view.load(QUrl(QString::fromLocal8Bit(qgetenv("BENCH_PAGE"))));
    QApplication::exec();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

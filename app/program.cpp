#include "program.h"

#include "update/update_check.h"

#include <QApplication>
#include <QIcon>

// Registered on demand: the icon lives in a static library.
static void registerApplicationIcon()
{
    Q_INIT_RESOURCE(app_icons);
}

namespace werant {

Program::Program(const QString& programFolder, const QString& buildTitle, ProgramFolder::Layout layout)
    : gl(programFolder, buildTitle),
      fdb(programFolder),
      dprac(&gl),
      dkontr(&gl),
      instr(&gl),
      szukdok(&gl),
      akta(&gl),
      dauta(
          fdb, [this] { gl.dodajid(); }, &gl),
      spozn(&gl),
      l44(&gl),
      urlopy1(&gl),
      zatrud(&gl)
{
    registerApplicationIcon();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/werant.svg")));
    // The personnel windows are reached from no ribbon page of any edition; they only hold their places.
    const std::pair<QDialog*, const char*> personnel[] = {
        {&dprac, "dprac"}, {&dkontr, "dkontr"},   {&akta, "akta"},    {&spozn, "spozn"},
        {&l44, "l44"},     {&urlopy1, "urlopy1"}, {&zatrud, "zatrud"}};
    for (const auto& [window, name] : personnel)
        window->setObjectName(QString::fromLatin1(name));
    gl.setUp(fdb, instr, szukdok, dauta);
    gl.updateCheck()->setInstallsUpdates(layout == ProgramFolder::Layout::Portable);
}

}  // namespace werant

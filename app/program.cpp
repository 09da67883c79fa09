#include "program.h"

#include "update/update_check.h"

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

/*
 * Turns the ribbon's launcher clicks into starts through the platform shell: three add-ons by
 * fixed paths below the program folder, and Notatnik by whatever editor textEditor finds.
 */
#include "add_ons.h"

#include "links/add_on_programs.h"
#include "platform/shell.h"

#include <QDir>

namespace werant::links {

AddOns::AddOns(QString programFolder, QObject* parent)
    : QObject(parent), programFolder_(QDir(programFolder).absolutePath())
{}

void AddOns::start(const QString& program)
{
    // An empty path starts nothing.
    if (!program.isEmpty())
        platform::Shell::instance().start(program, {});
}

void AddOns::AdvGlowButton36Click()
{
    start(addOnProgram(programFolder_, AddOn::Scheduler));
}

void AddOns::AdvGlowButton37Click()
{
    // textEditor throws Error when it finds no editor, and it is not caught here.
    const ProgramCall editor = textEditor();
    platform::Shell::instance().start(editor.program, editor.arguments);
}

void AddOns::AdvGlowButton39Click()
{
    start(addOnProgram(programFolder_, AddOn::CostEstimation));
}

void AddOns::AdvGlowButton48Click()
{
    start(addOnProgram(programFolder_, AddOn::Calculations));
}

}  // namespace werant::links

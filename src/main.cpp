// The program picks its mode here and does nothing else. --info, --help and --version run
// in the program itself, on the core alone; --export, --print and the window run in the
// module that brings the part of the toolkit they need, loaded only then.

#include "cli/CommandLine.h"
#include "cli/ModeModules.h"
#include "res/StringTable.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Every mode goes by the program's title, so that all of them find the same profile
    // in the user's configuration folder.
    QCoreApplication::setApplicationName(LoadResString(Ids::kAppTitle));

    // Every argument is read before any part of the toolkit exists; the toolkit gets the
    // program's name alone, since its platforms take options of their own ("--title",
    // "-display", "-geometry" on X11) out of the arguments they are given.
    const QStringList arguments = ProgramArguments(argc, argv);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    const QString mode = arguments.value(0);
    if (mode == u"--export")
        return RunInModule(ModeModule::Export, arguments, qtArgc, qtArgv);
    if (mode == u"--print" || StartsWindow(arguments))
        return RunInModule(ModeModule::Window, arguments, qtArgc, qtArgv);
    return RunCommandMode(arguments);
}

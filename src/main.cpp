// The program picks its mode here and does nothing else: the window, or one of the
// command-line jobs.

#include "cli/CommandLine.h"
#include "platform/ExitStatus.h"
#include "res/StringTable.h"
#include "ui/WindowMode.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Every mode goes by the program's title, so that all of them find the same profile
    // in the user's configuration folder.
    QCoreApplication::setApplicationName(LoadResString(Ids::kAppTitle));

    // Every argument is read before any part of the toolkit exists; the toolkit gets the
    // program's name alone.
    const QStringList arguments = ProgramArguments(argc, argv);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    if (!StartsWindow(arguments))
        return RunCommandMode(arguments, qtArgc, qtArgv);

    CommandLineOptions options;
    {
        QTextStream err(stderr);
        if (!ParseWindowOptions(arguments, options, err))
            return kExitUsage;
    }
    CQuilletApp::StartOptions start;
    start.photoPath = options.positional.value(0);
    start.settingsOption = options.settingsPath;
    return RunWindow(qtArgc, qtArgv, start);
}

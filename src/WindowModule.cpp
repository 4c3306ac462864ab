// The module of the window and of --print, loaded only for them: the widgets, the print
// support and the print scheduler's library.

#include "cli/CommandLine.h"
#include "cli/ModeModules.h"
#include "platform/ExitStatus.h"
#include "print/PrintCommand.h"
#include "ui/WindowMode.h"

#include <QGuiApplication>
#include <QTextStream>

#include <type_traits>

#include <unistd.h>

extern "C" Q_DECL_EXPORT int QuilletRunMode(const QStringList& arguments, int& qtArgc, char** qtArgv)
{
    if (arguments.value(0) == u"--print") {
        // Printing shows nothing either: off screen, whatever the desktop.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(qtArgc, qtArgv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunPrintCommand(arguments.mid(1), out, err, ::isatty(STDERR_FILENO) == 1);
    }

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

// The entry has the type the program calls it by.
static_assert(std::is_same_v<decltype(&QuilletRunMode), ModeModuleEntry>);

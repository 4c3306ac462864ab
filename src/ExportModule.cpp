// The module of --export, loaded only for it: the label drawn with QtGui alone.

#include "cli/ModeModules.h"
#include "export/ExportCommand.h"

#include <QGuiApplication>
#include <QTextStream>

#include <type_traits>

#include <unistd.h>

extern "C" Q_DECL_EXPORT int QuilletRunMode(const QStringList& arguments, int& qtArgc, char** qtArgv)
{
    // The command-line modes show nothing, and what they draw must not depend on the
    // desktop they run on, so they always draw off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(qtArgc, qtArgv);
    // The platform is loaded; the export needs no other plug-in. Its PNG is the toolkit's
    // own encoder's, never an image plug-in's that happens to be installed, and the
    // writer does not load every image plug-in there is to ask each whether it would
    // rather write PNG.
    QCoreApplication::setLibraryPaths({});
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Progress only where someone watches it.
    return RunExportCommand(arguments.mid(1), out, err, ::isatty(STDERR_FILENO) == 1);
}

// The entry has the type the program calls it by.
static_assert(std::is_same_v<decltype(&QuilletRunMode), ModeModuleEntry>);

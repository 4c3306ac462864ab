#pragma once
// The modes that need more of the toolkit than QtCore live in modules of their own, loaded
// only when one of them runs: --info, --help and --version start with QtCore, libjpeg and
// libtiff alone, --export adds QtGui, and only the window and printing load the widgets,
// the print support, the network module and the print scheduler's library.

#include <QStringList>

enum class ModeModule {
    Export, // --export
    Window, // the window and --print
};

// A module's one entry: runs the mode `arguments` ask for (the first naming the mode) and
// returns the process's exit status. The toolkit gets qtArgc and qtArgv.
using ModeModuleEntry = int (*)(const QStringList& arguments, int& qtArgc, char** qtArgv);
inline constexpr char kModeModuleEntry[] = "QuilletRunMode";

// Loads `module` from its place beside the program (the folder compiled in, relative to
// the program's own) and runs its entry. When it cannot be loaded, says why on standard
// error and returns kExitUnusable.
int RunInModule(ModeModule module, const QStringList& arguments, int& qtArgc, char** qtArgv);

#pragma once
// The program's command-line modes and the option parsing they share.

#include "platform/ExitStatus.h"
#include "res/FileErrors.h"
#include "settings/AppSettings.h"

#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <limits>

struct CommandLineOptions
{
    QStringList positional;
    QString settingsPath;          // --settings FILE, empty when not given
    QMap<QString, QString> values; // the mode's other "--name VALUE" options, by name without dashes
};

// No upper bound on the number of other arguments.
inline constexpr int kAnyNumber = std::numeric_limits<int>::max();

// Reads "--name VALUE" options ("--settings" always, plus the names in valueOptions)
// and minPositional to maxPositional other arguments (exactly minPositional when no
// maximum is given), in any order; "--" ends the options. An option followed by another
// of these options instead of its value is a wrong invocation. On a wrong invocation
// prints the reason and the usage to err and returns false.
bool ParseCommandLineOptions(const QStringList& arguments, const QStringList& valueOptions, int minPositional,
                             CommandLineOptions& options, QTextStream& err, int maxPositional = -1);

// The short usage that follows the reason for a wrong invocation.
void PrintUsage(QTextStream& err);
// --help: every mode and option, the reports and the exit statuses.
void PrintHelp(QTextStream& out);
// --version: the program's name and its version number.
QString VersionText();

// The settings a command-line mode works with, from --settings FILE or the default
// profile. A named file that cannot be read is said on err, and the defaults are used.
AppSettings LoadCommandLineSettings(const CommandLineOptions& options, QTextStream& err);

// Says on err, with the path, why a photo could not be used. Returns the system's error
// number of opening its file, or 0 when the file itself could be opened.
int ReportUnusablePhoto(const QString& path, QTextStream& err, int loadResult = 0);

// The arguments after the program's name, each read byte for byte (what is not UTF-8
// carried as stand-in code units), before any part of the toolkit exists.
QStringList ProgramArguments(int argc, char** argv);

// True when the arguments start the window ([PHOTO] [--settings FILE]) rather than a
// command-line mode.
bool StartsWindow(const QStringList& arguments);
// The window's options: at most one photo and --settings FILE, in any order.
bool ParseWindowOptions(const QStringList& arguments, CommandLineOptions& options, QTextStream& err);

// Runs the mode of the core that `arguments` (the first naming it) ask for: --info,
// --help or --version, or the usage for a mode there is not; returns the process's exit
// status. They run without an application object of the toolkit.
int RunCommandMode(const QStringList& arguments);

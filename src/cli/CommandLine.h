#pragma once
// The program's command-line modes and the option parsing they share.

#include "platform/ExitStatus.h"

#include <QMap>
#include <QStringList>
#include <QTextStream>


struct CommandLineOptions
{
    QStringList positional;
    QString settingsPath;          // --settings FILE, empty when not given
    QMap<QString, QString> values; // the mode's other "--name VALUE" options, by name without dashes
};

// Reads "--name VALUE" options ("--settings" always, plus the names in valueOptions)
// and minPositional to maxPositional other arguments (exactly minPositional when no
// maximum is given), in any order; "--" ends the options. On a wrong invocation prints
// the reason and the usage to err and returns false.
bool ParseCommandLineOptions(const QStringList& arguments, const QStringList& valueOptions, int minPositional,
                             CommandLineOptions& options, QTextStream& err, int maxPositional = -1);

void PrintUsage(QTextStream& err);

// Runs the mode that argv asks for and returns the process's exit status.
int RunCommandLine(int argc, char** argv);

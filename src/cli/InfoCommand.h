#pragma once

#include <QStringList>
#include <QTextStream>

// `quillet --info PHOTO... [--settings FILE]`: loads each photo as the window would and
// prints what it found as one JSON object per line, in the order given, going on past
// the files it cannot use. `arguments` are those after "--info". Returns the exit
// status: 0 when every photo was usable, 1 when any was not, 2 for a wrong invocation.
int RunInfoCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

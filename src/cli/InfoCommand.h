#pragma once

#include <QStringList>
#include <QTextStream>

// `quillet --info PHOTO [--settings FILE]`: loads the photo as the window would and
// prints what it found as one JSON object. `arguments` are those after "--info".
// Returns the exit status: 0 usable photo, 1 unusable file, 2 wrong invocation.
int RunInfoCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

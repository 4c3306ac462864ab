#pragma once
// "quillet --export OUT.png|OUT.pdf PHOTO [--title T] [--author A] [--lens NAME]
// [--zoom 1.0|1.2|1.4] [--settings FILE]": the label of one photo as the window shows it
// (PNG) or as the label printer gets it (PDF). Needs a QApplication.

#include <QStringList>
#include <QTextStream>

// `arguments` are those after "--export". Writes one JSON line with what was drawn to
// `out`; returns 0 on success, 1 when the photo is unusable or the output cannot be
// written (nothing is left under the output name), 2 for a wrong invocation.
int RunExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

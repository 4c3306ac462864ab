#pragma once
// "quillet --export OUT.png|OUT.pdf|OUTDIR/ PHOTO… | --series LABELS.csv [--title T]
// [--author A] [--lens NAME] [--zoom 1.0|1.2|1.4] [--settings FILE]": the labels as the
// window shows them (a PNG, or one PNG per photo in a folder) or as the label printer gets
// them (one PDF, a page per label, each as long as its label). Needs a QApplication.

#include <QStringList>
#include <QTextStream>

// `arguments` are those after "--export". Writes one JSON line per label with what was
// drawn to `out`; with `progress`, a line per photo to `err`. Returns 0 when every photo
// made its label, 1 when any was left out or the output cannot be written (nothing is
// left under the output's name when no label was made), 2 for a wrong invocation.
int RunExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool progress = false);

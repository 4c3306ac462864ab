#pragma once
// "quillet --print PHOTO... | --series LABELS.csv [--printer NAME] [--copies N] [--title T]
// [--author A] [--lens NAME] [--settings FILE]": the labels printed without the window as
// one job, a page per label in order, each page as long as its label, through the named
// queue or the default one, as the window's first print would print them. Needs a
// QApplication.

#include <QStringList>
#include <QTextStream>

// `arguments` are those after "--print". Writes one JSON line per label with the queue's
// job number to `out`; with `progress`, a line per photo to `err`. A photo that cannot be
// used is said on `err` and left out. Returns 0 once the queue took the job and every
// photo was printed, 1 when any was left out or the printing fails (no such queue, no
// scheduler, no usable photo: nothing is sent, the reason goes to `err`), 2 for a wrong
// invocation. What the user should know about the printer (its paper is not tape, it cuts
// the label's edges) goes to `err` before the job is sent.
int RunPrintCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool progress = false);

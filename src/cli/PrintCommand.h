#pragma once
// "quillet --print PHOTO [--printer NAME] [--copies N] [--title T] [--author A]
// [--lens NAME] [--settings FILE]": the label of one photo printed without the window,
// through the named queue or the default one, as the window's first print would print
// it. Needs a QApplication.

#include <QStringList>
#include <QTextStream>

// `arguments` are those after "--print". Writes one JSON line with the queue's job number
// to `out`; returns 0 once the queue took the job, 1 when the photo is unusable or the
// printing fails (no such queue, no scheduler: nothing is sent, the reason goes to
// `err`), 2 for a wrong invocation. What the user should know about the printer (its
// paper is not tape, it cuts the label's edges) goes to `err` before the job is sent.
int RunPrintCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

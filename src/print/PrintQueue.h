#pragma once
// Handing a drawn job to the print scheduler. The toolkit's own hand-over neither says
// whether the scheduler took the job nor which number it got, and it gives the page's
// size only in a form the scheduler cuts to whole points; this sends the job itself.

#include <QString>

class QPrinter;

// What became of a print: the queue's job number once the scheduler took the job, or
// the reason it did not (then nothing was sent).
struct PrintOutcome
{
    bool printed = false;
    int jobId = 0; // 0 when the job went into a file instead of a queue
    QString error;
};

// How the scheduler is to take the pages: put on the job's paper and turned for its
// orientation by its own first step, or as they are drawn, each page its own size.
enum class QueueHandOver { OnTheJobsPaper, PagesAsDrawn };

// Sends the PDF file at `spoolPath`, drawn on `printer`, to the printer's queue as one
// job named `jobName`, with the printer's settings: the page's exact size, orientation,
// copies, collation, sides and the options chosen in the print dialog.
PrintOutcome SendToQueue(const QPrinter& printer, const QString& spoolPath, const QString& jobName,
                         QueueHandOver handOver = QueueHandOver::OnTheJobsPaper);

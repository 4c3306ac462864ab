#pragma once
// Handing a drawn job to the print scheduler. The toolkit's own hand-over neither says
// whether the scheduler took the job nor which number it got, and it gives the page's
// size only in a form the scheduler cuts to whole points; this sends the job itself.

#include <QSizeF>
#include <QString>

#include <cstddef>
#include <vector>

class QPrinter;

// What became of a print: the queue's job number once the scheduler took the job, or
// the reason it did not (then nothing was sent).
struct PrintOutcome
{
    bool printed = false;
    int jobId = 0; // 0 when the job went into a file instead of a queue
    QString error;
    // What the scheduler's refusal came from, for a message in the interface's language.
    enum class Gone { Nothing, Scheduler, Queue } gone = Gone::Nothing;
};

// How the scheduler is to take the pages: put on the job's paper and turned for its
// orientation by its own first step, or as they are drawn, each page its own size.
enum class QueueHandOver { OnTheJobsPaper, PagesAsDrawn };

// The paper sizes a queue's description lists (points, across the feed first), and the
// narrowest custom paper it takes across the feed.
struct ListedSizes
{
    std::vector<QSizeF> sizes;
    double narrowestCustomWidth = 0;
};

// What a print needs to know of its queue, from the printer description the scheduler
// serves, read once for a job; the defaults when it serves none.
struct QueueTraits
{
    // Which way the queue turns a landscape page onto its paper: +90 (a quarter turn
    // anticlockwise, the usual way, also when the description does not say) or -90.
    int landscapeTurn = 90;
    // The driver turns the job into the printer's language through Ghostscript (its
    // description's command line runs it), so that what reaches it is PostScript made on
    // this computer rather than sent on to a printer.
    bool rendersWithGhostscript = false;
    // The sizes the queue gives a page near one of them instead of the page's own: those
    // its description lists when its pages are rasterised by Ghostscript's device, for a
    // driver that renders PostScript with it or one that takes the scheduler's raster
    // (which the scheduler makes from PDF with it). That device takes a listed size for any
    // page within 1 % of it in both directions, whatever custom size the job asks for.
    // None for other queues.
    ListedSizes nearSizes;
};
QueueTraits ReadQueueTraits(const QString& queueName);

// Sends the PDF file at `spoolPath`, drawn on `printer`, to the printer's queue (whose
// traits are `queue`) as one job named `jobName`, with the printer's settings: the page's
// exact size, orientation, copies, collation, sides and the options chosen in the print
// dialog.
//
// Pages handed over as drawn skip the scheduler's step that makes copies; they carry
// their copies themselves: uncollated ones drawn in the file, collated ones as the same
// file sent `documents` times in the one job.
PrintOutcome SendToQueue(const QPrinter& printer, const QueueTraits& queue, const QString& spoolPath,
                         const QString& jobName, QueueHandOver handOver = QueueHandOver::OnTheJobsPaper,
                         int documents = 1);

// The labels a print of `count` labels is to print, in their order: those whose numbers
// (from 1) the print dialog's page range holds, whether the dialog keeps the range itself
// or passes it on for the scheduler to apply. The range is taken off the printer, since
// every page then sent is a chosen label (copies included). Without a range, every label;
// `chosen` is false with a range that holds none, and `range` then says what it was.
struct ChosenLabels
{
    std::vector<std::size_t> indexes;
    bool chosen = true;
    QString range;
};
ChosenLabels TakeChosenLabels(QPrinter& printer, std::size_t count);

// The paper width (points) at which a page `page` (points, across the feed first) keeps
// its own size on a queue that takes the sizes `listed` for pages near them (its
// `QueueTraits::nearSizes`): its own width when no listed size is that near, else the
// widest whole number of points more than 1 % below every listed width that would take it.
// The own width when that would be narrower than `narrowest` or than the queue's custom
// paper may be.
double WidthClearOfListedSizes(const QSizeF& page, const ListedSizes& listed, double narrowest = 0);

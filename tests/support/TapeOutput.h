#pragma once
// Reading back what a real tape-printer driver sent to the printer. The driver queues that
// .ci/start-cups sets up keep the driver's output of each job in a file; these helpers
// find a job's file and decode its two printer languages into pictures of the tape:
// one image row per dot row printed across the tape (in the order they are printed, so
// down the image is along the tape), one column per dot of the print head.

#include <QImage>
#include <QString>

#include <vector>

namespace TapeOutput {

// The driver queues: 18 mm tape through Ghostscript and a raster driver of the foomatic
// kind, and 12 mm tape through the scheduler's own raster filters and a raster driver.
inline const QString kGhostscriptQueue = QStringLiteral("QuilletGhostscriptTape18");
inline const QString kRasterQueue = QStringLiteral("QuilletRasterTape12");

enum class Language {
    PtRaster,   // ESC @, ESC i …, then per dot row "G" + length + PackBits, "Z" for a blank row, 0x1A at the end
    LmDotLines, // ESC D bytes-per-row, ESC B bytes skipped, SYN + row, ESC E at the end of a label
};

struct Queue
{
    QString name;
    Language language;
    double dotsPerInch;     // along and across the tape
    int headDots;           // the print head's dots across the tape
    double tapeWidthPoints; // the tape as the queue's description gives it
    int feedDots;           // what the driver adds to every page's length (dot rows)
};

// The two driver queues as start-cups makes them.
std::vector<Queue> DriverQueues();

// Waits (up to `timeoutMs`) for job `jobId`'s output on `queue` and returns its bytes;
// empty when it does not come in time.
QByteArray WaitForJobOutput(const QString& queue, int jobId, int timeoutMs = 90000);

// Every label (page) of the output as a picture, black dots on white; empty when the
// bytes are not that language or are cut short.
std::vector<QImage> DecodeLabels(Language language, const QByteArray& bytes);

// The dots that carry ink, as a rectangle: left/right across the tape (head dots), top
// and bottom along it (rows). Null when there is no ink.
QRect InkBounds(const QImage& tape);

// How two pictures of a label's tape differ, each counted from where its ink starts along
// the tape, over the rows both have ink: halftone dots differ with the phase of the rows,
// so blocks of 4 × 4 dots are compared, inked or not by their majority. `inked` counts the
// inked blocks of `expected`.
struct InkDifference
{
    int differing = 0;
    int inked = 0;
};
InkDifference CompareInk(const QImage& printed, const QImage& expected);

} // namespace TapeOutput

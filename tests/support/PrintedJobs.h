#pragma once
// Reading back what the print scheduler made of a job. The tape queues that .ci/start-cups
// sets up write each job as a PDF file; these helpers find a job's file, read its page
// size and turn it into pixels, so a test can compare it with what the program drew.

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace PrintedJobs {

// The tape queues: the whole 18 mm printable, only its middle 12 mm, and 24 mm tape
// printable to its edges.
inline const QString kTapeQueue = QStringLiteral("QuilletTape18");
inline const QString kNarrowTapeQueue = QStringLiteral("QuilletTape18Narrow");
inline const QString kWideTapeQueue = QStringLiteral("QuilletTape24");

// True when the scheduler answers and has `queue`.
bool QueueExists(const QString& queue);

// The title the scheduler holds for job `jobId`; empty when it has no such job.
QString JobTitle(int jobId);

// The job's attributes at the scheduler that came from its options, by name, each value
// as the scheduler shows it ("4", "true", "Custom.18x120mm"); empty when there is no such
// job.
std::map<QString, QString> JobOptionAttributes(int jobId);

// Waits (up to `timeoutMs`) until job `jobId` of `queue` is completed and its PDF file is
// written, and returns the file's path; empty when that does not happen in time.
QString WaitForJobPdf(const QString& queue, int jobId, int timeoutMs = 60000);

// True when the PDF tools these helpers run (poppler's) are installed.
bool HavePdfTools();

// The size of page `page` (from 1) in points as the viewer shows it (rotation applied).
std::optional<QSizeF> PdfPageSizePoints(const QString& path, int page = 1);
// The same for every page, in page order; empty when the file cannot be read.
std::vector<QSizeF> PdfPageSizesPoints(const QString& path);

// The text of every page, in page order.
QString PdfText(const QString& path);

// The images the file holds, as they are stored (not as drawn); empty when it cannot be read.
std::vector<QImage> PdfImages(const QString& path);

// Page `page` (from 1) rendered at `dotsPerInch`; a null image when it cannot be.
QImage RasterisePdf(const QString& path, int dotsPerInch, int page = 1);

// The queue turns a landscape page onto the tape (portrait, the page's left end at the
// bottom); this turns its picture back so that it lies as the program drew it.
QImage AsDrawn(const QImage& queuePage);

// The bounds of the pixels that have colour (not grey, not black, not white): on a
// label that is the photo, since the texts are black.
QRect ColourfulBounds(const QImage& image);

inline double PointsToMm(double points)
{
    return points * 25.4 / 72.0;
}

} // namespace PrintedJobs

/*
 * Looks up jobs at the CUPS scheduler, finds the PDF a queue wrote for one of them, and reads that
 * PDF through command-line tools. A test usually has a job id, gets a path from WaitForJobPdf, and
 * hands that path to the functions that measure, extract or rasterise. Those go through Run, which
 * turns a failed tool into no value, and each caller turns that into its own empty result. Nothing
 * is kept between calls, so each question is asked of the scheduler or the file again.
 */
#include "support/PrintedJobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTransform>

#include <cups/cups.h>

#include <algorithm>
#include <limits>

namespace PrintedJobs {

namespace {

// The folder the queue's PDF writer puts its files in, from its own configuration.
QString OutputFolder(const QString& queue)
{
    QFile config(QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(queue));
    if (!config.open(QIODevice::ReadOnly))
        return {};
    // The prefix includes the space, so a commented-out "#Out" line or a longer key does not
    // match. The first match wins: "Out /tmp/x" gives "/tmp/x". With no match the result is empty,
    // on which WaitForJobPdf gives up at once.
    for (const QByteArray& line : config.readAll().split('\n'))
        if (line.startsWith("Out "))
            return QString::fromUtf8(line.mid(4).trimmed());
    return {};
}

// The 0 asks for the jobs of all users, not just the caller's. CUPS counts cancelled and aborted
// jobs among the completed ones, so true means the job is over, not that it printed; WaitForJobPdf
// therefore still looks for the file.
bool JobCompleted(const QString& queue, int jobId)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_COMPLETED);
    bool found = false;
    // On an error the count is -1: the loop does not run and the job counts as not completed yet.
    for (int i = 0; i < count; ++i)
        found = found || jobs[i].id == jobId;
    cupsFreeJobs(count, jobs);
    return found;
}

// What a tool prints, or nothing when it fails.
std::optional<QByteArray> Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started also ends here, since waitForFinished then returns false.
    // One still running after 60 seconds is killed when `process` is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

bool QueueExists(const QString& queue)
{
    return !QPrinterInfo::printerInfo(queue).isNull();
}

QString JobTitle(int jobId)
{
    cups_job_t* jobs = nullptr;
    // A null queue name asks for the jobs of every queue, and the ALL filter includes waiting and
    // finished ones, so the id alone identifies the job.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QString title;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == jobId)
            title = QString::fromUtf8(jobs[i].title);
    cupsFreeJobs(count, jobs);
    return title;
}

std::map<QString, QString> JobOptionAttributes(int jobId)
{
    std::map<QString, QString> values;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest frees the request whatever the outcome, so only the response is left to delete
    // here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (response == nullptr)
        return values;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
         attribute = ippNextAttribute(response)) {
        // The response also carries operation attributes, such as its charset, and nameless
        // separators between groups. Only named attributes of the job group go into the map.
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || ippGetName(attribute) == nullptr)
            continue;
        char text[1024];
        // Turns a value of whatever type into text; a text longer than the buffer is cut to fit
        // its 1024 bytes.
        ippAttributeString(attribute, text, sizeof text);
        values[QString::fromUtf8(ippGetName(attribute))] = QString::fromUtf8(text);
    }
    ippDelete(response);
    return values;
}

QString WaitForJobPdf(const QString& queue, int jobId, int timeoutMs)
{
    const QString folder = OutputFolder(queue);
    if (folder.isEmpty() || jobId <= 0)
        return {};
    // The dash after the number keeps jobs apart: the pattern for job 1 does not match the file of
    // job 12.
    const QStringList pattern{QStringLiteral("job_%1-*.pdf").arg(jobId)};
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // The writer finishes the file before the scheduler calls the job completed.
        if (JobCompleted(queue, jobId)) {
            // A job that is over but has no file yet does not end the wait; polling goes on every
            // 100 ms until the time is up.
            const QStringList files = QDir(folder).entryList(pattern, QDir::Files);
            if (!files.isEmpty())
                return QDir(folder).filePath(files.front());
        }
        QThread::msleep(100);
    }
    return {};
}

namespace {

// The sizes of pages `first` to `last` as pdfinfo gives them ("Page    1 size: 51.02 x
// 372.7 pts", and "Page    1 rot:  90" when it is turned), in page order.
std::vector<QSizeF> PageSizes(const QString& path, int first, int last)
{
    const auto info = Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(first),
                                                      QStringLiteral("-l"), QString::number(last), path});
    if (!info)
        return {};
    const QString text = QString::fromUtf8(*info);
    std::vector<QSizeF> sizes;
    const QRegularExpression sizeLine(QStringLiteral("Page +([0-9]+) size: +([0-9.]+) x ([0-9.]+) pts"));
    for (auto it = sizeLine.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch size = it.next();
        QSizeF points(size.captured(2).toDouble(), size.captured(3).toDouble());
        // The rotation stands on a line of its own, so it is looked up by the page number just
        // captured. The text after the number keeps page 1 from matching page 11.
        const QRegularExpression rotLine(QStringLiteral("Page +%1 rot: +([0-9]+)").arg(size.captured(1)));
        const QRegularExpressionMatch rot = rotLine.match(text);
        // True for 90 and 270 degrees, where width and height swap: 51.02 x 372.7 turned by 90
        // becomes 372.7 x 51.02. At 0 or 180 the size stays as it is.
        if (rot.hasMatch() && rot.captured(1).toInt() % 180 == 90)
            points.transpose();
        sizes.push_back(points);
    }
    return sizes;
}

} // namespace

bool HavePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

std::optional<QSizeF> PdfPageSizePoints(const QString& path, int page)
{
    const std::vector<QSizeF> sizes = PageSizes(path, page, page);
    // Exactly one size must come back for the one page asked for; a failed tool or a missing size
    // line gives none.
    if (sizes.size() != 1)
        return std::nullopt;
    return sizes.front();
}

std::vector<QSizeF> PdfPageSizesPoints(const QString& path)
{
    // The page count is not known here, so the range ends at the largest int and pdfinfo stops at
    // the last page.
    return PageSizes(path, 1, std::numeric_limits<int>::max());
}

QString PdfText(const QString& path)
{
    // The "-" sends the text to standard output, where Run collects it. A failed tool gives an
    // empty string, just as a PDF without text does.
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).value_or(QByteArray()));
}

QImage RasterisePdf(const QString& path, int dotsPerInch, int page)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString number = QString::number(page);
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the name, so the picture is exactly the
    // prefix plus ".png". It is loaded before `dir` goes out of scope and removes it.
    if (!Run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"), number, QStringLiteral("-l"),
              number, QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix}))
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

std::vector<QImage> PdfImages(const QString& path)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !Run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), path, dir.filePath(QStringLiteral("image"))}))
        return {};
    std::vector<QImage> images;
    // The tool numbers its files with leading zeros, so sorting by name keeps the order in which
    // it found the images.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("image-*.png")}, QDir::Files, QDir::Name))
        images.push_back(QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
    return images;
}

QImage AsDrawn(const QImage& queuePage)
{
    // Qt turns clockwise for a positive angle, as y points down, so the bottom edge becomes the
    // left one: a page of 100 x 400 pixels becomes 400 x 100.
    return queuePage.transformed(QTransform().rotate(90));
}

QRect ColourfulBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // The spread between the strongest and weakest channel is 0 for any grey. (200, 60,
            // 60) has 140 and counts, while (120, 40, 40) has exactly 80 and does not. The margin
            // leaves out slightly tinted pixels. With no coloured pixel the bounds stay null.
            if (high - low > 80)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

} // namespace PrintedJobs

// The printed page read back: drawn from the paper's corner, exactly as long as the
// label, and the same through the print scheduler's tape queues.

#include "support/PrintedJobs.h"
#include "support/QtTestApplication.h"
#include "support/ScopedLanguage.h"

#include "draw/DeviceCanvas.h"
#include "draw/PdfPageSizes.h"
#include "label/LabelGeometry.h"
#include "print/LabelPrinting.h"
#include "print/PrintQueue.h"
#include "print/PrintScheduler.h"
#include "print/PrinterPage.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
// The window's texts (and the printing messages it shares) are checked as a Japanese locale
// shows them, for every test of this program.
const auto* const kJapaneseTexts = ::testing::AddGlobalTestEnvironment(new LanguageEnvironment(Language::kJapanese));

constexpr int kDotsPerInch = 300;

PhotoThumbnail BlueThumbnail(int width, int height)
{
    PhotoThumbnail thumbnail;
    thumbnail.thumbnailWidth = width;
    thumbnail.thumbnailHeight = height;
    thumbnail.bits.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < thumbnail.bits.size(); i += 4) {
        thumbnail.bits[i] = 220; // blue, green, red, unused
        thumbnail.bits[i + 1] = 40;
        thumbnail.bits[i + 2] = 30;
    }
    return thumbnail;
}

AppSettings PrintSettings()
{
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
    return settings;
}

double ToPixels(double hundredthsOfMm)
{
    return hundredthsOfMm / 2540.0 * kDotsPerInch;
}

// The page the driver is given: the label's length in whole 0.1 mm, in millimetres.
double PageLengthMm(const LabelPrintJob& job)
{
    return PaperLengthTenthsOfMm(job.labelLength) / 10.0;
}

// A printer that writes the PDF file at `path`, on tape 18 mm wide, as a new printer
// starts: with the toolkit's margins.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    SetPaperWidth(*printer, 180);
    return printer;
}

struct PrintedLabel
{
    LabelTexts texts;
    PhotoThumbnail thumbnail = BlueThumbnail(40, 30);
    PhotoShape photo{40, 30, 1, 1};
    LabelPrintJob job;

    PrintOutcome PrintOn(QPrinter& printer, const QString& jobName)
    {
        std::int32_t printCount = 0;
        PresetFirstPrint(printer, printCount);
        return PrintLabel(printer, {texts, &thumbnail, photo}, PrintSettings(), jobName, job);
    }
};

// Where the photo must be on a page drawn as the program draws it: turned by 180°, so
// one gap before the page's far end, and across the tape (`tapeWidth`, 0.01 mm) in the
// middle: the photo is as high as the label's band, which holds every text.
void ExpectPhotoInPlace(const QImage& page, const LabelPrintJob& job, std::int32_t tapeWidth = 1800)
{
    ASSERT_FALSE(page.isNull());
    const QRect photo = PrintedJobs::ColourfulBounds(page);
    ASSERT_FALSE(photo.isEmpty());
    // 1.41 mm from each edge on 18 mm tape, 4.41 mm on 24 mm, within 0.1 mm.
    const double margin = ToPixels((tapeWidth - LabelGeometry::kPhotoHeight) / 2.0);
    EXPECT_NEAR(photo.top(), margin, ToPixels(10));
    EXPECT_NEAR(page.height() - (photo.bottom() + 1), margin, ToPixels(10));
    EXPECT_NEAR(page.height(), ToPixels(tapeWidth), 2);
    EXPECT_NEAR(photo.height(), ToPixels(LabelGeometry::kPhotoHeight), 3);
    EXPECT_NEAR(photo.right() + 1, ToPixels(job.labelLength - LabelGeometry::kGap), 3);
    EXPECT_NEAR(page.width(), ToPixels(PaperLengthTenthsOfMm(job.labelLength) * 10), 2);
}

TEST(PrintedPage, isDrawnFromThePapersCornerWhateverMarginsThePrinterStartedWith)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.pdf"));
    // A printer as the window made it: the toolkit's 10-point margins, not the whole page.
    const std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    PrintedLabel label;
    label.texts.labelTitle = QStringLiteral("Corner");
    ASSERT_TRUE(label.PrintOn(*printer, QStringLiteral("corner")).printed);
    ExpectPhotoInPlace(PrintedJobs::RasterisePdf(path, kDotsPerInch), label.job);
}

TEST(PrintedPage, pdfPageIsExactlyAsLongAsThePaperLength)
{
    QTemporaryDir dir;
    for (const char* title : {"", "Harbour", "A title long enough for a longer label", "W"}) {
        SCOPED_TRACE(title);
        const QString path = dir.filePath(QStringLiteral("label.pdf"));
        const std::unique_ptr<QPrinter> printer = PdfPrinter(path);
        PrintedLabel label;
        label.texts.labelTitle = QString::fromLatin1(title);
        ASSERT_TRUE(label.PrintOn(*printer, QStringLiteral("exact")).printed);
        const std::optional<QSizeF> points = PrintedJobs::PdfPageSizePoints(path);
        ASSERT_TRUE(points);
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->width()), PageLengthMm(label.job), 0.001);
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->height()), 18.0, 0.001);
    }
}

TEST(PrintedPage, holdsTheThumbnailsOwnPixels)
{
    // Every pixel its own colour, so that any re-compression shows.
    PhotoThumbnail thumbnail = BlueThumbnail(40, 30);
    for (std::size_t i = 0; i < thumbnail.bits.size(); i += 4) {
        const auto n = static_cast<unsigned>(i / 4);
        thumbnail.bits[i] = static_cast<unsigned char>(n * 37 % 251);
        thumbnail.bits[i + 1] = static_cast<unsigned char>(n * 91 % 241);
        thumbnail.bits[i + 2] = static_cast<unsigned char>(n * 13 % 239);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.pdf"));
    const std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    PrintedLabel label;
    label.thumbnail = thumbnail;
    ASSERT_TRUE(label.PrintOn(*printer, QStringLiteral("lossless")).printed);
    const std::vector<QImage> images = PrintedJobs::PdfImages(path);
    ASSERT_EQ(images.size(), 1u);
    // The page holds the photo turned as printed; in one of its eight ways it is the
    // thumbnail, pixel for pixel.
    const QImage own = WrapThumbnailPixels(thumbnail.bits.data(), static_cast<qsizetype>(thumbnail.bits.size()), 40, 30)
                           .convertToFormat(QImage::Format_RGB32);
    bool found = false;
    for (int turns = 0; turns < 4 && !found; ++turns)
        for (const bool mirror : {false, true}) {
            QImage candidate = own.transformed(QTransform().rotate(90.0 * turns));
            if (mirror)
                candidate = candidate.mirrored(true, false);
            found = found || candidate == images.front();
        }
    EXPECT_TRUE(found) << "the page's image (" << images.front().width() << " x " << images.front().height()
                       << ") is not the thumbnail's pixels";
}

TEST(PdfPageSizes, refusesPagesItDidNotWriteAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.pdf"));
    const std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    PrintedLabel label;
    ASSERT_TRUE(label.PrintOn(*printer, QStringLiteral("refused")).printed);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QSizeF page = *PrintedJobs::PdfPageSizePoints(path);
    const struct
    {
        const char* what;
        std::vector<QSizeF> sizes;
    } cases[] = {
        {"no size for the page", {}},
        {"a size for a second page", {page, page}},
        {"a size far from the page's", {page * 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(WriteExactPageSizes(path, c.sizes));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
    EXPECT_FALSE(WriteExactPageSizes(dir.filePath(QStringLiteral("missing.pdf")), {page}));
}

// The copy reads the file in pieces of 64 KiB; a box cut by the end of a piece is fixed
// like any other, the bytes around the boxes pass unchanged, and a file without its
// end-of-file mark (a spool cut short) is refused without a target being made.
TEST(PdfPageSizes, fixesEveryBoxWhereverAReadEndsAndRefusesAFileCutShort)
{
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray pdf("%PDF-1.4\n");
    std::vector<QSizeF> sizes;
    for (int offset = -20; offset <= 20; ++offset) {
        // This page's box starts `offset` bytes from the end of a piece.
        const qsizetype pieceEnd = (pdf.size() / kPiece + 2) * kPiece;
        pdf.append(QByteArray(pieceEnd + offset - pdf.size(), 'x'));
        const QSizeF exact(150.0 + offset * 0.37 + 0.000123, 51.023622);
        sizes.push_back(exact);
        pdf += "/MediaBox [0 0 " + QByteArray::number(qRound(exact.width())) + ' ' +
               QByteArray::number(qRound(exact.height())) + QByteArray(20, ' ') + "]\n";
    }
    pdf += "trailer\n%%EOF\n";

    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    const FileWriteResult copied = CopyWithExactPageSizes(write(QStringLiteral("in.pdf"), pdf), out, sizes);
    ASSERT_TRUE(copied.Ok()) << copied.Reason();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fixed = file.readAll();
    EXPECT_EQ(fixed.size(), pdf.size());

    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+) *\\]"));
    std::size_t page = 0;
    for (QRegularExpressionMatchIterator it = box.globalMatch(QString::fromLatin1(fixed)); it.hasNext(); ++page) {
        const QRegularExpressionMatch match = it.next();
        ASSERT_LT(page, sizes.size());
        EXPECT_NEAR(match.captured(1).toDouble(), sizes[page].width(), 1e-6) << "page " << page + 1;
        EXPECT_NEAR(match.captured(2).toDouble(), sizes[page].height(), 1e-6) << "page " << page + 1;
    }
    EXPECT_EQ(page, sizes.size());
    const auto withoutBoxes = [&box](const QByteArray& bytes) {
        return QString::fromLatin1(bytes).replace(box, QStringLiteral("/MediaBox"));
    };
    EXPECT_EQ(withoutBoxes(fixed), withoutBoxes(pdf));

    const QString cutOut = dir.filePath(QStringLiteral("cut-out.pdf"));
    const QString cut = write(QStringLiteral("cut.pdf"), pdf.left(pdf.size() - 7));
    EXPECT_FALSE(CopyWithExactPageSizes(cut, cutOut, sizes).Ok());
    EXPECT_FALSE(QFile::exists(cutOut));
}

// A job that the scheduler does not take says why: the scheduler has stopped, or the
// queue was deleted after the printer was chosen (the client library says "No such file
// or directory" for both).
TEST(TapeQueue, aJobNotTakenSaysWhetherTheSchedulerOrTheQueueIsGone)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    QTemporaryDir folder;
    const QString spool = folder.filePath(QStringLiteral("label.spool"));
    {
        QFile file(spool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    {
        QPrinter printer(QPrinterInfo::printerInfo(PrintedJobs::kTapeQueue), QPrinter::HighResolution);
        // What this thread's calls then reach is what a stopped scheduler leaves: nothing.
        const PrintSchedulerKeptOut stopped;
        const PrintOutcome outcome = SendToQueue(printer, QueueTraits{}, spool, QStringLiteral("scheduler gone"));
        EXPECT_FALSE(outcome.printed);
        EXPECT_EQ(outcome.error, LoadResString(Ids::kCliSchedulerGone));
    }
    // A queue of the test's own, deleted once the printer is made for it.
    const QString queue = QStringLiteral("QuilletGone%1").arg(QCoreApplication::applicationPid());
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"),
                                                            QStringLiteral("cups-pdf:/")}),
              0);
    QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    ASSERT_EQ(printer.printerName(), queue);
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}), 0);
    const PrintOutcome outcome = SendToQueue(printer, QueueTraits{}, spool, QStringLiteral("queue gone"));
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(outcome.error, LoadResString(Ids::kCliQueueGone).arg(queue));
}

TEST(TapeQueue, printsTheLabelExactlyOnThePageThroughTheScheduler)
{
    const struct
    {
        QString queue;
        std::int32_t tapeWidth; // 0.01 mm
    } queues[] = {{PrintedJobs::kTapeQueue, 1800}, {PrintedJobs::kNarrowTapeQueue, 1800}, {PrintedJobs::kWideTapeQueue, 2400}};
    for (const auto& [queue, tapeWidth] : queues) {
        SCOPED_TRACE(queue.toStdString());
        if (!PrintedJobs::QueueExists(queue))
            GTEST_SKIP() << "no tape queue " << queue.toStdString() << " (run .ci/start-cups)";
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        UseQueueDefaults(printer);
        PrintedLabel label;
        label.texts.labelTitle = QString::fromUtf16(u"テープ試し刷り");
        const QString jobName = QStringLiteral("tape test on ") + queue;
        const PrintOutcome outcome = label.PrintOn(printer, jobName);
        ASSERT_TRUE(outcome.printed) << outcome.error.toStdString();
        EXPECT_EQ(PrintedJobs::JobTitle(outcome.jobId), jobName);
        // Landscape said as the queue turns it (a quarter turn anticlockwise here), and no
        // empty option that the scheduler would read as "false".
        const std::map<QString, QString> options = PrintedJobs::JobOptionAttributes(outcome.jobId);
        EXPECT_EQ(options.count(QStringLiteral("landscape")), 0u);
        EXPECT_EQ(options.count(QStringLiteral("orientation-requested")) ? options.at(QStringLiteral("orientation-requested")) : QString(), QStringLiteral("landscape"));
        const QString pdf = PrintedJobs::WaitForJobPdf(queue, outcome.jobId);
        ASSERT_FALSE(pdf.isEmpty());
        const std::optional<QSizeF> points = PrintedJobs::PdfPageSizePoints(pdf);
        ASSERT_TRUE(points);
        // On the tape: 18 mm across, as long as the label down the tape.
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->width()), tapeWidth / 100.0, 0.05);
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->height()), PageLengthMm(label.job), 0.05);
        ExpectPhotoInPlace(PrintedJobs::AsDrawn(PrintedJobs::RasterisePdf(pdf, kDotsPerInch)), label.job, tapeWidth);
    }
}

} // namespace

namespace {

TEST(TapeQueue, warnsOfACutLabelOnlyWhereThePrinterCutsIt)
{
    const struct
    {
        QString queue;
        std::int32_t printable; // 0.01 mm across the tape, 0 for paper that is not tape
        QStringList expected;   // what the warnings hold
    } cases[] = {
        {PrintedJobs::kTapeQueue, 1799, {}},
        {PrintedJobs::kWideTapeQueue, 2399, {}},
        {PrintedJobs::kNarrowTapeQueue,
         1199,
         {QString::fromUtf16(u"テープの幅18\u00A0mmのうち12\u00A0mmしか印刷できません"),
          QString::fromUtf16(u"両側が1.6\u00A0mmずつ切れます: 写真、「Title」、撮影者、1行目、4行目")}},
        {QStringLiteral("QuilletPDF"),
         0,
         {QString::fromUtf16(u"「QuilletPDF」はテープのプリンタではありません(用紙の幅 210\u00A0mm)"),
          PrintedJobs::kTapeQueue, PrintedJobs::kNarrowTapeQueue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue.toStdString());
        if (!PrintedJobs::QueueExists(c.queue) || !PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
            GTEST_SKIP() << "no queue " << c.queue.toStdString() << " (run .ci/start-cups)";
        QPrinter printer(QPrinterInfo::printerInfo(c.queue), QPrinter::HighResolution);
        UseQueueDefaults(printer);
        SetLandscape(printer);
        if (c.printable > 0) {
            EXPECT_EQ(PrintableAcrossPaper(printer).Printable(), c.printable);
        }
        const QString warnings = PrintWarnings(printer).join(u'\n');
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
        }
        for (const QString& part : c.expected)
            EXPECT_TRUE(warnings.contains(part)) << warnings.toStdString() << " lacks " << part.toStdString();
    }
}

} // namespace

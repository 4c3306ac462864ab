// Labels printed through real tape-printer drivers (the queues .ci/start-cups makes on
// them, with a backend that keeps what the driver sends to the printer), decoded from the
// driver's own printer language and compared with the exported page.

#include "support/PrintedJobs.h"
#include "support/QtTestApplication.h"
#include "support/TapeOutput.h"

#include "label/LabelArithmetic.h"
#include "label/LabelGeometry.h"
#include "print/LabelPrinting.h"
#include "print/PrinterPage.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

PhotoThumbnail DarkThumbnail(int width, int height)
{
    PhotoThumbnail thumbnail;
    thumbnail.thumbnailWidth = width;
    thumbnail.thumbnailHeight = height;
    thumbnail.bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 20);
    return thumbnail;
}

AppSettings Settings()
{
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
    return settings;
}

struct Label
{
    LabelTexts texts;
    PhotoThumbnail thumbnail = DarkThumbnail(40, 30);
    PhotoShape photo{40, 30, 1, 1};
    LabelDrawing ToPrint() const { return {texts, &thumbnail, photo}; }
};

Label MakeLabel(const QString& title)
{
    Label label;
    label.texts.labelTitle = title;
    label.texts.labelAuthor = QString::fromUtf16(u"山田 花子");
    label.texts.infoLines = {QStringLiteral("50.0 mm F/2.8 1/250s ISO100"), QStringLiteral("Sample Optics"),
                             QStringLiteral("2026:12:24 10:30:00"), QStringLiteral("sample.jpg")};
    return label;
}

// Where the queue's tape lies on the print head: both drivers put it in the middle.
struct TapeOnHead
{
    double firstDot = 0; // the tape's near edge, in head dots
    double dots = 0;     // the tape's width in dots
};

TapeOnHead TapeOf(const TapeOutput::Queue& queue)
{
    const double dots = queue.tapeWidthPoints / 72.0 * queue.dotsPerInch;
    return {(queue.headDots - dots) / 2.0, dots};
}

double DotsToMm(double dots, const TapeOutput::Queue& queue)
{
    return dots / queue.dotsPerInch * 25.4;
}

// The queue's printer, on its loaded tape, as the window's first print sets it up.
std::unique_ptr<QPrinter> QueuePrinter(const QString& name, int copies = 1, bool collate = true)
{
    auto printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    UseQueueDefaults(*printer);
    std::int32_t printCount = 0;
    PresetFirstPrint(*printer, printCount);
    printer->setCopyCount(copies);
    printer->setCollateCopies(collate);
    return printer;
}

// The labels of one job as the driver printed them.
std::vector<QImage> PrintAndDecode(const TapeOutput::Queue& queue, const std::vector<Label>& labels, TapeFit fit,
                                   std::vector<LabelPrintJob>& jobs, int copies = 1, bool collate = true)
{
    const std::unique_ptr<QPrinter> printer = QueuePrinter(queue.name, copies, collate);
    LabelPrintSpool spool(*printer, labels.size(), fit);
    jobs.clear();
    for (const Label& label : labels) {
        LabelPrintJob job;
        EXPECT_TRUE(spool.AddLabel(label.ToPrint(), Settings(), job));
        jobs.push_back(job);
    }
    const PrintOutcome outcome = spool.Finish(QStringLiteral("driver test on ") + queue.name);
    EXPECT_TRUE(outcome.printed) << outcome.error.toStdString();
    if (!outcome.printed)
        return {};
    const QByteArray bytes = TapeOutput::WaitForJobOutput(queue.name, outcome.jobId);
    EXPECT_FALSE(bytes.isEmpty()) << "no output for job " << outcome.jobId;
    return TapeOutput::DecodeLabels(queue.language, bytes);
}

// The label's ink along the tape on the exported page (the same label on a PDF page of
// the same tape), in the queue's dots.
double ExportedInkLength(const Label& label, const TapeOutput::Queue& queue, TapeFit fit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.pdf"));
    const std::unique_ptr<QPrinter> queuePrinter = QueuePrinter(queue.name);
    const double scale = fit == TapeFit::FitTape ? FitTapeScale(*queuePrinter) : 1.0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    SetPaperWidth(printer, 180);
    SetLandscape(printer);
    LabelPrintJob job;
    EXPECT_TRUE(PrintLabel(printer, label.ToPrint(), Settings(), QStringLiteral("export"), job).printed);
    const QImage page = PrintedJobs::RasterisePdf(path, 600);
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink.width() / 600.0 * queue.dotsPerInch * scale;
}

// The length of the page a job's label is printed on, in inches.
double PageInches(const LabelPrintJob& job)
{
    return PaperLengthTenthsOfMm(static_cast<std::int32_t>(std::lround(job.labelLength * job.scale))) / 254.0;
}

// Expects the label's ink on `printed` centred across the tape within two and a half dots,
// and nothing at the head's last dots (lost there); says the margins at both edges (mm).
QString ExpectCentredAcrossTape(const QImage& printed, const TapeOutput::Queue& queue, double scale)
{
    const QRect ink = TapeOutput::InkBounds(printed);
    EXPECT_FALSE(ink.isNull());
    const TapeOnHead tape = TapeOf(queue);
    const double near = DotsToMm(ink.left() - tape.firstDot, queue);
    const double far = DotsToMm(tape.firstDot + tape.dots - (ink.right() + 1), queue);
    const double band = LabelGeometry::kPhotoHeight / 100.0 * scale;
    const double expected = (DotsToMm(tape.dots, queue) - band) / 2;
    EXPECT_NEAR(near, expected, 0.35) << "far " << far;
    EXPECT_NEAR(far, expected, 0.35) << "near " << near;
    EXPECT_GT(ink.left(), 0);
    EXPECT_LT(ink.right(), queue.headDots - 1);
    return QStringLiteral("%1 / %2").arg(near, 0, 'f', 2).arg(far, 0, 'f', 2);
}

class DriverQueue : public ::testing::TestWithParam<TapeOutput::Queue>
{
protected:
    void SetUp() override
    {
        if (!PrintedJobs::QueueExists(GetParam().name))
            GTEST_SKIP() << "no driver queue " << GetParam().name.toStdString() << " (run .ci/start-cups)";
        if (!PrintedJobs::HavePdfTools())
            GTEST_SKIP() << "no PDF tools";
    }
    // A tape narrower than the label is printed fitted to it.
    TapeFit Fit() const
    {
        return GetParam().tapeWidthPoints < 50.0 ? TapeFit::FitTape : TapeFit::LabelSize;
    }
};

TEST_P(DriverQueue, printsTheLabelCentredAcrossTheTapeAtItsLengthWithNothingLost)
{
    const TapeOutput::Queue& queue = GetParam();
    const Label label = MakeLabel(QStringLiteral("Harbour"));
    std::vector<LabelPrintJob> jobs;
    const std::vector<QImage> tapes = PrintAndDecode(queue, {label}, Fit(), jobs);
    ASSERT_EQ(tapes.size(), 1u);
    const QRect ink = TapeOutput::InkBounds(tapes.front());
    ASSERT_FALSE(ink.isNull());
    RecordProperty("marginsMm", ExpectCentredAcrossTape(tapes.front(), queue, jobs.front().scale).toStdString());
    // As long as the exported label, within a point.
    const double exported = ExportedInkLength(label, queue, Fit());
    RecordProperty("inkLengthDots",
                   QStringLiteral("%1 printed, %2 exported").arg(ink.height()).arg(exported, 0, 'f', 1).toStdString());
    EXPECT_NEAR(ink.height(), exported, queue.dotsPerInch / 72.0);
}

TEST_P(DriverQueue, seriesLabelsLieAsASingleLabelAndTakeTheirCopies)
{
    const TapeOutput::Queue& queue = GetParam();
    const Label single = MakeLabel(QStringLiteral("Harbour"));
    const Label other = MakeLabel(QStringLiteral("A longer title for the second label"));
    std::vector<LabelPrintJob> jobs;
    const std::vector<QImage> one = PrintAndDecode(queue, {single}, Fit(), jobs);
    ASSERT_EQ(one.size(), 1u);
    const struct
    {
        const char* what;
        bool collate;
        std::vector<int> order; // which label each printed one is: 0 the first, 1 the second
    } cases[] = {
        {"collated", true, {0, 1, 0, 1}},
        {"uncollated", false, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QImage> series = PrintAndDecode(queue, {single, other}, Fit(), jobs, 2, c.collate);
        ASSERT_EQ(series.size(), c.order.size());
        for (std::size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect ink = TapeOutput::InkBounds(series[i]);
            const bool longer = ink.height() > TapeOutput::InkBounds(one.front()).height() + 20;
            EXPECT_EQ(longer, c.order[i] == 1);
            if (c.order[i] == 0) {
                // The same label, the same way round and in the same place across the tape:
                // the same dots, counted from where the ink starts along the tape.
                const QImage& expected = one.front();
                const QRect expectedInk = TapeOutput::InkBounds(expected);
                ASSERT_EQ(series[i].width(), expected.width());
                // Within a dot: a turned page's edge may round to the next dot.
                EXPECT_NEAR(ink.left(), expectedInk.left(), 1);
                EXPECT_NEAR(ink.right(), expectedInk.right(), 1);
                const TapeOutput::InkDifference difference = TapeOutput::CompareInk(series[i], expected);
                EXPECT_LT(difference.differing, difference.inked / 5)
                    << difference.differing << " of " << difference.inked << " blocks differ";
            }
        }
    }
}

// Labels a few points apart in length, one after the other in a series: each page as long
// as its own label (they came out at the first one's length, each size in whole points).
TEST_P(DriverQueue, labelsOfCloseLengthsInASeriesEachPrintAtTheirOwnLength)
{
    const TapeOutput::Queue& queue = GetParam();
    // Photos a little wider each time: labels a point or two longer.
    std::vector<Label> labels;
    for (const int width : {40, 41, 43}) {
        Label label = MakeLabel(QStringLiteral("Harbour"));
        label.thumbnail = DarkThumbnail(width, 30);
        label.photo = PhotoShape{width, 30, 1, 1};
        labels.push_back(label);
    }
    std::vector<LabelPrintJob> jobs;
    const std::vector<QImage> tapes = PrintAndDecode(queue, labels, Fit(), jobs);
    ASSERT_EQ(tapes.size(), labels.size());
    const auto pageDots = [&queue](const LabelPrintJob& job) { return PageInches(job) * queue.dotsPerInch; };
    QStringList figures;
    for (std::size_t i = 0; i < tapes.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            // Every label fitted to the tape by the same factor.
            EXPECT_DOUBLE_EQ(jobs[i].scale, jobs[0].scale);
            // What this test is about: the next label within 5 points of the one before.
            const double apart = std::abs(pageDots(jobs[i]) - pageDots(jobs[i - 1])) / queue.dotsPerInch * 72.0;
            ASSERT_GT(apart, 0.3);
            ASSERT_LT(apart, 5.0);
        }
        figures << QStringLiteral("%1/%2").arg(tapes[i].height() - queue.feedDots).arg(pageDots(jobs[i]), 0, 'f', 1);
        EXPECT_NEAR(tapes[i].height() - queue.feedDots, pageDots(jobs[i]), queue.dotsPerInch / 72.0);
    }
    RecordProperty("pageDotsPrintedOverExpected", figures.join(u' ').toStdString());
}

// The width a page is sent at on a queue that takes a listed size for a page within 1 %
// of it in both directions.
TEST(ListedSizes, aPageNearOneIsMadeJustNarrowEnoughToKeepItsOwnSize)
{
    const ListedSizes tapes{{{17, 284}, {26, 284}, {34, 284}, {51, 284}, {68, 284}}, 36};
    const struct
    {
        const char* what;
        QSizeF page;
        ListedSizes listed;
        double narrowest;
        double width;
    } cases[] = {
        {"far in length", {51.02, 270}, tapes, 0, 51.02},
        {"near in length, another width", {40, 283}, tapes, 0, 40},
        {"near below", {51.02, 281.5}, tapes, 0, 50},
        {"near above", {51.02, 286.5}, tapes, 0, 50},
        {"a size listed the other way round", {51.02, 282}, {{{284, 51}}, 0}, 0, 50},
        {"99 % of the listed width a whole number", {100, 282}, {{{100, 284}}, 0}, 0, 98},
        {"a width between whole points", {34.4, 143}, {{{34.4, 144}}, 0}, 0, 34},
        {"narrowed near the next size", {51.02, 282}, {{{51, 284}, {50.4, 283}}, 0}, 0, 49},
        {"the band would not fit", {51.02, 282}, tapes, 50.5, 51.02},
        {"narrower than the queue's custom paper", {51.02, 282}, {tapes.sizes, 50.6}, 0, 51.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double width = WidthClearOfListedSizes(c.page, c.listed, c.narrowest);
        EXPECT_NEAR(width, c.width, 1e-9);
        if (width < c.page.width())
            for (const QSizeF& size : c.listed.sizes)
                EXPECT_FALSE(std::abs(width - size.width()) / size.width() < 0.01 &&
                             std::abs(c.page.height() - size.height()) / size.height() < 0.01);
    }
}

// Labels whose pages come within the 1 % at which the driver's Ghostscript device takes a
// size its description lists: each still prints at its own length, centred, alone and in a
// series (on the Ghostscript queue they came out at the listed size).
TEST_P(DriverQueue, labelsNearASizeTheQueueListsPrintAtTheirOwnLength)
{
    const TapeOutput::Queue& queue = GetParam();
    const ListedSizes listed = ReadQueueTraits(queue.name).nearSizes;
    ASSERT_FALSE(listed.sizes.empty()) << "the driver's pages pass through Ghostscript's device";
    const double tapeWidth = PaperPoints(*QueuePrinter(queue.name)).width();
    const auto near = [](double value, double size) { return std::abs(value - size) / size < 0.01; };
    // The label with a photo `width` dots wide (100 high, so that a dot is under half a point),
    // and its page's length on the queue (points).
    const auto labelOfWidth = [](int width) {
        Label label = MakeLabel(QStringLiteral("Harbour"));
        label.thumbnail = DarkThumbnail(width, 100);
        label.photo = PhotoShape{width, 100, 1, 1};
        return label;
    };
    const auto pageLength = [&](const Label& label) {
        const std::unique_ptr<QPrinter> printer = QueuePrinter(queue.name);
        LabelPrintJob job;
        EXPECT_TRUE(SizePageToLabel(*printer, label.texts, label.photo, Settings(), job, Fit()));
        return PageInches(job) * 72.0;
    };
    // The shortest listed length that labels reach on both sides, of a size as wide as the
    // tape as it is printed when the queue lists one (the raster queue's sizes are 1.2 %
    // wider than the toolkit makes its tape: lengths near them are tried all the same).
    const double shortest = pageLength(labelOfWidth(1));
    double target = 0;
    bool widthNear = false;
    for (const QSizeF& size : listed.sizes) {
        if (size.height() <= shortest * 1.01 || size.height() > 1500)
            continue;
        const bool sizeNear = near(size.width(), tapeWidth);
        if (target == 0 || (sizeNear && !widthNear) || (sizeNear == widthNear && size.height() < target)) {
            target = size.height();
            widthNear = sizeNear;
        }
    }
    ASSERT_GT(target, 0) << "no listed size a label reaches: tape " << tapeWidth << ", shortest " << shortest;
    EXPECT_TRUE(widthNear || queue.name != TapeOutput::kGhostscriptQueue) << "its 18 mm sizes are the tape's width";
    // The labels furthest from it that it would still take: just inside 1 % below and above.
    std::vector<Label> labels;
    std::vector<double> lengths;
    std::optional<Label> above;
    double aboveLength = 0;
    for (int width = 1; width < 4000; ++width) {
        const Label label = labelOfWidth(width);
        const double length = pageLength(label);
        if (length > target * 1.0085)
            break;
        if (labels.empty() && length >= target * 0.9915 && length < target) {
            labels.push_back(label);
            lengths.push_back(length);
        } else if (length > target) {
            above = label;
            aboveLength = length;
        }
    }
    ASSERT_EQ(labels.size(), 1u) << "no label just below " << target;
    ASSERT_TRUE(above.has_value()) << "no label just above " << target;
    labels.push_back(*above);
    lengths.push_back(aboveLength);
    RecordProperty("listedLength", QString::number(target, 'f', 2).toStdString());

    const double rowsPerPoint = queue.dotsPerInch / 72.0;
    QStringList figures;
    const auto expectOwnLength = [&](const QImage& printed, double length, const LabelPrintJob& job) {
        SCOPED_TRACE(length);
        EXPECT_NEAR((printed.height() - queue.feedDots) / rowsPerPoint, length, 1.0);
        const QString margins = ExpectCentredAcrossTape(printed, queue, job.scale);
        figures << QStringLiteral("%1/%2 (%3 mm)")
                       .arg((printed.height() - queue.feedDots) / rowsPerPoint, 0, 'f', 1)
                       .arg(length, 0, 'f', 1)
                       .arg(margins);
    };
    std::vector<LabelPrintJob> jobs;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::vector<QImage> single = PrintAndDecode(queue, {labels[i]}, Fit(), jobs);
        ASSERT_EQ(single.size(), 1u);
        expectOwnLength(single.front(), lengths[i], jobs.front());
    }
    const std::vector<QImage> series = PrintAndDecode(queue, labels, Fit(), jobs);
    ASSERT_EQ(series.size(), labels.size());
    for (std::size_t i = 0; i < series.size(); ++i)
        expectOwnLength(series[i], lengths[i], jobs[i]);
    RecordProperty("pointsPrintedOverPage", figures.join(u' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverQueue, ::testing::ValuesIn(TapeOutput::DriverQueues()),
                         [](const auto& queueInfo) { return queueInfo.param.name.toStdString(); });

} // namespace

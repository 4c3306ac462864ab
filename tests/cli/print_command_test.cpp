// The print command run in-process (and once as the program) against the print
// scheduler's tape queues, what they printed read back and compared with the export.

#include "support/PrintedJobs.h"
#include "support/QtTestApplication.h"

#include "cli/ExportCommand.h"
#include "cli/PrintCommand.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");
const QString kProgram = QStringLiteral(QUILLET_BINARY_DIR "/src/quillet");
constexpr int kDotsPerInch = 150;

struct CommandRun
{
    int status = -1;
    QString err;
    QJsonObject json;
};

template <typename Command>
CommandRun RunCommand(Command command, const QStringList& arguments)
{
    CommandRun run;
    QString outText;
    QTextStream out(&outText), err(&run.err);
    run.status = command(arguments, out, err);
    out.flush();
    err.flush();
    run.json = QJsonDocument::fromJson(outText.section(u'\n', 0, 0).toUtf8()).object();
    return run;
}

CommandRun Print(const QStringList& arguments)
{
    return RunCommand(RunPrintCommand, arguments);
}

struct PrintFixture : ::testing::Test
{
    QTemporaryDir folder;
    QString noProfile = folder.filePath(QStringLiteral("none.ini"));
};

TEST_F(PrintFixture, wrongInvocationsAreUsageErrors)
{
    const QStringList cases[] = {
        {},
        {kSamplePhoto, kSamplePhoto},
        {kSamplePhoto, QStringLiteral("--copies"), QStringLiteral("0")},
        {kSamplePhoto, QStringLiteral("--copies"), QStringLiteral("two")},
        {kSamplePhoto, QStringLiteral("--copies"), QStringLiteral("1000")},
        {kSamplePhoto, QStringLiteral("--printer")},
        {kSamplePhoto, QStringLiteral("--duplex"), QStringLiteral("on")},
        {QStringLiteral("--series"), QStringLiteral("labels.csv")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CommandRun run = Print(arguments + QStringList{QStringLiteral("--settings"), noProfile});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage:"))) << run.err.toStdString();
        EXPECT_TRUE(run.json.isEmpty());
    }
}

TEST_F(PrintFixture, whatCannotBePrintedSendsNothingAndSaysWhy)
{
    const QString notAPhoto = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notAPhoto);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a photo");
    }
    const struct
    {
        QStringList arguments;
        QString said;
    } cases[] = {
        {{notAPhoto, QStringLiteral("--printer"), PrintedJobs::kTapeQueue}, notAPhoto},
        {{kSamplePhoto, QStringLiteral("--printer"), QStringLiteral("NoSuchQueue")},
         QStringLiteral("there is no printer NoSuchQueue")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandRun run = Print(c.arguments + QStringList{QStringLiteral("--settings"), noProfile});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_TRUE(run.json.isEmpty());
    }
}

TEST_F(PrintFixture, withoutASchedulerTheProgramSaysSoAndFails)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A scheduler that is not there, as when it is stopped.
    environment.insert(QStringLiteral("CUPS_SERVER"), folder.filePath(QStringLiteral("no-scheduler.sock")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(kProgram, {QStringLiteral("--print"), kSamplePhoto, QStringLiteral("--settings"), noProfile});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains(QStringLiteral("print scheduler")));
}

// The share of 2 mm cells whose mean grey differs clearly between two pictures: the
// queue turns the texts into glyphs of the printer's resolution, whose edges differ from
// the export's by a pixel here and there, but a text or photo out of place by half a
// millimetre changes many cells.
double DifferentCellShare(const QImage& a, const QImage& b)
{
    const int cell = kDotsPerInch * 20 / 254;
    const int width = std::min(a.width(), b.width()), height = std::min(a.height(), b.height());
    std::int64_t cells = 0, different = 0;
    for (int top = 0; top + cell <= height; top += cell)
        for (int left = 0; left + cell <= width; left += cell) {
            std::int64_t greyA = 0, greyB = 0;
            for (int y = top; y < top + cell; ++y)
                for (int x = left; x < left + cell; ++x) {
                    greyA += qGray(a.pixel(x, y));
                    greyB += qGray(b.pixel(x, y));
                }
            ++cells;
            different += std::abs(greyA - greyB) > 40 * cell * cell;
        }
    return cells > 0 ? static_cast<double>(different) / static_cast<double>(cells) : 1.0;
}

TEST_F(PrintFixture, printsOnTheTapeWhatTheExportShows)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    const QStringList label{kSamplePhoto, QStringLiteral("--title"), QString::fromUtf16(u"港の夕暮れ"),
                            QStringLiteral("--author"), QStringLiteral("M. Quillet"), QStringLiteral("--settings"),
                            noProfile};
    const CommandRun printed =
        Print(label + QStringList{QStringLiteral("--printer"), PrintedJobs::kTapeQueue, QStringLiteral("--copies"),
                                  QStringLiteral("2")});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.json[QStringLiteral("printer")].toString(), PrintedJobs::kTapeQueue);
    const int jobId = printed.json[QStringLiteral("jobId")].toInt();
    EXPECT_EQ(PrintedJobs::JobTitle(jobId), QString::fromUtf16(u"港の夕暮れ"));
    const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, jobId);
    ASSERT_FALSE(pdf.isEmpty());

    const QString exported = folder.filePath(QStringLiteral("label.pdf"));
    ASSERT_EQ(RunCommand([](const QStringList& a, QTextStream& o, QTextStream& e) { return RunExportCommand(a, o, e); },
                         QStringList{exported} + label)
                  .status,
              0);

    const int length = printed.json[QStringLiteral("labelLength")].toInt();
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        const std::optional<QSizeF> points = PrintedJobs::PdfPageSizePoints(pdf, page);
        ASSERT_TRUE(points);
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->width()), 18.0, 0.05);
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->height()), (length / 10) / 10.0, 0.05);
    }
    const QImage onTape = PrintedJobs::AsDrawn(PrintedJobs::RasterisePdf(pdf, kDotsPerInch));
    const QImage fromExport = PrintedJobs::RasterisePdf(exported, kDotsPerInch);
    ASSERT_FALSE(onTape.isNull());
    ASSERT_FALSE(fromExport.isNull());
    // The same page: the photo where the export has it, and everything else too.
    ASSERT_LE(std::abs(onTape.width() - fromExport.width()), 1);
    ASSERT_LE(std::abs(onTape.height() - fromExport.height()), 1);
    const QRect photoOnTape = PrintedJobs::ColourfulBounds(onTape);
    const QRect photoExported = PrintedJobs::ColourfulBounds(fromExport);
    EXPECT_LE((photoOnTape.topLeft() - photoExported.topLeft()).manhattanLength(), 2);
    EXPECT_LE((photoOnTape.bottomRight() - photoExported.bottomRight()).manhattanLength(), 2);
    EXPECT_LT(DifferentCellShare(onTape, fromExport), 0.03);
}

} // namespace

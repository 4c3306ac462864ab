// The print command run in-process (and once as the program) against the print
// scheduler's tape queues, what they printed read back and compared with the export.

#include "support/HangingScheduler.h"
#include "support/PrintedJobs.h"
#include "support/QtTestApplication.h"
#include "support/TapeOutput.h"
#include "support/TestFiles.h"

#include "export/ExportCommand.h"
#include "print/PrintCommand.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The initialiser runs before main, so the environment is registered by the time gtest starts the
// tests. gtest takes ownership of the object and deletes it; the variable exists only so that the
// call can stand at namespace scope.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");
const QString kProgram = QStringLiteral(QUILLET_BINARY_DIR "/src/quillet");
// Both PDFs of a comparison are rasterised at this one resolution, so pixel positions in the two
// pictures can be compared directly. DifferentCellShare derives its cell size from it.
constexpr int kDotsPerInch = 150;

// What one in-process run of a command left behind, filled in by RunCommand.
struct CommandRun
{
    // Replaced by the command's return value; -1 is none of the statuses 0, 1 and 2 that the tests
    // expect.
    int status = -1;
    QString err;
    // Parsed from the first line of output only. It stays empty when the command printed nothing
    // or that line is not a JSON object, which is how the tests see that nothing was reported.
    QJsonObject json;
};

// Runs any callable that takes the arguments and two streams. Both streams write into strings and
// are flushed before those strings are read or returned.
template <typename Command>
CommandRun RunCommand(Command command, const QStringList& arguments)
{
    CommandRun run;
    QString outText;
    QTextStream out(&outText), err(&run.err);
    run.status = command(arguments, out, err);
    out.flush();
    err.flush();
    // Just the first line is parsed, because fromJson rejects a text with several JSON objects one
    // after another. A series, which reports one line per label, needs ReportLines instead.
    run.json = QJsonDocument::fromJson(outText.section(u'\n', 0, 0).toUtf8()).object();
    return run;
}

// The lambda makes the three-argument call. As a function pointer the command also takes a bool,
// and default arguments are not carried by a pointer.
CommandRun Print(const QStringList& arguments)
{
    return RunCommand([](const QStringList& a, QTextStream& o, QTextStream& e) { return RunPrintCommand(a, o, e); },
                      arguments);
}

// gtest builds a new fixture for each test, so files that one test writes are not seen by the
// next.
struct PrintFixture : ::testing::Test
{
    // Removed with its contents when the fixture goes. It has to be declared before noProfile,
    // whose initialiser uses it.
    QTemporaryDir folder;
    // No test creates this file. Passing it with --settings keeps a run independent of the profile
    // of whoever runs the tests.
    QString noProfile = folder.filePath(QStringLiteral("none.ini"));
};

// A wrong command line has its own status, 2, apart from the 1 of a job that was understood but
// failed, and it prints the usage text on the error stream with no report.
TEST_F(PrintFixture, wrongInvocationsAreUsageErrors)
{
    // The loop appends --settings and its value to each case, so the first is a command line
    // without a photo rather than an empty one, and the bare --printer is followed by another
    // option, not by the end of the list.
    const QStringList cases[] = {
        {},
        {kSamplePhoto, QStringLiteral("--series"), QStringLiteral("labels.csv")},
        {kSamplePhoto, QStringLiteral("--copies"), QStringLiteral("0")},
        {kSamplePhoto, QStringLiteral("--copies"), QStringLiteral("two")},
        {kSamplePhoto, QStringLiteral("--copies"), QStringLiteral("1000")},
        {kSamplePhoto, QStringLiteral("--printer")},
        {kSamplePhoto, QStringLiteral("--duplex"), QStringLiteral("on")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CommandRun run = Print(arguments + QStringList{QStringLiteral("--settings"), noProfile});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage:"))) << run.err.toStdString();
        EXPECT_TRUE(run.json.isEmpty());
    }
}

// The command line is valid here, so the status is 1 and the message has to name the cause: the
// file that is no photo, or the queue that does not exist.
TEST_F(PrintFixture, whatCannotBePrintedSendsNothingAndSaysWhy)
{
    const QString notAPhoto = folder.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, which writes out the buffered text before the command
        // reads it.
        QFile file(notAPhoto);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a photo");
    }
    // The first case is not skipped where the tape queue is missing, so its message has to name
    // the photo there too.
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

// Run as a child process so that the changed CUPS_SERVER reaches that program alone; the
// in-process tests keep the scheduler they have.
TEST_F(PrintFixture, withoutASchedulerTheProgramSaysSoAndFails)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A scheduler that is not there, as when it is stopped.
    environment.insert(QStringLiteral("CUPS_SERVER"), folder.filePath(QStringLiteral("no-scheduler.sock")));
    // The offscreen platform lets the program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(kProgram, {QStringLiteral("--print"), kSamplePhoto, QStringLiteral("--settings"), noProfile});
    // False when the program could not be started as well as when the minute ran out. In both
    // cases there is no exit code worth reading, hence the ASSERT.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains(QStringLiteral("print scheduler")));
}

// A scheduler that takes the connection and never answers: the exports do not wait for
// it (the PNG, laid out against the default printer, at most the few seconds the question
// is given), and printing says that it does not answer. The bound on each run only keeps a
// hang from holding the suite: the toolkit alone waits two minutes there.
TEST_F(PrintFixture, aSchedulerThatNeverAnswersHoldsUpNoExportAndPrintingSaysSo)
{
    // Lives until the end of the test, so all three programs meet the same listening socket.
    const HangingScheduler scheduler(folder.path());
    ASSERT_TRUE(scheduler.Listening());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), scheduler.Path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An empty `said` or `written` means that the loop leaves that check out: the exports are
    // judged by their status and file, the print by its status and message.
    const struct
    {
        QStringList arguments;
        int status;
        QString said;
        QString written;
    } cases[] = {
        {{QStringLiteral("--export"), folder.filePath(QStringLiteral("label.png")), kSamplePhoto}, 0, {},
         folder.filePath(QStringLiteral("label.png"))},
        {{QStringLiteral("--export"), folder.filePath(QStringLiteral("label.pdf")), kSamplePhoto}, 0, {},
         folder.filePath(QStringLiteral("label.pdf"))},
        {{QStringLiteral("--print"), kSamplePhoto}, 1, QStringLiteral("the print scheduler does not answer"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(kProgram, c.arguments + QStringList{QStringLiteral("--settings"), noProfile});
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program waited for the scheduler";
        EXPECT_EQ(program.exitCode(), c.status);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
        }
        if (!c.written.isEmpty()) {
            // The size of a file that does not exist is 0, so this covers a missing file as well
            // as an empty one.
            EXPECT_GT(QFileInfo(c.written).size(), 0);
        }
    }
}

// The share of 2 mm cells whose mean grey differs clearly between two pictures: the
// queue turns the texts into glyphs of the printer's resolution, whose edges differ from
// the export's by a pixel here and there, but a text or photo out of place by half a
// millimetre changes many cells.
double DifferentCellShare(const QImage& a, const QImage& b)
{
    // 2 mm is 20/254 inch, so at 150 dots per inch this is 3000 / 254, cut to 11 whole pixels.
    const int cell = kDotsPerInch * 20 / 254;
    // The pictures may differ by a pixel in size through rounding; only the area they share is
    // compared.
    const int width = std::min(a.width(), b.width()), height = std::min(a.height(), b.height());
    std::int64_t cells = 0, different = 0;
    // Whole cells only: a strip at the right or bottom narrower than a cell is not looked at.
    for (int top = 0; top + cell <= height; top += cell)
        for (int left = 0; left + cell <= width; left += cell) {
            std::int64_t greyA = 0, greyB = 0;
            for (int y = top; y < top + cell; ++y)
                for (int x = left; x < left + cell; ++x) {
                    greyA += qGray(a.pixel(x, y));
                    greyB += qGray(b.pixel(x, y));
                }
            ++cells;
            // The sums are compared undivided: more than 40 * 11 * 11 = 4840 means that the mean
            // grey differs by more than 40 of 255. A cell white in one picture and a quarter black
            // in the other differs by about 64 and counts; with a tenth black it differs by about
            // 25 and does not.
            different += std::abs(greyA - greyB) > 40 * cell * cell;
        }
    // With no cell to compare the answer is "all different", so that a tiny or empty picture fails
    // the callers' upper bound instead of passing it.
    return cells > 0 ? static_cast<double>(different) / static_cast<double>(cells) : 1.0;
}

// Prints two copies, fetches the PDF the queue made of the job, exports the same label to a PDF
// and compares the two: page size first, then the photo's place, then everything else cell by
// cell.
TEST_F(PrintFixture, printsOnTheTapeWhatTheExportShows)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    // Shared by the print and the export, so that the two runs differ only in where the label
    // goes.
    const QStringList label{kSamplePhoto,
                            QStringLiteral("--title"),
                            QString::fromUtf16(u"港の夕暮れ"),
                            QStringLiteral("--author"),
                            QStringLiteral("M. Quillet"),
                            QStringLiteral("--settings"),
                            noProfile};
    const CommandRun printed = Print(label + QStringList{QStringLiteral("--printer"), PrintedJobs::kTapeQueue,
                                                         QStringLiteral("--copies"), QStringLiteral("2")});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.json[QStringLiteral("printer")].toString(), PrintedJobs::kTapeQueue);
    // The job number from the report is the key to everything read back from the scheduler: the
    // title here and the PDF below.
    const int jobId = printed.json[QStringLiteral("jobId")].toInt();
    EXPECT_EQ(PrintedJobs::JobTitle(jobId), QString::fromUtf16(u"港の夕暮れ"));
    const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, jobId);
    ASSERT_FALSE(pdf.isEmpty());

    const QString exported = folder.filePath(QStringLiteral("label.pdf"));
    // The export command takes the output path as its first argument, before the photo.
    ASSERT_EQ(RunCommand([](const QStringList& a, QTextStream& o, QTextStream& e) { return RunExportCommand(a, o, e); },
                         QStringList{exported} + label)
                  .status,
              0);

    // In hundredths of a millimetre, as the conversion to millimetres below shows.
    const int length = printed.json[QStringLiteral("labelLength")].toInt();
    // Two copies were asked for, so the PDF has to have a second page of the same size.
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        const std::optional<QSizeF> points = PrintedJobs::PdfPageSizePoints(pdf, page);
        ASSERT_TRUE(points);
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->width()), 18.0, 0.05);
        // The integer division drops the hundredths, as the page is a whole number of tenths long:
        // a length of 12345 expects 1234 / 10.0 = 123.4 mm.
        EXPECT_NEAR(PrintedJobs::PointsToMm(points->height()), (length / 10) / 10.0, 0.05);
    }
    // The comparisons below need both pictures the same way round; only the queue's page is put
    // through AsDrawn for that.
    const QImage onTape = PrintedJobs::AsDrawn(PrintedJobs::RasterisePdf(pdf, kDotsPerInch));
    const QImage fromExport = PrintedJobs::RasterisePdf(exported, kDotsPerInch);
    ASSERT_FALSE(onTape.isNull());
    ASSERT_FALSE(fromExport.isNull());
    // The same page: the photo where the export has it, and everything else too.
    ASSERT_LE(std::abs(onTape.width() - fromExport.width()), 1);
    ASSERT_LE(std::abs(onTape.height() - fromExport.height()), 1);
    const QRect photoOnTape = PrintedJobs::ColourfulBounds(onTape);
    const QRect photoExported = PrintedJobs::ColourfulBounds(fromExport);
    // The distance is the horizontal and vertical offsets added up. Two pixels at 150 dots per
    // inch are about 0.34 mm.
    EXPECT_LE((photoOnTape.topLeft() - photoExported.topLeft()).manhattanLength(), 2);
    EXPECT_LE((photoOnTape.bottomRight() - photoExported.bottomRight()).manhattanLength(), 2);
    // The photo's corners say nothing of the texts; this catches a title or author that is missing
    // or out of place, while 3% leaves room for differing glyph edges.
    EXPECT_LT(DifferentCellShare(onTape, fromExport), 0.03);
}

// Every report line of a run, in order.
std::vector<QJsonObject> ReportLines(const QStringList& arguments, int& status, QString& errors)
{
    QString outText;
    QTextStream out(&outText), err(&errors);
    status = RunPrintCommand(arguments, out, err);
    out.flush();
    err.flush();
    std::vector<QJsonObject> lines;
    // Each line is a JSON document of its own. The empty piece after the last newline is skipped;
    // a line that is not JSON becomes an empty object and still counts, so the callers' checks on
    // the number of lines notice it.
    for (const QString& line : outText.split(u'\n', Qt::SkipEmptyParts))
        lines.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
    return lines;
}

// The report lines, the pages of the job's PDF and the photos are matched by index, so a label
// lost, added or out of order shows up in one of the checks.
TEST_F(PrintFixture, aSeriesIsOneJobWithAPageOfItsOwnLengthPerLabel)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    // The three shapes give three different label lengths, so the order of the pages can be read
    // from their heights.
    const QStringList photos = {WriteTestPhoto(folder.filePath(QStringLiteral("wide.jpg")), 600, 200),
                                WriteTestPhoto(folder.filePath(QStringLiteral("tall.jpg")), 200, 600),
                                WriteTestPhoto(folder.filePath(QStringLiteral("square.jpg")), 300, 300)};
    // Named like a photo, but its 400 bytes of 'x' are no image.
    const QString broken = WriteTestFile(folder.filePath(QStringLiteral("broken.jpg")), QByteArray(400, 'x'));
    // The table names the photos without a folder; they lie beside it, and the report is expected
    // to give their full paths.
    const QString table = WriteTestFile(folder.filePath(QStringLiteral("show.csv")),
                                        "photo,title\nwide.jpg,Wide\ntall.jpg,Tall\nsquare.jpg,Square\n");
    // The unusable photo stands second, so a run that stopped at it would lose the two after it.
    // An empty jobTitle leaves out both the title check and the comparison with a label printed
    // alone.
    const struct
    {
        const char* name;
        QStringList arguments;
        int status;
        QString jobTitle;
    } cases[] = {
        {"photos with one that cannot be used", {photos[0], broken, photos[1], photos[2]}, 1, QString()},
        {"a table", {QStringLiteral("--series"), table}, 0, QStringLiteral("show.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        QString errors;
        const std::vector<QJsonObject> lines = ReportLines(c.arguments + QStringList{QStringLiteral("--printer"),
                                                                                     PrintedJobs::kTapeQueue,
                                                                                     QStringLiteral("--settings"),
                                                                                     noProfile},
                                                           status, errors);
        EXPECT_EQ(status, c.status) << errors.toStdString();
        // The unusable file has to be named in the case that contains it and must not appear in
        // the other.
        EXPECT_EQ(errors.contains(broken), c.status == 1) << errors.toStdString();
        ASSERT_EQ(lines.size(), 3u);
        const int jobId = lines[0][QStringLiteral("jobId")].toInt();
        if (!c.jobTitle.isEmpty()) {
            EXPECT_EQ(PrintedJobs::JobTitle(jobId), c.jobTitle);
        }
        const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, jobId);
        ASSERT_FALSE(pdf.isEmpty());
        // One job: every label a page of it, in order, each as long as that photo's label
        // exported by itself.
        const std::vector<QSizeF> pages = PrintedJobs::PdfPageSizesPoints(pdf);
        ASSERT_EQ(pages.size(), 3u);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject& line = lines[i];
            EXPECT_EQ(line[QStringLiteral("jobId")].toInt(), jobId);
            // Pages are numbered from 1 over the labels made, not over the arguments: in the first
            // case tall.jpg is the third argument but page 2.
            EXPECT_EQ(line[QStringLiteral("page")].toInt(), static_cast<int>(i) + 1);
            EXPECT_EQ(line[QStringLiteral("photo")].toString(), photos[static_cast<qsizetype>(i)]);
            const int length = line[QStringLiteral("labelLength")].toInt();
            EXPECT_NEAR(PrintedJobs::PointsToMm(pages[i].width()), 18.0, 0.05);
            EXPECT_NEAR(PrintedJobs::PointsToMm(pages[i].height()), (length / 10) / 10.0, 0.05);
        }
        // The wider the photo for its height, the longer the label: 600 x 200, then 300 x 300,
        // then 200 x 600.
        EXPECT_GT(pages[0].height(), pages[2].height());
        EXPECT_GT(pages[2].height(), pages[1].height());

        // Turned onto the tape as the queue turns a single label: the first page is the
        // page of that label printed by itself.
        if (!c.jobTitle.isEmpty()) {
            // The title repeats that of the table's first row, so both prints hold the same label.
            const CommandRun alone = Print({photos[0], QStringLiteral("--title"), QStringLiteral("Wide"),
                                            QStringLiteral("--printer"), PrintedJobs::kTapeQueue,
                                            QStringLiteral("--settings"), noProfile});
            ASSERT_EQ(alone.status, 0) << alone.err.toStdString();
            const QString alonePdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue,
                                                                alone.json[QStringLiteral("jobId")].toInt());
            ASSERT_FALSE(alonePdf.isEmpty());
            const QImage inSeries = PrintedJobs::RasterisePdf(pdf, kDotsPerInch, 1);
            const QImage byItself = PrintedJobs::RasterisePdf(alonePdf, kDotsPerInch, 1);
            // Both PDFs come from the same queue, so size and photo position have to match
            // exactly, without the allowance made when comparing with an export.
            ASSERT_EQ(inSeries.size(), byItself.size());
            EXPECT_EQ(PrintedJobs::ColourfulBounds(inSeries), PrintedJobs::ColourfulBounds(byItself));
            EXPECT_LT(DifferentCellShare(inSeries, byItself), 0.03);
        }
    }
}

// --fit-tape scales the whole label to the tape's printable band; without it the queue
// prints as the window last printed there (the profile keeps that per queue).
TEST_F(PrintFixture, fitTapeScalesTheLabelAndWithoutItTheQueuesChoiceInTheProfileHolds)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kNarrowTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    // Written anew for each case, so what one case remembers does not reach the next.
    const QString profile = folder.filePath(QStringLiteral("fit.ini"));
    const struct
    {
        const char* what;
        bool fitTapeGiven;
        QMap<QString, bool> remembered;
        // Page length over label length: 12 mm of printable band for an 18 mm wide label gives
        // 2/3. The other cases hold the literal 1.0, so the exact comparison with 1.0 below works.
        double scale;
    } cases[] = {
        {"--fit-tape", true, {}, 12.0 / 18.0},
        {"fitted last time", false, {{PrintedJobs::kNarrowTapeQueue, true}}, 12.0 / 18.0},
        {"at its size last time", false, {{PrintedJobs::kNarrowTapeQueue, false}}, 1.0},
        {"another queue fitted", false, {{PrintedJobs::kWideTapeQueue, true}}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings settings;
        settings.fitTapeByQueue = c.remembered;
        // Has to succeed before printing, or the run would show the behaviour without a remembered
        // choice and prove nothing.
        ASSERT_TRUE(SaveSettings(settings, profile));
        QStringList arguments{kSamplePhoto, QStringLiteral("--printer"), PrintedJobs::kNarrowTapeQueue,
                              QStringLiteral("--settings"), profile};
        if (c.fitTapeGiven)
            arguments << QStringLiteral("--fit-tape");
        const CommandRun printed = Print(arguments);
        ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
        // The warning that the band is cut only for the label at its size.
        EXPECT_EQ(printed.err.contains(QStringLiteral("12\u00A0mm")) || printed.err.contains(QStringLiteral("12 mm")),
                  c.scale == 1.0)
            << printed.err.toStdString();
        const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kNarrowTapeQueue,
                                                       printed.json[QStringLiteral("jobId")].toInt());
        ASSERT_FALSE(pdf.isEmpty());
        const std::optional<QSizeF> page = PrintedJobs::PdfPageSizePoints(pdf);
        ASSERT_TRUE(page);
        // The report keeps the unscaled length while the page has the scaled one: 9000 in the
        // report, fitted, expects 9000 * (12 / 18) / 100 = 60 mm.
        EXPECT_NEAR(PrintedJobs::PointsToMm(page->height()),
                    printed.json[QStringLiteral("labelLength")].toInt() * c.scale / 100.0, 0.1);
    }
}

// The program itself, run as a process, on each real driver's queue: a series with copies
// comes out as a whole series again per copy, every label as long as its page and lying
// on the tape as the same label printed by itself.
TEST_F(PrintFixture, theProgramPrintsASeriesWithCopiesThroughEachRealDriver)
{
    const QStringList photos = {WriteTestPhoto(folder.filePath(QStringLiteral("wide.jpg")), 600, 200),
                                WriteTestPhoto(folder.filePath(QStringLiteral("tall.jpg")), 200, 600),
                                WriteTestPhoto(folder.filePath(QStringLiteral("square.jpg")), 300, 300)};
    const QString table = WriteTestFile(folder.filePath(QStringLiteral("tape.csv")),
                                        "photo,title\nwide.jpg,Wide\ntall.jpg,Tall\nsquare.jpg,Square\n");
    // Runs the program and puts its report lines in `lines`. The EXPECTs record a failure without
    // stopping the test; the caller's ASSERT on the number of lines does that before anything is
    // indexed.
    const auto run = [this](const QStringList& arguments, std::vector<QJsonObject>& lines) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(kProgram, QStringList{QStringLiteral("--print")} + arguments +
                                    QStringList{QStringLiteral("--settings"), noProfile});
        EXPECT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        // The caller passes the same vector to both of its runs, so the earlier lines have to go
        // first.
        lines.clear();
        for (const QByteArray& line : program.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                lines.push_back(QJsonDocument::fromJson(line).object());
    };
    // Queues that are not set up are passed over one by one; the test counts as skipped only when
    // none was found.
    int queues = 0;
    for (const TapeOutput::Queue& queue : TapeOutput::DriverQueues()) {
        if (!PrintedJobs::QueueExists(queue.name))
            continue;
        ++queues;
        SCOPED_TRACE(queue.name.toStdString());
        std::vector<QJsonObject> lines;
        run({QStringLiteral("--series"), table, QStringLiteral("--printer"), queue.name, QStringLiteral("--copies"),
             QStringLiteral("2")},
            lines);
        ASSERT_EQ(lines.size(), 3u);
        const QByteArray bytes = TapeOutput::WaitForJobOutput(queue.name, lines[0][QStringLiteral("jobId")].toInt());
        // What the driver sent to the printer is decoded back into one picture per label, by the
        // printer language of that queue.
        const std::vector<QImage> tapes = TapeOutput::DecodeLabels(queue.language, bytes);
        // Kept because the second run below overwrites `lines`.
        const std::vector<QJsonObject> series = lines;
        // An inch is 2540 hundredths of a millimetre: a label of 5080 on a printer of 180 dots per
        // inch is 360 dots long.
        const auto lengthDots = [&queue](const QJsonObject& line) {
            return line[QStringLiteral("labelLength")].toInt() / 2540.0 * queue.dotsPerInch;
        };
        // The first label as it prints by itself. Its length beyond its ink (the label's
        // own ends, and whatever the driver feeds before and after) is the same for every label.
        run({photos[0], QStringLiteral("--title"), QStringLiteral("Wide"), QStringLiteral("--printer"), queue.name},
            lines);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<QImage> alone = TapeOutput::DecodeLabels(
            queue.language, TapeOutput::WaitForJobOutput(queue.name, lines[0][QStringLiteral("jobId")].toInt()));
        ASSERT_EQ(alone.size(), 1u);
        // With a label of 360 dots whose ink spans 340, this is 20. Adding it to the ink of
        // another label gives a length to hold against that label's report.
        const double ends = lengthDots(lines[0]) - TapeOutput::InkBounds(alone.front()).height();
        // The series twice over, in its order.
        ASSERT_EQ(tapes.size(), 6u);
        for (std::size_t i = 0; i < tapes.size(); ++i) {
            SCOPED_TRACE(i);
            // The report has one line per label, not per copy, so the six labels wrap round its
            // three lines: index 4 is the second copy of series[1]. The allowance below is one
            // point, 2.5 dots at 180 dots per inch.
            const QJsonObject& line = series[i % 3];
            EXPECT_EQ(line[QStringLiteral("copies")].toInt(), 2);
            // Every label as long as it measures, within a point.
            EXPECT_NEAR(TapeOutput::InkBounds(tapes[i]).height() + ends, lengthDots(line), queue.dotsPerInch / 72.0);
        }
        EXPECT_GT(tapes[0].height(), tapes[2].height());
        EXPECT_GT(tapes[2].height(), tapes[1].height());
        // The same dots as the label by itself, the same way round, in both copies.
        for (const std::size_t i : {std::size_t{0}, std::size_t{3}}) {
            SCOPED_TRACE(i);
            const QRect ink = TapeOutput::InkBounds(tapes[i]);
            const QRect aloneInk = TapeOutput::InkBounds(alone.front());
            EXPECT_NEAR(ink.left(), aloneInk.left(), 1);
            EXPECT_NEAR(ink.right(), aloneInk.right(), 1);
            const TapeOutput::InkDifference difference = TapeOutput::CompareInk(tapes[i], alone.front());
            // At most about a fifth of the inked blocks may differ. With no ink at all the bound
            // is 0 and the check fails, so two blank labels do not pass as equal.
            EXPECT_LT(difference.differing, difference.inked / 5)
                << difference.differing << " of " << difference.inked << " blocks differ";
        }
    }
    if (queues == 0)
        GTEST_SKIP() << "no driver queue (run .ci/start-cups)";
}

// A photo just narrow enough to pass the photo's own 1 m rule still makes a label longer
// than 1 m once a title stands beside it. Every path refuses that label, as it refuses a
// photo too wide, and goes on with the rest of a series.
TEST_F(PrintFixture, aLabelLongerThanAMetreIsLeftOutOnEveryPath)
{
    // 60 times as wide as high, so the photo alone takes up nearly the whole metre. The end of the
    // test checks that it does.
    const QString narrow = WriteTestPhoto(folder.filePath(QStringLiteral("strip.jpg")), 6000, 100);
    const QString small = WriteTestPhoto(folder.filePath(QStringLiteral("small.jpg")), 300, 200);
    const QString title = QStringLiteral("A fairly long title for this photo");
    const QString table = WriteTestFile(folder.filePath(QStringLiteral("long.csv")),
                                        "photo,title\nstrip.jpg," + title.toUtf8() + "\nsmall.jpg,Small\n");
    const QString refused = QStringLiteral("long.csv:2: ") + narrow + QStringLiteral(": This label would be longer than 1 m.");
    const QString refusedAlone = narrow + QStringLiteral(": This label would be longer than 1 m.");
    using Command = int (*)(const QStringList&, QTextStream&, QTextStream&, bool);
    // Pointers of one type let a single loop run both commands and tell them apart by comparing
    // with printCommand. Defaults do not come with a pointer, so the calls spell out the last
    // argument.
    const Command exportCommand = RunExportCommand;
    const Command printCommand = RunPrintCommand;
    const QStringList onTape = {QStringLiteral("--printer"), PrintedJobs::kTapeQueue};
    const struct
    {
        const char* name;
        Command command;
        QStringList arguments;
        QString said;
        std::size_t labels; // labels made: report lines
        QString written;    // a file the run must not leave, or must leave with a label
    } cases[] = {
        {"PDF", exportCommand, {folder.filePath(QStringLiteral("one.pdf")), narrow, QStringLiteral("--title"), title},
         refusedAlone, 0, folder.filePath(QStringLiteral("one.pdf"))},
        {"PNG", exportCommand, {folder.filePath(QStringLiteral("one.png")), narrow, QStringLiteral("--title"), title},
         refusedAlone, 0, folder.filePath(QStringLiteral("one.png"))},
        {"series PDF", exportCommand, {folder.filePath(QStringLiteral("rows.pdf")), QStringLiteral("--series"), table},
         refused, 1, folder.filePath(QStringLiteral("rows.pdf"))},
        {"series PNG folder", exportCommand,
         {folder.filePath(QStringLiteral("rows/")), QStringLiteral("--series"), table}, refused, 1,
         folder.filePath(QStringLiteral("rows/strip.png"))},
        {"print", printCommand, QStringList{narrow, QStringLiteral("--title"), title} + onTape, refusedAlone, 0, {}},
        {"series print", printCommand, QStringList{QStringLiteral("--series"), table} + onTape, refused, 1, {}},
    };
    // Asked once. Without the queue only the two print cases are left out, and the export cases
    // still run.
    const bool haveQueue = PrintedJobs::QueueExists(PrintedJobs::kTapeQueue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.command == printCommand && !haveQueue)
            continue; // printing needs the scheduler's tape queue (.ci/start-cups)
        QString outText, errors;
        QTextStream out(&outText), err(&errors);
        const int status = c.command(c.arguments + QStringList{QStringLiteral("--settings"), noProfile}, out, err, false);
        out.flush();
        err.flush();
        // The status is 1 even where the rest of the series was made.
        EXPECT_EQ(status, 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(c.said)) << errors.toStdString();
        const QStringList lines = outText.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(static_cast<std::size_t>(lines.size()), c.labels) << outText.toStdString();
        // The refused label must not be reported as made, under its photo's name or its PNG's.
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(QStringLiteral("strip."))) << line.toStdString();
        // The PNG folder is the one case where a label is made and yet `written` must be missing,
        // since the file named is the refused row's own. In the others the file exists exactly
        // when a label was made.
        if (c.written.endsWith(QStringLiteral("strip.png")))
            EXPECT_FALSE(QFileInfo::exists(c.written)); // the row's own PNG, beside the other's
        else if (!c.written.isEmpty())
            EXPECT_EQ(QFileInfo::exists(c.written), c.labels > 0);
        // The job has to hold the small label's page alone, with no blank page in the place of the
        // refused one.
        if (c.command == printCommand && c.labels > 0) {
            const int jobId = QJsonDocument::fromJson(lines[0].toUtf8()).object()[QStringLiteral("jobId")].toInt();
            const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, jobId);
            ASSERT_FALSE(pdf.isEmpty());
            EXPECT_EQ(PrintedJobs::PdfPageSizesPoints(pdf).size(), 1u);
        }
    }

    // The limit is the label's: the same photo without the title is under 1 m and made.
    QString outText, errors;
    QTextStream out(&outText), err(&errors);
    ASSERT_EQ(RunExportCommand({folder.filePath(QStringLiteral("bare.pdf")), narrow, QStringLiteral("--settings"),
                                noProfile},
                               out, err, false),
              0)
        << errors.toStdString();
    out.flush();
    // A single label reports a single line, so the whole output can be parsed at once.
    const int length = QJsonDocument::fromJson(outText.toUtf8()).object()[QStringLiteral("labelLength")].toInt();
    // Over 900 mm without the title: this shows that the photo is close to the limit and that it
    // was the title that took the label past it. 100000 is the 1 m itself.
    EXPECT_GT(length, 90000);
    EXPECT_LE(length, 100000);
}

} // namespace

// The series window on the offscreen platform: opened from the File menu's command with a
// table or several photos, its labels one under another with their count and tape length,
// one message for everything left out, and the whole series printed as one job through
// the form's print dialog.

#include "support/HangingScheduler.h"
#include "support/PrintedJobs.h"
#include "support/QtTestApplication.h"
#include "support/TestFiles.h"

#include "draw/DarkPalette.h"
#include "draw/LabelPreview.h"
#include "label/LabelArithmetic.h"
#include "print/LabelPrinting.h"
#include "res/FileErrors.h"
#include "res/StringTable.h"
#include "text/OneDecimal.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/QuilletView.h"
#include "ui/SeriesView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <vector>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

class SeriesViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SetMessageBoxResponder([this](const QString& text, MessageIcon, QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
        settings.zoomFactor = 1.0f;
        settings.photographerName = QStringLiteral("Profile Person");
        settings.lensNames[0] = QStringLiteral("Exif");
        settings.currentLensName = QStringLiteral("Exif");
        settings.unitMm = 1;
        frame = std::make_unique<CMainFrame>(settings);
        frame->show();
        series = frame->SeriesView();
    }
    void TearDown() override
    {
        frame.reset();
        SetMessageBoxResponder({});
    }

    QString Photo(const QString& name, int width, int height)
    {
        return WriteTestPhoto(folder.filePath(name), width, height);
    }

    QString File(const QString& name, const QByteArray& bytes) { return WriteTestFile(folder.filePath(name), bytes); }

    // Runs the File menu's series command with `chosen` as the dialog's answer, and waits
    // for the series to be loaded.
    void OpenSeries(const QStringList& chosen)
    {
        series->SetOpenDialogRunner([chosen](QWidget*, const QString& filter) {
            EXPECT_TRUE(filter.contains(QStringLiteral("*.csv")));
            EXPECT_TRUE(filter.contains(QStringLiteral("*.jpg")));
            return chosen;
        });
        QSignalSpy loaded(series, &CSeriesView::seriesLoaded);
        ASSERT_TRUE(frame->RunCommand(kCmdSeries));
        // A table that cannot be read ends the load at once.
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(20000));
        }
        EXPECT_FALSE(series->IsLoading());
    }

    // A table `name` of three labels of different lengths (the widest photo first, the
    // tallest second), opened in the series window.
    void OpenTapeTable(const QString& name)
    {
        const QString table = File(name, "photo,title\none.jpg,One\ntwo.jpg,Two\nthree.jpg,Three\n");
        Photo(QStringLiteral("one.jpg"), 600, 200);
        Photo(QStringLiteral("two.jpg"), 200, 600);
        Photo(QStringLiteral("three.jpg"), 300, 300);
        OpenSeries({table});
    }

    QTemporaryDir folder;
    AppSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CSeriesView* series = nullptr;
    QStringList messages;
};

TEST_F(SeriesViewTest, aTableShowsItsLabelsOneUnderAnotherWithCountAndTapeLength)
{
    Photo(QStringLiteral("wide.jpg"), 600, 200);
    Photo(QStringLiteral("tall.jpg"), 200, 600);
    Photo(QStringLiteral("square.jpg"), 300, 300);
    const QString table = File(QStringLiteral("show.csv"), "photo,title,author\n"
                                                           "wide.jpg,The long one,Ann\n"
                                                           "gone.jpg,Missing,\n"
                                                           "tall.jpg,Up,Bo,extra\n"
                                                           "tall.jpg,Up,Bo\n"
                                                           "square.jpg,,\n");
    OpenSeries({table});
    EXPECT_TRUE(series->isVisible());
    CSeriesPreview* preview = series->Preview();
    ASSERT_EQ(preview->Count(), 3u);
    EXPECT_EQ(QFileInfo(preview->Label(0).PhotoPath()).fileName(), QStringLiteral("wide.jpg"));
    EXPECT_EQ(preview->Label(0).Title(), QStringLiteral("The long one"));
    EXPECT_EQ(QFileInfo(preview->Label(1).PhotoPath()).fileName(), QStringLiteral("tall.jpg"));
    EXPECT_EQ(preview->Label(2).Photographer(), QStringLiteral("Profile Person"));

    // Everything left out in one message: the photo, then the bad row by its line.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(LoadResString(Ids::kSeriesPhotosLeftOut)));
    EXPECT_TRUE(messages[0].contains(folder.filePath(QStringLiteral("gone.jpg"))));
    EXPECT_TRUE(messages[0].contains(LoadResString(Ids::kSeriesTooManyFields).arg(4)));

    std::int64_t total = 0;
    for (std::size_t i = 0; i < preview->Count(); ++i)
        total += preview->PrintedLength(i);
    EXPECT_EQ(preview->TotalPrintedLength(), total);
    EXPECT_EQ(series->Summary()->text(),
              LoadResString(Ids::kSeriesSummary).arg(3).arg(FormatMillimetres(static_cast<double>(total) / 100.0)));
    EXPECT_TRUE(series->PrintButton()->isEnabled());

    // Each band shows its label where the form's preview shows one: the label's fill in
    // its middle, the window's ground in the gap under it.
    series->resize(series->width(), preview->BandHeight() * 2);
    QCoreApplication::processEvents();
    QWidget* area = preview->viewport();
    const int band = preview->BandHeight();
    EXPECT_EQ(preview->verticalScrollBar()->maximum(), 3 * band - area->height());
    const int dpi = area->logicalDpiY();
    const auto pixels = [dpi](double length) { return static_cast<int>(std::lround(length * dpi / 2540.0)); };
    const PreviewScaling& scaling = frame->GetActiveView()->Preview()->scaling;
    const int labelTop = pixels(std::trunc(scaling.fitScale * 1500.0f));
    const int labelMiddle = labelTop + pixels(scaling.previewScale * 900.0f);
    const int labelLeft = pixels(500) + 3;
    const auto shown = [&] { return area->grab().toImage(); };
    QImage image = shown();
    EXPECT_EQ(image.pixel(labelLeft, labelMiddle), PreviewColors::kLabelFill.rgb());
    EXPECT_EQ(image.pixel(labelLeft, band + labelMiddle), PreviewColors::kLabelFill.rgb());
    EXPECT_EQ(image.pixel(labelLeft, band - 1), DarkPalette::kBackground.rgb());
    // Scrolled down by one band, the second label sits where the first was.
    preview->verticalScrollBar()->setValue(band);
    image = shown();
    EXPECT_EQ(image.pixel(labelLeft, labelMiddle), PreviewColors::kLabelFill.rgb());
    EXPECT_EQ(preview->verticalScrollBar()->value(), band);
}

// A row whose title makes its label longer than 1 m (the photo alone passes the photo's
// own rule) is left out like a photo that cannot be used, and said so; the rest prints.
TEST_F(SeriesViewTest, aRowWhoseLabelIsLongerThanAMetreIsLeftOutAndSaid)
{
    const QString strip = Photo(QStringLiteral("strip.jpg"), 6000, 100);
    Photo(QStringLiteral("small.jpg"), 300, 200);
    const QString table = File(QStringLiteral("long.csv"), "photo,title\n"
                                                           "strip.jpg,A fairly long title for this photo and more\n"
                                                           "small.jpg,Small\n");
    OpenSeries({table});
    CSeriesPreview* preview = series->Preview();
    ASSERT_EQ(preview->Count(), 1u);
    EXPECT_EQ(QFileInfo(preview->Label(0).PhotoPath()).fileName(), QStringLiteral("small.jpg"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].split(u'\n').contains(strip + QStringLiteral(": ") +
                                                  LoadResString(Ids::kLabelTooLong).section(u'\n', 0, 0)))
        << messages[0].toStdString();
    EXPECT_EQ(series->Summary()->text(),
              LoadResString(Ids::kSeriesSummary)
                  .arg(1)
                  .arg(FormatMillimetres(static_cast<double>(preview->PrintedLength(0)) / 100.0)));
}

TEST_F(SeriesViewTest, severalPhotosMakeASeriesInTheirOrderAndNoMessageWhenAllAreUsable)
{
    const QStringList photos = {Photo(QStringLiteral("b.jpg"), 300, 200), Photo(QStringLiteral("a.jpg"), 200, 300)};
    OpenSeries(photos);
    ASSERT_EQ(series->Preview()->Count(), 2u);
    EXPECT_EQ(series->Preview()->Label(0).PhotoPath(), photos[0]);
    EXPECT_EQ(series->Preview()->Label(1).PhotoPath(), photos[1]);
    EXPECT_TRUE(messages.isEmpty());
    // The single-photo form is left as it was.
    EXPECT_TRUE(frame->GetActiveView()->Preview()->photoPath.isEmpty());
}

// A scheduler that takes the connection and never answers does not hold up the series
// window: it opens and lays its labels out on the stand-in printer while the question is
// still open, as the main window does.
TEST_F(SeriesViewTest, opensWithoutWaitingForASchedulerThatNeverAnswers)
{
    // The question the main window asked of the real scheduler is answered first, so that
    // the one under way below is the hanging scheduler's.
    WaitForPrintScheduler();
    const HangingScheduler scheduler(folder.path());
    ASSERT_TRUE(scheduler.Listening());
    const QStringList photos = {Photo(QStringLiteral("b.jpg"), 300, 200), Photo(QStringLiteral("a.jpg"), 200, 300)};
    series->SetOpenDialogRunner([photos](QWidget*, const QString&) { return photos; });
    QSignalSpy loaded(series, &CSeriesView::seriesLoaded);
    ASSERT_TRUE(frame->RunCommand(kCmdSeries));
    EXPECT_EQ(PrintSchedulerAnswer(), SchedulerAnswer::Asking) << "the window waited for the scheduler's answer";
    EXPECT_TRUE(series->isVisible());
    if (loaded.isEmpty()) {
        ASSERT_TRUE(loaded.wait(20000));
    }
    EXPECT_EQ(series->Preview()->Count(), 2u);
}

TEST_F(SeriesViewTest, aTableThatCannotBeReadSaysSoOnce)
{
    OpenSeries({folder.filePath(QStringLiteral("none.csv"))});
    EXPECT_EQ(series->Preview()->Count(), 0u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(LoadResString(Ids::kSeriesTableUnreadable).section(u'\n', 0, 0)));
    EXPECT_TRUE(messages[0].contains(folder.filePath(QStringLiteral("none.csv"))));
    EXPECT_FALSE(series->PrintButton()->isEnabled());
}

TEST_F(SeriesViewTest, printSendsTheWholeSeriesAsOneJobThroughTheFormsDialog)
{
    if (!PrintedJobs::HavePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    const QStringList photos = {Photo(QStringLiteral("one.jpg"), 600, 200), Photo(QStringLiteral("two.jpg"), 200, 600),
                                Photo(QStringLiteral("three.jpg"), 300, 300)};
    OpenSeries(photos);
    ASSERT_EQ(series->Preview()->Count(), 3u);

    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    int dialogs = 0;
    frame->GetActiveView()->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    series->PrintButton()->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame->GetActiveView()->PrintCount(), 1);

    // One page per label in the series' order, each as long as that label measures on
    // the same printer by itself.
    const std::vector<QSizeF> pages = PrintedJobs::PdfPageSizesPoints(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const SeriesLabel& label = series->Preview()->Label(i);
        QPrinter alone(QPrinter::HighResolution);
        alone.setOutputFormat(QPrinter::PdfFormat);
        alone.setOutputFileName(folder.filePath(QStringLiteral("alone.pdf")));
        LabelPrintJob job;
        ASSERT_TRUE(SizePaperToLabel(alone, label.Texts(), label.Photo(), settings, job));
        // The page takes the label's length in whole 0.1 mm.
        EXPECT_NEAR(pages[i].width(), (job.labelLength / 10) / 254.0 * 72.0, 0.005) << i;
        // Across, every page keeps the paper's width.
        EXPECT_NEAR(pages[i].height(), pages[0].height(), 0.005) << i;
    }
    EXPECT_GT(pages[0].width(), pages[1].width());
}

TEST_F(SeriesViewTest, printOnTheTapeQueueIsOneJobWithEachPageItsOwnLength)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    OpenTapeTable(QStringLiteral("tape.csv"));
    ASSERT_EQ(series->Preview()->Count(), 3u);

    CQuilletView* form = frame->GetActiveView();
    form->SetPrintDialogRunner([](QPrinter& printer, QWidget*) {
        printer.setPrinterName(PrintedJobs::kTapeQueue);
        printer.setPageSize(QPrinterInfo::printerInfo(PrintedJobs::kTapeQueue).defaultPageSize());
        return true;
    });
    series->OnPrint();
    const PrintOutcome& printed = form->LastPrint();
    ASSERT_TRUE(printed.printed) << printed.error.toStdString();
    EXPECT_EQ(PrintedJobs::JobTitle(printed.jobId), QStringLiteral("tape.csv"));
    const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, printed.jobId);
    ASSERT_FALSE(pdf.isEmpty());
    const std::vector<QSizeF> pages = PrintedJobs::PdfPageSizesPoints(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(PrintedJobs::PointsToMm(pages[i].width()), 18.0, 0.05);
        // As long as the label measures on that queue by itself.
        QPrinter alone(QPrinterInfo::printerInfo(PrintedJobs::kTapeQueue), QPrinter::HighResolution);
        LabelPrintJob job;
        const SeriesLabel& label = series->Preview()->Label(i);
        ASSERT_TRUE(SizePaperToLabel(alone, label.Texts(), label.Photo(), settings, job));
        EXPECT_NEAR(PrintedJobs::PointsToMm(pages[i].height()), PaperLengthTenthsOfMm(job.labelLength) / 10.0, 0.05);
    }
    EXPECT_GT(pages[0].height(), pages[2].height());
    EXPECT_GT(pages[2].height(), pages[1].height());
    // The run's printer keeps the landscape its next print starts from.
    QPrinter* kept = nullptr;
    form->SetPrintDialogRunner([&kept](QPrinter& printer, QWidget*) {
        kept = &printer;
        return false;
    });
    series->OnPrint();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(SeriesViewTest, thePrintDialogsPageRangePicksLabelsAndTheirCopies)
{
    if (!PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
        GTEST_SKIP() << "no tape queue (run .ci/start-cups)";
    OpenTapeTable(QStringLiteral("range.csv"));
    ASSERT_EQ(series->Preview()->Count(), 3u);
    // Each label's length on the queue, which tells the printed pages apart.
    std::vector<double> lengthsMm;
    for (std::size_t i = 0; i < series->Preview()->Count(); ++i) {
        QPrinter alone(QPrinterInfo::printerInfo(PrintedJobs::kTapeQueue), QPrinter::HighResolution);
        LabelPrintJob job;
        const SeriesLabel& label = series->Preview()->Label(i);
        ASSERT_TRUE(SizePaperToLabel(alone, label.Texts(), label.Photo(), settings, job));
        lengthsMm.push_back(PaperLengthTenthsOfMm(job.labelLength) / 10.0);
    }
    // The range as the dialog keeps it ("From" and "To"), or as it passes it on to the
    // scheduler ("Pages" typed in).
    const auto schedulerOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);
    const struct
    {
        const char* what;
        bool passedOn;
        const char* range;
        int copies;
        std::vector<std::size_t> printed; // the labels of the printed pages, in order
    } cases[] = {
        {"from 2 to 3, two copies", false, "2-3", 2, {1, 1, 2, 2}},
        {"pages 1 and 3", true, "1,3", 1, {0, 2}},
        {"pages 3 and 2, two copies", true, "3,2", 2, {1, 1, 2, 2}},
        {"page 5 of 3", true, "5", 1, {}},
    };
    CQuilletView* form = frame->GetActiveView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->SetPrintDialogRunner([&c, schedulerOptions](QPrinter& printer, QWidget*) {
            printer.setPrinterName(PrintedJobs::kTapeQueue);
            printer.setPageSize(QPrinterInfo::printerInfo(PrintedJobs::kTapeQueue).defaultPageSize());
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(false);
            const QPageRanges ranges = QPageRanges::fromString(QString::fromLatin1(c.range));
            if (c.passedOn) {
                printer.printEngine()->setProperty(schedulerOptions,
                                                   QStringList{QStringLiteral("page-ranges"), QString::fromLatin1(c.range)});
            } else {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setPageRanges(ranges);
            }
            return true;
        });
        messages.clear();
        series->OnPrint();
        const PrintOutcome& printed = form->LastPrint();
        if (c.printed.empty()) {
            EXPECT_FALSE(printed.printed);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.front().contains(QStringLiteral("5"))) << messages.front().toStdString();
            continue;
        }
        ASSERT_TRUE(printed.printed) << printed.error.toStdString();
        const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, printed.jobId);
        ASSERT_FALSE(pdf.isEmpty());
        const std::vector<QSizeF> pages = PrintedJobs::PdfPageSizesPoints(pdf);
        ASSERT_EQ(pages.size(), c.printed.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_NEAR(PrintedJobs::PointsToMm(pages[i].height()), lengthsMm[c.printed[i]], 0.05) << "page " << i + 1;
        // Nothing of the range is left for the scheduler to apply to the pages sent.
        EXPECT_EQ(PrintedJobs::JobOptionAttributes(printed.jobId).count(QStringLiteral("page-ranges")), 0u);
    }
}

TEST_F(SeriesViewTest, opensOverTheMainWindowClosesWithTheKeysAndSaysWhyEachPhotoIsLeftOut)
{
    // Low on the screen, where the corner the window would open at lies outside the frame.
    frame->move(150, 400);
    frame->show();
    Photo(QStringLiteral("one.jpg"), 300, 200);
    const QString table = File(QStringLiteral("trip.csv"), "photo\none.jpg\ngone.jpg\n");
    OpenSeries({table});
    ASSERT_TRUE(series->isVisible());
    const QPoint centre = series->frameGeometry().center();
    const QRect over = frame->frameGeometry();
    EXPECT_TRUE(over.contains(centre)) << "centre " << centre.x() << "," << centre.y() << " over "
                                       << over.x() << "," << over.y() << " " << over.width() << "x" << over.height();
    EXPECT_LE(std::abs(centre.x() - over.center().x()), 2) << "centred across the frame";

    // The photo left out with the reason, on its own line.
    ASSERT_EQ(messages.size(), 1);
    const QString gone = folder.filePath(QStringLiteral("gone.jpg"));
    const QStringList lines = messages[0].split(u'\n');
    EXPECT_TRUE(lines.contains(gone + QStringLiteral(": ") + FileErrorText(ENOENT)))
        << messages[0].toStdString();

    // The print dialog proposes a file named after the table, not the window.
    QString proposed;
    frame->GetActiveView()->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        proposed = printer.docName();
        return false;
    });
    series->PrintButton()->click();
    EXPECT_EQ(proposed, QStringLiteral("trip.csv"));
    EXPECT_EQ(PrintFileName(proposed), QStringLiteral("trip.pdf"));

    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        series->show();
        ASSERT_TRUE(series->isVisible());
        QTest::keyClick(series->PrintButton(), keys.key(), keys.keyboardModifiers());
        EXPECT_FALSE(series->isVisible()) << QKeySequence(keys).toString().toStdString() << " closes the window";
    }
}

} // namespace

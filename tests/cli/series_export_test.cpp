// Series through --export, run in-process: one PDF page per usable photo and each page as
// long as that photo's own label, one PNG per photo in a folder, the photos and rows that
// cannot be used reported and left out, and nothing written when no label could be made.

#include "support/QtTestApplication.h"

#include "support/PrintedJobs.h"
#include "support/TestFiles.h"

#include "export/ExportCommand.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives RunExportCommand with argument lists and compares its exit status, its JSON output lines
// and its error text with the PDF or PNG files found on disk. The fixture gives a test its own
// temporary folder with helpers that fill it, and Export runs the command and packs the result
// into an ExportRun. Lengths are mostly checked without fixed numbers: a photo is exported once in
// the series and once alone, and the two results must agree. Registering the environment in a
// namespace-scope initialiser puts it in place before the tests start, and GoogleTest takes
// ownership of it.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

struct ExportRun
{
    // Starts at a value that none of the tests expects, so a result that was never filled in
    // cannot pass for 0, 1 or 2.
    int status = -1;
    // One object for each non-empty output line, in output order. A line that is not a JSON object
    // becomes an empty one: it still counts in size(), and its keys read as 0 or an empty string.
    std::vector<QJsonObject> lines;
    QString err;
};

ExportRun Export(const QStringList& arguments, bool progress = false)
{
    ExportRun run;
    QString outText;
    // The err stream writes into run.err itself, while the standard output goes to a local text
    // that is parsed below.
    QTextStream out(&outText), err(&run.err);
    run.status = RunExportCommand(arguments, out, err, progress);
    out.flush();
    err.flush();
    // Without SkipEmptyParts the newline after the last object would add an empty part: "a\nb\n"
    // splits into three, and lines would hold one object too many.
    for (const QString& line : outText.split(u'\n', Qt::SkipEmptyParts))
        run.lines.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
    return run;
}

QString Key(const char* key)
{
    return QLatin1String(key);
}

// GoogleTest builds a new fixture for each test, so the folder starts empty and is removed with
// its contents afterwards.
struct SeriesExportFixture : ::testing::Test
{
    QTemporaryDir folder;
    // Path of a settings file that is never created here, so the exports do not depend on the
    // settings of whoever runs the tests.
    QString noProfile;

    SeriesExportFixture() { noProfile = folder.filePath(QStringLiteral("none.ini")); }

    // Returns the path the tests later compare with the "photo" value of the output. The name may
    // include a subfolder, as in "shots/a.jpg".
    QString Photo(const QString& name, int width, int height)
    {
        return WriteTestPhoto(folder.filePath(name), width, height);
    }

    QString File(const QString& name, const QByteArray& bytes) { return WriteTestFile(folder.filePath(name), bytes); }

    // Takes the list by value, so appending the option leaves the caller's list unchanged.
    QStringList WithProfile(QStringList arguments) const
    {
        return arguments << QStringLiteral("--settings") << noProfile;
    }
};

TEST_F(SeriesExportFixture, photosMakeOnePdfPageEachAsLongAsItsOwnLabel)
{
    if (!PrintedJobs::HavePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    // Usable photos stand at indexes 0, 2 and 4, with an undecodable file and a missing one
    // between them, so that a skipped photo would show up as a gap in the page numbers.
    const QStringList photos = {Photo(QStringLiteral("wide.jpg"), 300, 100),
                                File(QStringLiteral("garbage.jpg"), QByteArray(500, 'x')),
                                Photo(QStringLiteral("tall.jpg"), 100, 300),
                                folder.filePath(QStringLiteral("missing.jpg")),
                                Photo(QStringLiteral("square.jpg"), 200, 200)};
    const QString pdf = folder.filePath(QStringLiteral("series.pdf"));
    const ExportRun run = Export(WithProfile(QStringList{pdf} + photos));
    // Status 1 does not mean that nothing was made: the PDF must still hold the three usable
    // photos.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(photos[1])) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(photos[3] + QStringLiteral(": no such file"))) << run.err.toStdString();

    const QStringList used = {photos[0], photos[2], photos[4]};
    // These sizes are asserted, not just expected, because the loop indexes both vectors up to 2.
    ASSERT_EQ(run.lines.size(), 3u);
    const std::vector<QSizeF> pages = PrintedJobs::PdfPageSizesPoints(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(used[i].toStdString());
        const QJsonObject& line = run.lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(line[Key("photo")].toString(), used[i]);
        // Pages count the photos used, not the arguments: tall.jpg is the third photo given but
        // must be on page 2.
        EXPECT_EQ(line[Key("page")].toInt(), i + 1);
        // The same photo exported by itself: the page and the length must be the same.
        const QString single = folder.filePath(QStringLiteral("single-%1.pdf").arg(i));
        const ExportRun alone = Export(WithProfile({single, used[i]}));
        ASSERT_EQ(alone.status, 0);
        ASSERT_EQ(alone.lines.size(), 1u);
        EXPECT_EQ(line[Key("labelLength")].toInt(), alone.lines[0][Key("labelLength")].toInt());
        const std::vector<QSizeF> singlePage = PrintedJobs::PdfPageSizesPoints(single);
        ASSERT_EQ(singlePage.size(), 1u);
        EXPECT_NEAR(pages[static_cast<std::size_t>(i)].width(), singlePage[0].width(), 0.001);
        // The page height is fixed at 18 mm whatever the photo: 18 / 25.4 * 72 is about 51.02
        // points. The width carries the label's length.
        EXPECT_NEAR(pages[static_cast<std::size_t>(i)].height(), 18.0 / 25.4 * 72.0, 0.005);
    }
    // Different photos, different lengths: the pages are not all one size.
    EXPECT_NE(pages[0].width(), pages[1].width());
}

TEST_F(SeriesExportFixture, aTableGivesEachLabelItsTextsAndReportsItsBadRowsByLine)
{
    if (!PrintedJobs::HavePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    // The returned paths are not needed, because the table names its photos relative to its own
    // folder.
    Photo(QStringLiteral("shots/a.jpg"), 300, 200);
    Photo(QStringLiteral("shots/b.jpg"), 200, 300);
    // The file begins with a UTF-8 byte order mark and uses CRLF line ends, and its first column
    // must still be recognised as "photo". The mark can touch the word in the literal because "p"
    // is no hex digit and so ends the \xBF escape. A header starting with a letter from a to f
    // would be swallowed by it.
    const QString table = File(QStringLiteral("shots/labels.csv"), "\xEF\xBB\xBFphoto,title,author,caption\r\n"
                                                                   "a.jpg,\"Harbour, at dusk\",Ann Lee,x\r\n"
                                                                   "b.jpg,Too,many,fields,here\r\n"
                                                                   "b.jpg,Second,,y\r\n"
                                                                   "gone.jpg,Lost,,\r\n");
    const QString pdf = folder.filePath(QStringLiteral("table.pdf"));
    const ExportRun run = Export(WithProfile(
        {pdf, QStringLiteral("--series"), table, QStringLiteral("--author"), QStringLiteral("Default Person")}));
    EXPECT_EQ(run.status, 1);
    // The rows' faults as the series window lists them.
    EXPECT_TRUE(run.err.contains(table + QStringLiteral(": Line 1: the column \"caption\" is unknown")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(table + QStringLiteral(": Line 3: more fields"))) << run.err.toStdString();
    // The missing photo is reported with its full path, resolved against the table's folder, not
    // the way it is written in the table.
    EXPECT_TRUE(run.err.contains(table + QStringLiteral(":5: ") + folder.filePath(QStringLiteral("shots/gone.jpg"))))
        << run.err.toStdString();
    ASSERT_EQ(run.lines.size(), 2u);
    const QString text = PrintedJobs::PdfText(pdf);
    for (const char* expected : {"Harbour, at dusk", "Ann Lee", "Second", "Default Person"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // The pages keep the table's order.
    EXPECT_LT(text.indexOf(QStringLiteral("Harbour")), text.indexOf(QStringLiteral("Second")));
}

TEST_F(SeriesExportFixture, aFolderGetsOnePngPerPhotoNamedAfterIt)
{
    // Two photos share the name a.jpg in different folders, so their previews would collide. The
    // second one must become a-2.png.
    const QStringList photos = {Photo(QStringLiteral("a.jpg"), 300, 200),
                                Photo(QStringLiteral("other/a.jpg"), 200, 300),
                                Photo(QStringLiteral("b.jpeg"), 250, 250)};
    // The trailing slash marks the output as a folder, which is not created beforehand.
    const QString out = folder.filePath(QStringLiteral("previews")) + u'/';
    const ExportRun run = Export(WithProfile(QStringList{out} + photos));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("a-2.png"), QStringLiteral("b.png")};
    ASSERT_EQ(run.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& line = run.lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(line[Key("photo")].toString(), photos[i]);
        EXPECT_EQ(QFileInfo(line[Key("output")].toString()).fileName(), names[i]);
        // An image that cannot be loaded has width 0, so this also checks that the PNG is
        // readable.
        const QImage image(line[Key("output")].toString());
        EXPECT_EQ(image.width(), line[Key("width")].toInt());
    }
    // Here the order is by name, not by photo: "-" sorts before ".", which puts a-2.png first.
    // Hidden files are listed too, so a leftover dot file would fail the test.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("a-2.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));
}

TEST_F(SeriesExportFixture, nothingIsWrittenWhenNoPhotoCanBeUsed)
{
    const QString garbage = File(QStringLiteral("garbage.jpg"), QByteArray(500, 'x'));
    const QString missing = folder.filePath(QStringLiteral("missing.jpg"));
    const QString pdf = folder.filePath(QStringLiteral("none.pdf"));
    const QString pngFolder = folder.filePath(QStringLiteral("none")) + u'/';
    // The same two unusable inputs go through both kinds of output, a single PDF and a folder of
    // PNGs.
    for (const QString& out : {pdf, pngFolder}) {
        SCOPED_TRACE(out.toStdString());
        const ExportRun run = Export(WithProfile({out, garbage, missing}));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_TRUE(run.err.contains(garbage) && run.err.contains(missing)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(pngFolder));
    // Listing folders and hidden entries as well proves that the export left no temporary file,
    // output folder or settings file: garbage.jpg is the one entry the test itself made.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("garbage.jpg")});
}

TEST_F(SeriesExportFixture, wrongInvocationsAndUnreadableTables)
{
    const QString a = Photo(QStringLiteral("a.jpg"), 300, 200);
    // This table names a photo that exists, so the first case can be refused for combining it with
    // a photo argument, not for its content.
    const QString table = File(QStringLiteral("t.csv"), "photo\na.jpg\n");
    // Status 2 is for a command line that makes no sense, 1 for a table that yields no label. The
    // File calls inside the initialiser run while the array is built, so those tables exist before
    // the loop starts.
    const struct
    {
        const char* name;
        QStringList arguments;
        int status;
    } cases[] = {
        {"photos and a table", {folder.filePath(QStringLiteral("x.pdf")), a, QStringLiteral("--series"), table}, 2},
        {"several labels into one png", {folder.filePath(QStringLiteral("x.png")), a, a}, 2},
        {"neither photos nor a table", {folder.filePath(QStringLiteral("x.pdf"))}, 2},
        {"table that does not exist",
         {folder.filePath(QStringLiteral("x.pdf")), QStringLiteral("--series"),
          folder.filePath(QStringLiteral("no.csv"))},
         1},
        {"table that is a folder",
         {folder.filePath(QStringLiteral("x.pdf")), QStringLiteral("--series"), folder.path()},
         1},
        {"table without a photo column",
         {folder.filePath(QStringLiteral("x.pdf")), QStringLiteral("--series"),
          File(QStringLiteral("bad.csv"), "title\nT\n")},
         1},
        {"table of a header alone",
         {folder.filePath(QStringLiteral("x.pdf")), QStringLiteral("--series"),
          File(QStringLiteral("header.csv"), "photo,title\n")},
         1},
    };
    // The cases share the folder and the output names, so a file left by one case would also fail
    // the ones after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportRun run = Export(WithProfile(c.arguments));
        EXPECT_EQ(run.status, c.status);
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("x.pdf"))));
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("x.png"))));
    }
}

TEST_F(SeriesExportFixture, progressOnlyWhenAskedForOneLinePerPhoto)
{
    const QStringList photos = {Photo(QStringLiteral("one.jpg"), 300, 200), folder.filePath(QStringLiteral("two.jpg")),
                                Photo(QStringLiteral("three.jpg"), 200, 300)};
    const QString pdf = folder.filePath(QStringLiteral("p.pdf"));
    const ExportRun shown = Export(WithProfile(QStringList{pdf} + photos), true);
    // The missing two.jpg still takes its turn and counts in the total, so progress follows the
    // photos given and not the pages made.
    for (const char* line : {"[1/3] one.jpg\n", "[2/3] two.jpg\n", "[3/3] three.jpg\n"})
        EXPECT_TRUE(shown.err.contains(QLatin1String(line))) << line << " in " << shown.err.toStdString();
    const ExportRun quiet = Export(WithProfile(QStringList{pdf} + photos), false);
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("[1/3]")));
}

TEST(SeriesExportCorpus, fiftyRealPhotosMakeOnePdfWithEachPageItsOwnLabel)
{
    const QDir corpus(QStringLiteral(QUILLET_CORPUS_DIR "/files"));
    if (!corpus.exists())
        GTEST_SKIP() << "no corpus at " << QUILLET_CORPUS_DIR;
    if (!PrintedJobs::HavePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    QStringList photos;
    QDirIterator it(corpus.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        photos << it.next();
    // QDirIterator promises no order. Sorting first makes the 50 photos, and their label numbers,
    // the same from run to run.
    photos.sort();
    photos = photos.mid(0, 50);
    // mid() returns fewer entries when the corpus is smaller, which would upset the sums below.
    ASSERT_EQ(photos.size(), 50);

    QTemporaryDir folder;
    const QString profile = folder.filePath(QStringLiteral("none.ini"));
    QByteArray csv = "photo,title\n";
    // Paths are quoted, with inner quotes doubled, so commas and quotes in file names survive:
    // a"b.jpg is written as "a""b.jpg". Titles count from 1 in the sorted order.
    for (int i = 0; i < photos.size(); ++i)
        csv += '"' + photos[i].toUtf8().replace("\"", "\"\"") + "\",Label " + QByteArray::number(i + 1) + '\n';
    const QString table = folder.filePath(QStringLiteral("labels.csv"));
    WriteTestFile(table, csv);
    const QString pdf = folder.filePath(QStringLiteral("series.pdf"));
    const ExportRun run = Export({pdf, QStringLiteral("--series"), table, QStringLiteral("--settings"), profile});
    const std::vector<QSizeF> pages = PrintedJobs::PdfPageSizesPoints(pdf);
    ASSERT_EQ(pages.size(), run.lines.size());
    // The corpus holds photos this program cannot use: they are reported, the rest printed.
    const qsizetype reported = run.err.count(table + u':');
    EXPECT_GT(reported, 0);
    // Each row must end as one page or one report, for example 47 pages and 3 reports. This relies
    // on a rejected row naming the table followed by a colon exactly once.
    EXPECT_EQ(static_cast<qsizetype>(pages.size()) + reported, 50) << run.err.toStdString();
    EXPECT_EQ(run.status, 1);

    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QString photo = run.lines[i][Key("photo")].toString();
        SCOPED_TRACE(photo.toStdString());
        // A photo that received a page must not be reported as well.
        EXPECT_FALSE(run.err.contains(photo + u':'));
        const QString single = folder.filePath(QStringLiteral("single.pdf"));
        // The title number comes from the photo's place in the table, not from the page: if the
        // first row is rejected, page 1 holds the second photo with "Label 2". A different title
        // could change the label's length and break the comparison.
        const int title = static_cast<int>(photos.indexOf(photo)) + 1;
        // Each turn overwrites single.pdf. The lens is given as Exif here while the table run
        // names none, and the lengths must still agree.
        const ExportRun alone = Export({single, photo, QStringLiteral("--title"), QStringLiteral("Label %1").arg(title),
                                        QStringLiteral("--lens"), QStringLiteral("Exif"), QStringLiteral("--settings"),
                                        profile});
        ASSERT_EQ(alone.status, 0);
        EXPECT_EQ(run.lines[i][Key("labelLength")].toInt(), alone.lines.at(0)[Key("labelLength")].toInt());
        const std::vector<QSizeF> singlePage = PrintedJobs::PdfPageSizesPoints(single);
        ASSERT_EQ(singlePage.size(), 1u);
        EXPECT_NEAR(pages[i].width(), singlePage[0].width(), 0.001);
        EXPECT_NEAR(pages[i].height(), singlePage[0].height(), 0.001);
    }
}

} // namespace

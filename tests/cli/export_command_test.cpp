// The export command run in-process, its PNG and PDF read back.

#include "support/QtTestApplication.h"
#include "support/ScopedLanguage.h"

#include "draw/LabelPreview.h"
#include "export/ExportCommand.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Registered while the program's globals are made, so before the tests start. The test framework
// owns the environments, sets them up in the order they were added and takes them down in reverse:
// the toolkit is there before the language is set.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
// The command line's messages are checked in English, for every test of this program.
const auto* const kEnglishTexts = ::testing::AddGlobalTestEnvironment(new LanguageEnvironment(Language::kEnglish));

// A JPEG whose Exif block holds only an orientation.
QByteArray JpegWithOrientation(const QImage& image, std::uint16_t orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // A little-endian TIFF block of 26 bytes: 8 of header, 2 for the entry count, 12 for the entry
    // and 4 for the next directory's offset. The entry is tag 0x0112, type 3 (a 16-bit number),
    // count 1, with the value in the first of its last four bytes.
    const unsigned char tiff[] = {'I',  'I',  0x2A, 0, 8, 0, 0, 0, // header, IFD0 at 8
                                  1,    0,                         // one entry
                                  0x12, 0x01, 3,    0, 1, 0, 0, 0, static_cast<unsigned char>(orientation),
                                  0,    0,    0,    0, 0, 0, 0}; // no next directory
    // The length is given because the text contains zero bytes, at which the constructor would
    // otherwise stop.
    QByteArray payload("Exif\0\0", 6);
    payload.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker, and is written high
    // byte first. Here 6 + 26 + 2 = 34, so the bytes are 0x00 and 0x22.
    const int length = static_cast<int>(payload.size()) + 2;
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(payload);
    // The segment goes right behind the two-byte start marker, ahead of everything the image
    // writer put there.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Fills the image with red and then paints over the three other quarters: green top right, blue
// bottom left, yellow bottom right. Four different colours make each turn of the picture
// recognisable.
QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(220, 30, 30));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x >= width / 2 || y >= height / 2)
                image.setPixel(x, y,
                               y < height / 2 ? qRgb(30, 200, 30)
                                              : (x < width / 2 ? qRgb(30, 30, 220) : qRgb(230, 210, 20)));
    return image;
}

// Gives each test its own photo of 400 × 300 pixels, stored upright, and runs the command on it.
// The settings file sits in a second folder so that Names() lists only photos, notes and exports.
struct ExportFixture : ::testing::Test
{
    QTemporaryDir folder;
    QTemporaryDir profileFolder;
    QString photo;
    QString noProfile;

    ExportFixture()
    {
        photo = folder.filePath(QStringLiteral("photo.jpg"));
        QFile file(photo);
        file.open(QIODevice::WriteOnly);
        file.write(JpegWithOrientation(Quadrants(400, 300), 1));
        // An empty profile, in a folder of its own: every setting takes its default, and
        // the user's own is not read.
        noProfile = profileFolder.filePath(QStringLiteral("none.ini"));
        QFile empty(noProfile);
        empty.open(QIODevice::WriteOnly);
    }

    // Returns the exit status; the report and the messages are handed over only where a test asks
    // for them. If the command printed no JSON, the report is an empty object, whose numbers read
    // as 0.
    int Run(const QStringList& arguments, QJsonObject* report = nullptr, QString* errors = nullptr)
    {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int status = RunExportCommand(arguments, out, err);
        out.flush();
        err.flush();
        if (report)
            *report = QJsonDocument::fromJson(outText.toUtf8()).object();
        if (errors)
            *errors = errText;
        return status;
    }

    // Hidden files are included so that a temporary file left behind shows up. Folders are not
    // listed. The names come sorted, so the expected lists must be in alphabetical order.
    QStringList Names() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
};

// Turns hundredths of a millimetre into pixels at 96 per inch, an inch being 2540 of them, and
// rounds to the nearest: 500 gives 18.9, so 19, and 1000 gives 37.8, so 38.
int ToPixels(double length)
{
    return static_cast<int>(std::floor(length * 96.0 / 2540.0 + 0.5));
}

// Works out the label's edges from the scales in the report and then looks at single pixels on
// both sides of each edge, so an edge one pixel off fails. The zoom steps run in rising order
// because each pass compares its lower edge with the one before.
TEST_F(ExportFixture, pngShowsTheLabelWhereTheScaleRulesPutIt)
{
    int firstTop = -1, lastBottom = -1;
    for (const char* zoom : {"1.0", "1.2", "1.4"}) {
        SCOPED_TRACE(zoom);
        const QString out = folder.filePath(QStringLiteral("label-%1.png").arg(QLatin1String(zoom)));
        QJsonObject report;
        ASSERT_EQ(Run({out, photo, QStringLiteral("--zoom"), QLatin1String(zoom), QStringLiteral("--settings"),
                       noProfile},
                      &report),
                  0);
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        const float fit = static_cast<float>(report[QStringLiteral("fitScale")].toString().toDouble());
        const float scale = static_cast<float>(report[QStringLiteral("previewScale")].toString().toDouble());
        const int length = report[QStringLiteral("labelLength")].toInt();
        // The preview's scale is the zoom step times the scale that fits the window, so at 1.0 the
        // two are equal.
        EXPECT_FLOAT_EQ(scale, QString::fromLatin1(zoom).toFloat() * fit);
        // The label has a margin of 500 on the left and on the right, hence the 1000. A label
        // shorter than the window still gets an image of the window's full width.
        EXPECT_EQ(image.width(), std::max(report[QStringLiteral("clientWidth")].toInt(), ToPixels(length + 1000)));

        // Heights count downward as negative numbers and are cut to whole units before they become
        // pixels. The top depends on the fit scale alone, the label's 1800 on the zoom as well.
        // With a fit of 1 and zoom 1.0 the top is 1500, pixel 57, and the lower edge 3300, pixel
        // 125, so the last row of the label is 124.
        const int top = ToPixels(-std::trunc(fit * -1500.0f));
        const int bottom = ToPixels(-std::trunc(fit * -1500.0f - scale * 1800.0f)) - 1;
        const int left = ToPixels(500), right = ToPixels(length + 500) - 1;
        const int middle = (top + bottom) / 2;
        const QRgb outline = PreviewColors::kLabelOutline.rgb(), fill = PreviewColors::kLabelFill.rgb(),
                   background = PreviewColors::kBackground.rgb();
        EXPECT_EQ(image.pixel(left, middle), outline);
        EXPECT_EQ(image.pixel(right, middle), outline);
        EXPECT_EQ(image.pixel(left - 1, middle), background);
        EXPECT_EQ(image.pixel(right + 1, middle), background);
        // The column is two pixels in from the left, clear of the side outline, so that only the
        // upper and lower outlines are met. Fill directly below the top row shows that the outline
        // is one pixel thick.
        EXPECT_EQ(image.pixel(left + 2, top), outline);
        EXPECT_EQ(image.pixel(left + 2, top - 1), background);
        EXPECT_EQ(image.pixel(left + 2, top + 1), fill);
        EXPECT_EQ(image.pixel(left + 2, bottom), outline);
        EXPECT_EQ(image.pixel(left + 2, bottom + 1), background);

        // The first pass sets the reference; -1 marks that it is not set yet.
        if (firstTop < 0)
            firstTop = top;
        EXPECT_EQ(top, firstTop); // the top edge stays, the label grows downward
        EXPECT_GT(bottom, lastBottom);
        lastBottom = bottom;
        if (QLatin1String(zoom) == QLatin1String("1.4")) {
            // 1500 + 1.4 × 1800 = 4020, so the largest step just fills the height. One pixel of
            // slack allows for the cut to whole units in one calculation and not in the other.
            EXPECT_NEAR(bottom + 1, ToPixels(fit * 4020.0f), 1); // the lower edge at the usable height
        }
    }
}

// JPEG compression and scaling shift the colours a little, so an exact match cannot be asked for.
// Any two of the four colours lie at least 180 apart in some channel, so with a limit of 50 a
// pixel cannot pass for two of them.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 50 && std::abs(qGreen(a) - qGreen(b)) < 50 &&
           std::abs(qBlue(a) - qBlue(b)) < 50;
}

// Orientation 6 is a quarter turn clockwise: the stored left column, blue below red, becomes the
// upper row, blue then red. 8 turns the other way and 3 is a half turn.
TEST_F(ExportFixture, pngShowsThePhotoUprightWhateverItsOrientation)
{
    const QRgb red = qRgb(220, 30, 30), green = qRgb(30, 200, 30), blue = qRgb(30, 30, 220),
               yellow = qRgb(230, 210, 20);
    // The stored photo has red, green, blue and yellow quadrants from its top-left; what
    // the label shows at its top-left, top-right, bottom-left and bottom-right:
    const struct
    {
        std::uint16_t orientation;
        std::array<QRgb, 4> shown;
    } cases[] = {
        {1, {red, green, blue, yellow}},
        {3, {yellow, blue, green, red}},
        {6, {blue, red, yellow, green}},
        {8, {green, yellow, red, blue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString source = folder.filePath(QStringLiteral("turned-%1.jpg").arg(c.orientation));
        {
            // The inner block closes the file, so its bytes are on disk before the command opens
            // it.
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write(JpegWithOrientation(Quadrants(400, 300), c.orientation));
        }
        const QString out = folder.filePath(QStringLiteral("turned-%1.png").arg(c.orientation));
        QJsonObject report;
        ASSERT_EQ(Run({out, source, QStringLiteral("--settings"), noProfile}, &report), 0);
        ASSERT_EQ(report[QStringLiteral("orientation")].toInt(), c.orientation);
        const QImage image(out);
        const float fit = static_cast<float>(report[QStringLiteral("fitScale")].toString().toDouble());
        const PhotoShape shape{report[QStringLiteral("thumbnailWidth")].toInt(),
                               report[QStringLiteral("thumbnailHeight")].toInt(), 1, c.orientation};
        // The same scale is passed twice because the command runs without --zoom. The plan is made
        // again here from the reported thumbnail size, which tells the test where in the image to
        // look for the photo.
        const PreviewPlan plan = PlanPreview(LabelMetrics{}, 0, fit, fit, shape);
        const QRect slot(ToPixels(plan.photoLeft), ToPixels(plan.photoTopBelow), ToPixels(plan.photoWidth),
                         ToPixels(plan.photoHeight));
        // From orientation 5 on the sides are swapped, so the wide 400 × 300 photo has to stand in
        // an upright slot for 6 and 8.
        EXPECT_EQ(slot.width() < slot.height(), c.orientation >= 5);
        const auto at = [&](double fx, double fy) {
            return image.pixel(slot.left() + static_cast<int>(fx * slot.width()),
                               slot.top() + static_cast<int>(fy * slot.height()));
        };
        // Sampled at a quarter and three quarters of each side, the middle of each quadrant, well
        // away from the borders where scaling blends the colours.
        const std::array<QRgb, 4> seen{at(0.25, 0.25), at(0.75, 0.25), at(0.25, 0.75), at(0.75, 0.75)};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(seen[i], c.shown[i])) << "quadrant " << i << ": " << std::hex << seen[i];
    }
}

TEST_F(ExportFixture, pngRulerHasTicksWithOrWithoutAPrinter)
{
    const QString out = folder.filePath(QStringLiteral("ruler.png"));
    QJsonObject report;
    ASSERT_EQ(Run({out, photo, QStringLiteral("--settings"), noProfile}, &report), 0);
    const QImage image(out);
    const float fit = static_cast<float>(report[QStringLiteral("fitScale")].toString().toDouble());
    // Without a printer a stand-in measures, so the ruler always has its scale.
    EXPECT_GT(report[QStringLiteral("rulerScale")].toString().toDouble(), 0);
    // The ruler's line lies at 1300 times the fit scale, above the label's top at 1500; with a fit
    // of 1 that is pixel 49. The row above and the row below are searched too, so rounding by one
    // pixel does not matter.
    const int baseline = ToPixels(-std::trunc(fit * -1300.0f));
    int ruler = 0;
    for (int y = baseline - 1; y <= baseline + 1; ++y)
        for (int x = 25; x < image.width(); ++x)
            ruler += image.pixel(x, y) == PreviewColors::kRuler.rgb();
    // The count covers three rows, and the ruler's exact colour is required. It shows that a ruler
    // was drawn, not where its ticks are.
    EXPECT_GT(ruler, 100);
}

// Empty when the program is not on the search path, which the PDF test uses to decide whether to
// skip.
QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Waits without a time limit. A program that fails to start or prints nothing gives an empty
// string, so the caller's own checks fail and no separate error is needed.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ExportFixture, pdfPageIsTheLabelLengthByTheTapeWidthAndHoldsItsTexts)
{
    // Both tools are looked for before anything is exported, so a system without them skips the
    // test instead of failing halfway.
    if (Tool("pdfinfo").isEmpty() || Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString out = folder.filePath(QStringLiteral("label.pdf"));
    QJsonObject report;
    ASSERT_EQ(Run({out, photo, QStringLiteral("--title"), QStringLiteral("Harbour at dusk"), QStringLiteral("--author"),
                   QString::fromUtf16(u"山田 花子"), QStringLiteral("--settings"), noProfile},
                  &report),
              0);
    const int length = report[QStringLiteral("labelLength")].toInt();
    EXPECT_GT(length, 2022 + 848);

    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))
                                             .match(RunTool(Tool("pdfinfo"), {out}));
    ASSERT_TRUE(size.hasMatch());
    // Landscape: the label's length across, the 18 mm tape down; the length in 0.1 mm,
    // not rounded to whole points.
    EXPECT_NEAR(size.captured(1).toDouble(), (length / 10) / 254.0 * 72.0, 0.005);
    // 18 mm is about 51.02 points, so a page 51 points high would fail.
    EXPECT_NEAR(size.captured(2).toDouble(), 18.0 / 25.4 * 72.0, 0.005);

    // The dash makes pdftotext write to standard output. Finding the words there shows that the
    // PDF holds them as text, not only as a picture, the Japanese name included.
    const QString text = RunTool(Tool("pdftotext"), {out, QStringLiteral("-")});
    for (const QString& expected : {QStringLiteral("Title"), QStringLiteral("Author"),
                                    QStringLiteral("Harbour at dusk"), QString::fromUtf16(u"山田 花子")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " missing from " << text.toStdString();
    // Only the export and its source may be left; a temporary file, hidden or not, would make the
    // list longer.
    EXPECT_EQ(Names(), QStringList({QStringLiteral("label.pdf"), QStringLiteral("photo.jpg")}));
    // Readable like any other new file, not private like the temporary it was written to.
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::ReadOwner);
    // Compared with the photo, which this process made in the ordinary way, instead of with a
    // fixed mode: whether others may read a new file depends on the user's umask.
    EXPECT_EQ(QFileInfo(out).permissions() & QFileDevice::ReadOther,
              QFileInfo(photo).permissions() & QFileDevice::ReadOther);
}

// Runs the failing cases in one folder and looks at the whole folder afterwards, so a leftover
// from any of them is found even if its own check did not look for it. Status 1 stands for a photo
// or folder that cannot be used, 2 for a wrong invocation.
TEST_F(ExportFixture, failuresLeaveNothingUnderTheOutputName)
{
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        file.open(QIODevice::WriteOnly);
        file.write("not a photo");
    }
    // An earlier export under the output's name. Its text is compared at the end, because a file
    // that still exists could have been emptied or partly overwritten.
    const QString kept = folder.filePath(QStringLiteral("kept.png"));
    {
        QFile file(kept);
        file.open(QIODevice::WriteOnly);
        file.write("earlier export");
    }
    const struct
    {
        const char* name;
        QStringList arguments;
        int status;
        QString mustNotExist;
        // Cases that leave this out only check that something was said.
        QString said = {}; // a part of what standard error must say
    } cases[] = {
        {"unusable photo",
         {folder.filePath(QStringLiteral("a.png")), text},
         1,
         folder.filePath(QStringLiteral("a.png"))},
        {"missing photo",
         {folder.filePath(QStringLiteral("b.pdf")), folder.filePath(QStringLiteral("gone.jpg"))},
         1,
         folder.filePath(QStringLiteral("b.pdf")),
         folder.filePath(QStringLiteral("gone.jpg: no such file"))},
        {"folder for a photo",
         {folder.filePath(QStringLiteral("g.pdf")), folder.path()},
         1,
         folder.filePath(QStringLiteral("g.pdf")),
         folder.path() + QStringLiteral(": is a folder")},
        {"unwritable folder",
         {folder.filePath(QStringLiteral("no/such/dir/c.png")), photo},
         1,
         folder.filePath(QStringLiteral("no"))},
        {"unusable photo keeps an earlier file", {kept, text}, 1, QString()},
        {"zoom not a step",
         {folder.filePath(QStringLiteral("d.png")), photo, QStringLiteral("--zoom"), QStringLiteral("1.3")},
         2,
         folder.filePath(QStringLiteral("d.png"))},
        {"unknown output type",
         {folder.filePath(QStringLiteral("e.gif")), photo},
         2,
         folder.filePath(QStringLiteral("e.gif"))},
        {"photo missing from the arguments",
         {folder.filePath(QStringLiteral("f.png"))},
         2,
         folder.filePath(QStringLiteral("f.png"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString errors;
        EXPECT_EQ(Run(c.arguments + QStringList{QStringLiteral("--settings"), noProfile}, nullptr, &errors), c.status);
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.contains(c.said)) << errors.toStdString();
        // For the folder no/such/dir the path checked is its first level, so a command that made
        // part of the way before failing would be caught. The case of the kept file has no such
        // path, since that file must remain.
        if (!c.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.mustNotExist));
        }
    }
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier export"));
    EXPECT_EQ(Names(),
              QStringList({QStringLiteral("kept.png"), QStringLiteral("notes.txt"), QStringLiteral("photo.jpg")}));
}

// The slash at the end makes the output a folder; the PNG in it is then named after the photo,
// photo.jpg giving photo.png. One missing level is made, two are not, which keeps a mistyped path
// from growing into a tree of folders.
TEST_F(ExportFixture, anOutputFolderIsMadeOnlyWhenTheFolderItIsInExists)
{
    const struct
    {
        const char* name;
        QString output;
        int status;
        QString made;    // the folder that holds the PNG afterwards; empty for none
        QString said;    // a part of what standard error says; empty for nothing
        QString missing; // what must not have been made
    } cases[] = {
        {"a new folder in an existing one", folder.filePath(QStringLiteral("labels/")), 0,
         folder.filePath(QStringLiteral("labels")), QString(), QString()},
        {"an existing folder", folder.path() + u'/', 0, folder.path(), QString(), QString()},
        {"two missing levels", folder.filePath(QStringLiteral("new/labels/")), 1, QString(),
         QStringLiteral("cannot make the folder %1: the folder it is in does not exist")
             .arg(folder.filePath(QStringLiteral("new/labels/"))),
         folder.filePath(QStringLiteral("new"))},
        {"a file where the folder would go", folder.filePath(QStringLiteral("photo.jpg/labels/")), 1, QString(),
         QStringLiteral("cannot make the folder"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString errors;
        EXPECT_EQ(Run({c.output, photo, QStringLiteral("--settings"), noProfile}, nullptr, &errors), c.status)
            << errors.toStdString();
        // A folder that had to be made is not worth a message: the successful cases must leave
        // standard error empty.
        if (c.said.isEmpty())
            EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        else
            EXPECT_TRUE(errors.contains(c.said)) << errors.toStdString();
        if (!c.made.isEmpty())
            EXPECT_TRUE(QFile::exists(c.made + QStringLiteral("/photo.png")));
        // The upper of the two missing folders is the one checked, since it would be made first.
        if (!c.missing.isEmpty())
            EXPECT_FALSE(QFile::exists(c.missing));
    }
}

// The limit itself is tested from both sides: 50 characters pass silently and the 51st brings the
// warning. A cut text is no failure, so the status is 0 in each case. The output name is the same
// throughout, which also has the command write over its earlier export.
TEST_F(ExportFixture, aTitleOrPhotographerLongerThanTheLabelTakesIsCutWithAWarning)
{
    const QString fifty(50, u'a');
    const struct
    {
        QString option;
        QString value;
        QString warning; // empty: none
    } cases[] = {
        {QStringLiteral("--title"), fifty, QString()},
        {QStringLiteral("--title"), fifty + u'b',
         QStringLiteral("quillet: --title is longer than 50 characters; the label shows the first 50")},
        {QStringLiteral("--author"), QString(51, u'\u5C71'),
         QStringLiteral("quillet: --author is longer than 50 characters; the label shows the first 50")},
        // Control characters are dropped before the text is measured, as the label drops them.
        {QStringLiteral("--author"), fifty + u'\t', QString()},
    };
    for (const auto& c : cases) {
        // The length is part of the trace because the option's name alone would not tell two cases
        // of the same option apart.
        SCOPED_TRACE((c.option + u' ' + QString::number(c.value.size())).toStdString());
        QString errors;
        EXPECT_EQ(Run({folder.filePath(QStringLiteral("t.png")), photo, c.option, c.value, QStringLiteral("--settings"),
                       noProfile},
                      nullptr, &errors),
                  0);
        // Compares the whole of standard error, so a second message beside the expected warning
        // fails too.
        EXPECT_EQ(errors.trimmed(), c.warning);
    }
}

// Photos from real cameras and a TIFF, where the other tests use made-up files. The collection is
// optional: without it the test is skipped, and a single file that is absent is passed over.
TEST(ExportCorpus, realPhotosExportToPngAndPdf)
{
    const QDir corpus(QStringLiteral(QUILLET_CORPUS_DIR));
    if (!corpus.exists(QStringLiteral("files")))
        GTEST_SKIP() << "no corpus at " << QUILLET_CORPUS_DIR;
    QTemporaryDir folder;
    for (const char* name :
         {"files/ianare+exif-samples/jpg/orientation/landscape_6.jpg",
          "files/ianare+exif-samples/jpg/exif-org/nikon-e950.jpg", "files/exiftool+exiftool/t/images/ExifTool.tif"}) {
        const QString path = corpus.filePath(QLatin1String(name));
        if (!QFile::exists(path))
            continue;
        SCOPED_TRACE(name);
        for (const char* suffix : {"png", "pdf"}) {
            QString outText, errText;
            QTextStream out(&outText), err(&errText);
            const QString target = folder.filePath(QStringLiteral("label.") + QLatin1String(suffix));
            // The test does not make x.ini, so these runs also show that an absent settings file
            // does not change the status.
            EXPECT_EQ(RunExportCommand({target, path, QStringLiteral("--settings"),
                                        folder.filePath(QStringLiteral("x.ini"))},
                                       out, err),
                      0);
            // A rough check that a real file was written, by its size in bytes; what the label
            // looks like is left to the tests above.
            EXPECT_GT(QFileInfo(target).size(), 1000);
        }
    }
}

} // namespace

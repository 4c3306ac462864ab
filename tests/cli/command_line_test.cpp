/*
 * Runs the info command and the option parser in-process and checks the exit status, the JSON
 * lines on standard output and the messages on standard error. RunInfo makes the call and parses
 * what was written; the fixture supplies a temporary folder and an empty settings file, so the
 * values expected below are those of the default settings. The tests go from one usable photo to
 * awkward file names, unusable files, batches and unreadable settings. The parser is also called
 * directly at the end, and JsonQuoted is checked apart from any file.
 */
#include "cli/CommandLine.h"
#include "cli/InfoCommand.h"
#include "cli/JsonText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

// The build writes this photo, and the maker, exposure and size expected below are the ones it
// puts there. Change the sample and those numbers have to follow.
const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");
// The first line of the window's message for a file it cannot use, which the command line
// says for a file it could open but cannot read as a photo.
const QString kUnusableFirstLine = QStringLiteral("This file cannot be used.");

// One call's results. The texts are kept next to the parsed objects because some checks need the
// raw characters, which parsing would hide.
struct InfoRun
{
    int status = -1;
    QString out;
    QString err;
    QJsonObject json;         // the first line's object
    QList<QJsonObject> lines; // every line's object, in order
};

// Collects both streams in strings and parses the output line by line, since the command writes
// one JSON object per photo rather than one document. A line that does not parse is reported here,
// with its text, and the test goes on with an empty object in its place.
InfoRun RunInfo(const QStringList& arguments)
{
    InfoRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = RunInfoCommand(arguments, out, err);
    out.flush();
    err.flush();
    // The part after the last line break is empty and is skipped, so two photos give two lines and
    // not three. Blank lines are skipped too, which is why a test that cares about stray breaks
    // counts them in the raw text.
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        run.lines.append(QJsonDocument::fromJson(line.toUtf8(), &error).object());
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    }
    // value(0) gives an empty object when nothing was printed, so a test can look up keys without
    // first checking that there is a line.
    run.json = run.lines.value(0);
    return run;
}

class InfoCommandTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test's body from running, so a missing sample gives one clear
    // failure instead of many misleading ones.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(kSamplePhoto)) << "the build makes the sample photo";
        // An empty profile: every setting takes its default, and the user's own is not read.
        settings = dir.filePath(QStringLiteral("settings.ini"));
        // The file has to exist, even with nothing in it: a settings path that names no file draws
        // a message on standard error, and several tests expect that stream to be empty. It closes
        // at the end of SetUp, before a command reads it.
        QFile empty(settings);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }

    // QFile::copy does not overwrite, so a test must use a new name for each copy. A failed copy
    // is reported but the path is still returned.
    QString Copy(const QString& from, const QString& name)
    {
        const QString to = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    }

    // Removed with its contents when the fixture goes, after each test; copies need no clean-up of
    // their own.
    QTemporaryDir dir;
    QString settings;
};

TEST_F(InfoCommandTest, printsTheShootingDataOfAUsablePhoto)
{
    // Spaces and non-ASCII letters in the path must reach the file system intact.
    const QString photo = Copy(kSamplePhoto, QStringLiteral("夏の 写真.jpg"));
    const InfoRun run = RunInfo({photo, QStringLiteral("--settings"), settings});

    EXPECT_EQ(run.status, kExitOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(run.json[u"path"].toString(), photo);
    EXPECT_EQ(run.json[u"metadataResult"].toInt(), 1);
    EXPECT_EQ(run.json[u"imageResult"].toInt(), 0);
    // 57 × 600 ÷ 400 is 85.5, cut to 85 before it is doubled: 170, where doubling first would give
    // 171. The height is 2 × 57 = 114.
    EXPECT_EQ(run.json[u"thumbnailWidth"].toInt(), 170); // 2 × ⌊57 × 600 ÷ 400⌋ at 96 pixels per inch
    EXPECT_EQ(run.json[u"thumbnailHeight"].toInt(), 114);

    const QJsonObject info = run.json[u"shootingInfo"].toObject();
    EXPECT_EQ(info.size(), 16);
    EXPECT_EQ(info[u"make"].toObject()[u"value"].toString(), u"Sample Optics");
    EXPECT_TRUE(info[u"make"].toObject()[u"known"].toBool());
    // The aperture is passed on as the fraction 28/10, not reduced to 14/5 and not divided; only
    // the text line further down shows it as F/2.8.
    EXPECT_EQ(info[u"fNumber"].toObject()[u"numerator"].toInt(), 28);
    EXPECT_EQ(info[u"fNumber"].toObject()[u"denominator"].toInt(), 10);
    // Read as an unsigned 32-bit number, -1 would come out as 4294967295, which does not fit an
    // int and would make toInt() return 0.
    EXPECT_EQ(info[u"biasValue"].toObject()[u"numerator"].toInt(), -1); // signed
    EXPECT_EQ(info[u"dateTime"].toObject()[u"value"].toString(), u"2026:12:24 10:30:00");
    EXPECT_EQ(info[u"iso"].toObject()[u"value"].toInt(), 100);

    const QJsonArray lines = run.json[u"infoLines"].toArray();
    // Stops the test on a wrong count, because the lines are then read by index.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].toString().contains(u"F/2.8")) << lines[1].toString().toStdString();
    EXPECT_TRUE(lines[3].toString().contains(u"夏の 写真.jpg")) << lines[3].toString().toStdString();
}

// Every character a JSON string may not hold as it is: those below U+0020, and U+007F and
// lone surrogates, which some readers refuse.
TEST(JsonQuoted, escapesEveryControlCharacterAndLoneSurrogates)
{
    // Each character is checked three ways: the quoted text parses, it gives back the same
    // character, and it holds no raw control character. The array brackets are there because the
    // quoted string alone is not a whole document for this parser.
    for (char16_t c = 0; c < 0x20; ++c) {
        const QString quoted = JsonQuoted(QString(QChar(c)));
        QJsonParseError error{};
        const QJsonDocument parsed = QJsonDocument::fromJson((u'[' + quoted + u']').toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << int(c) << ' ' << quoted.toStdString();
        EXPECT_EQ(parsed.array().at(0).toString(), QString(QChar(c))) << int(c);
        for (const QChar written : quoted)
            EXPECT_GE(written.unicode(), 0x20) << int(c) << ": written as it is";
    }
    const struct
    {
        QString text;
        QString quoted;
    } cases[] = {
        {QString(QChar(0x7F)), QStringLiteral("\"\\u007f\"")},
        {QString(QChar(0xD800)), QStringLiteral("\"\\ud800\"")},
        {QString(QChar(0xDFFF)) + u'x', QStringLiteral("\"\\udfffx\"")},
        {QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"")},
        {QString::fromUtf16(u"写真"), QString::fromUtf16(u"\"写真\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonQuoted(c.text), c.quoted) << c.text.toStdString();
}

TEST_F(InfoCommandTest, aNameWithEveryControlCharacterGivesLinesThatParse)
{
    // The name holds U+0001 to U+001F and U+007F. U+0000 is left out because it would end the name
    // for the file system.
    QString name = QStringLiteral("ctl");
    for (char16_t c = 1; c < 0x20; ++c)
        name += QChar(c);
    name += QChar(0x7F) + QStringLiteral(".jpg");
    const QString photo = Copy(kSamplePhoto, name);
    ASSERT_TRUE(QFile::exists(photo));
    // The second photo shows that the line after the awkward one still starts where it should.
    const InfoRun run = RunInfo({photo, kSamplePhoto, QStringLiteral("--settings"), settings});
    EXPECT_EQ(run.status, kExitOk) << run.err.toStdString();
    // One line per photo, each a whole JSON object: no character of the name broke a line.
    ASSERT_EQ(run.out.count(u'\n'), 2) << run.out.toStdString();
    ASSERT_EQ(run.lines.size(), 2);
    // The toolkit's parser lets some raw control characters through; JSON allows none.
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20; }))
            << line.toStdString();
    EXPECT_EQ(run.lines[0][u"path"].toString(), photo);
    EXPECT_EQ(run.lines[1][u"path"].toString(), kSamplePhoto);
    // The path above keeps the name exactly, but in the label's line "ctl" is directly followed by
    // U+007F: the 31 characters between them are dropped there.
    EXPECT_TRUE(run.lines[0][u"infoLines"].toArray()[3].toString().contains(QStringLiteral("ctl") + QChar(0x7F)));
}

TEST_F(InfoCommandTest, saysWhyAFileCannotBeUsedWithItsPath)
{
    // This file serves two cases: as a photo that is not one, and as a path component that is not
    // a folder.
    QFile text(dir.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some words, not a photo\n");
    text.close();
    const QString locked = Copy(kSamplePhoto, QStringLiteral("locked.jpg"));
    // With only the owner's write permission left, opening the file for reading is refused, except
    // to the superuser, for whom the case is skipped.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool superuser = ::geteuid() == 0; // reads every file whatever its mode

    // The JSON reason is coarser than the message: a missing file and a path that runs through a
    // file share "no such file", while standard error tells them apart.
    const struct
    {
        QString path;
        QString reason; // the file error's name in "error"; empty: message 310
        QString said;   // what standard error says of it
        bool skip = false;
    } cases[] = {
        {text.fileName(), QString(), QString()}, // a text file named like a photo
        {dir.filePath(QStringLiteral("missing.jpg")), QStringLiteral("no such file"),
         QStringLiteral("no such file or folder")},
        {dir.filePath(QStringLiteral("notes.jpg/inside.jpg")), QStringLiteral("no such file"),
         QStringLiteral("a part of the path is not a folder")},
        {dir.path(), QStringLiteral("is a folder"), QStringLiteral("is a folder")},
        {locked, QStringLiteral("permission denied"), QStringLiteral("permission denied"), superuser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.skip)
            continue;
        const InfoRun run = RunInfo({c.path, QStringLiteral("--settings"), settings});
        EXPECT_EQ(run.status, kExitUnusable);
        EXPECT_EQ(run.json[u"path"].toString(), c.path);
        EXPECT_EQ(run.json[u"metadataResult"].toInt(), -1);
        EXPECT_EQ(run.json[u"metadataResultName"].toString(), u"notJpegTiffPsd");
        // A key that is absent reads as undefined, for which isNull() is false, so this also
        // checks that the key is written, with null as its value.
        EXPECT_TRUE(run.json[u"infoLines"].isNull());
        const QString said = run.err.trimmed();
        EXPECT_TRUE(said.startsWith(QStringLiteral("quillet: ") + c.path + QStringLiteral(": "))) << said.toStdString();
        // One line, without the carriage returns of the window's message.
        EXPECT_FALSE(said.contains(u'\n') || said.contains(u'\r')) << said.toStdString();
        // The text file opens without trouble, so there is no file error to name: the "error" key
        // is left out and the general message is used.
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(said.endsWith(kUnusableFirstLine)) << said.toStdString();
            EXPECT_FALSE(run.json.contains(u"error"));
        } else {
            EXPECT_TRUE(said.endsWith(c.said)) << said.toStdString();
            EXPECT_FALSE(said.contains(kUnusableFirstLine));
            EXPECT_EQ(run.json[u"error"].toString(), c.reason);
        }
    }
}

TEST_F(InfoCommandTest, printsOneLinePerPhotoInOrderAndGoesOnPastUnusableOnes)
{
    // A JPEG without an Exif block: usable, without shooting data.
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(QImage(32, 24, QImage::Format_RGB32).save(plain, "JPEG"));
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));

    // The unusable photo comes first in one batch and last in another, so the status can be
    // neither that of the last photo alone nor a sign that the run stopped at the first failure.
    const struct
    {
        QStringList photos;
        int status;
    } batches[] = {
        {{kSamplePhoto, plain, kSamplePhoto}, kExitOk},
        {{missing, kSamplePhoto, plain}, kExitUnusable},
        {{kSamplePhoto, plain, missing}, kExitUnusable},
    };
    for (const auto& batch : batches) {
        SCOPED_TRACE(batch.photos.join(u' ').toStdString());
        const InfoRun run = RunInfo(batch.photos + QStringList{QStringLiteral("--settings"), settings});
        EXPECT_EQ(run.status, batch.status);
        ASSERT_EQ(run.lines.size(), batch.photos.size());
        for (qsizetype i = 0; i < batch.photos.size(); ++i) {
            const QJsonObject& line = run.lines[i];
            const QString& photo = batch.photos[i];
            EXPECT_EQ(line[u"path"].toString(), photo);
            if (photo == kSamplePhoto) {
                EXPECT_EQ(line[u"metadataResultName"].toString(), u"ok");
                EXPECT_EQ(line[u"imageResultName"].toString(), u"ok");
                EXPECT_EQ(line[u"infoLines"].toArray().size(), 4);
            } else if (photo == plain) {
                // Missing Exif data gives a negative result but does not make the photo unusable:
                // the first batch holds this photo and still ends with kExitOk.
                EXPECT_EQ(line[u"metadataResult"].toInt(), -302);
                EXPECT_EQ(line[u"metadataResultName"].toString(), u"noExif");
                EXPECT_EQ(line[u"imageResult"].toInt(), 0);
                EXPECT_EQ(line[u"thumbnailWidth"].toInt() > 0, true);
            } else {
                EXPECT_EQ(line[u"error"].toString(), u"no such file");
                EXPECT_TRUE(line[u"imageResult"].isNull());
                EXPECT_TRUE(line[u"imageResultName"].isNull());
            }
        }
    }
}

TEST_F(InfoCommandTest, aSettingsFileThatCannotBeReadIsSaidAndTheDefaultsAreUsed)
{
    // A settings file that cannot be read costs a message, not the run: the status stays kExitOk
    // in each case.
    const struct
    {
        QString settingsFile;
        QString said; // on standard error; empty: nothing
    } cases[] = {
        {settings, QString()},
        {dir.filePath(QStringLiteral("typo.ini")), QStringLiteral("no such file or folder; using the default settings")},
        {dir.path(), QStringLiteral("is a folder; using the default settings")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settingsFile.toStdString());
        const InfoRun run = RunInfo({kSamplePhoto, QStringLiteral("--settings"), c.settingsFile});
        EXPECT_EQ(run.status, kExitOk);
        EXPECT_EQ(run.err.trimmed(),
                  c.said.isEmpty() ? QString()
                                   : QStringLiteral("quillet: ") + c.settingsFile + QStringLiteral(": ") + c.said);
        // With the defaults, line 1 holds the maker, the model and the photo's own lens.
        EXPECT_EQ(run.json[u"infoLines"].toArray()[0].toString(), u"Sample Optics. SO-10. 50mm F1.8 Prime");
    }
}

TEST(CommandLineOptions, wrongInvocationsAreUsageErrors)
{
    // The first two have no photo, the third an option without its value, the fourth an unknown
    // option. None of them may print anything on standard output, so a program reading the JSON
    // gets no half answer.
    const QStringList wrong[] = {
        {},
        {QStringLiteral("--settings"), QStringLiteral("my.ini")},
        {QStringLiteral("a.jpg"), QStringLiteral("--settings")},
        {QStringLiteral("--colour"), QStringLiteral("red"), QStringLiteral("a.jpg")},
        // The value forgotten: the next option is not taken as it, nor its value as a photo.
        {QStringLiteral("--settings"), QStringLiteral("--settings"), QStringLiteral("my.ini")},
    };
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        EXPECT_EQ(RunInfoCommand(arguments, out, err), kExitUsage);
        out.flush();
        err.flush();
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_TRUE(errText.contains(u"usage:"));
    }
}

TEST(CommandLineOptions, readsOptionsInAnyOrderAndStopsAtDoubleDash)
{
    QString errText;
    QTextStream err(&errText);
    CommandLineOptions options;
    // "Dawn" and "my.ini" are taken as values and do not end up among the positional arguments.
    // After the double dash a name that starts with dashes is an ordinary argument. "title" is
    // listed without its dashes and stored under that name, while --settings needs no listing and
    // has a field of its own.
    ASSERT_TRUE(ParseCommandLineOptions({QStringLiteral("--title"), QStringLiteral("Dawn"), QStringLiteral("out.png"),
                                         QStringLiteral("--settings"), QStringLiteral("my.ini"), QStringLiteral("--"),
                                         QStringLiteral("--odd name.jpg")},
                                        {QStringLiteral("title")}, 2, options, err));
    EXPECT_EQ(options.positional, (QStringList{QStringLiteral("out.png"), QStringLiteral("--odd name.jpg")}));
    EXPECT_EQ(options.settingsPath, u"my.ini");
    EXPECT_EQ(options.values.value(QStringLiteral("title")), u"Dawn");
}

} // namespace

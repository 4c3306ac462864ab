#include "cli/CommandLine.h"
#include "cli/InfoCommand.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");

struct InfoRun
{
    int status = -1;
    QString out;
    QString err;
    QJsonObject json;
};

InfoRun RunInfo(const QStringList& arguments)
{
    InfoRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = RunInfoCommand(arguments, out, err);
    out.flush();
    err.flush();
    run.json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    return run;
}

class InfoCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(kSamplePhoto)) << "the build makes the sample photo";
        // An empty profile: every setting takes its default, and the user's own is not read.
        settings = dir.filePath(QStringLiteral("settings.ini"));
    }

    QString Copy(const QString& from, const QString& name)
    {
        const QString to = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    }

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
    EXPECT_EQ(run.json[u"thumbnailWidth"].toInt(), 170); // 2 × ⌊57 × 600 ÷ 400⌋ at 96 pixels per inch
    EXPECT_EQ(run.json[u"thumbnailHeight"].toInt(), 114);

    const QJsonObject info = run.json[u"shootingInfo"].toObject();
    EXPECT_EQ(info.size(), 16);
    EXPECT_EQ(info[u"make"].toObject()[u"value"].toString(), u"Sample Optics");
    EXPECT_TRUE(info[u"make"].toObject()[u"known"].toBool());
    EXPECT_EQ(info[u"fNumber"].toObject()[u"numerator"].toInt(), 28);
    EXPECT_EQ(info[u"fNumber"].toObject()[u"denominator"].toInt(), 10);
    EXPECT_EQ(info[u"biasValue"].toObject()[u"numerator"].toInt(), -1); // signed
    EXPECT_EQ(info[u"dateTime"].toObject()[u"value"].toString(), u"2026:12:24 10:30:00");
    EXPECT_EQ(info[u"iso"].toObject()[u"value"].toInt(), 100);

    const QJsonArray lines = run.json[u"infoLines"].toArray();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].toString().contains(u"F/2.8")) << lines[1].toString().toStdString();
    EXPECT_TRUE(lines[3].toString().contains(u"夏の 写真.jpg")) << lines[3].toString().toStdString();
}

TEST_F(InfoCommandTest, reportsUnusableFilesWithTheMessageAndStatusOne)
{
    QFile text(dir.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some words, not a photo\n");
    text.close();

    const QString cases[] = {
        text.fileName(),                               // a text file named like a photo
        dir.filePath(QStringLiteral("missing.jpg")),   // no such file
        dir.path(),                                    // a folder
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const InfoRun run = RunInfo({path, QStringLiteral("--settings"), settings});
        EXPECT_EQ(run.status, kExitUnusable);
        EXPECT_EQ(run.json[u"metadataResult"].toInt(), -1);
        EXPECT_TRUE(run.json[u"infoLines"].isNull());
        EXPECT_TRUE(run.err.contains(LoadResString(Ids::kUnusableFile)));
    }
}

TEST(CommandLineOptions, wrongInvocationsAreUsageErrors)
{
    const QStringList wrong[] = {
        {},
        {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
        {QStringLiteral("a.jpg"), QStringLiteral("--settings")},
        {QStringLiteral("--colour"), QStringLiteral("red"), QStringLiteral("a.jpg")},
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
    ASSERT_TRUE(ParseCommandLineOptions({QStringLiteral("--title"), QStringLiteral("Dawn"), QStringLiteral("out.png"),
                                         QStringLiteral("--settings"), QStringLiteral("my.ini"), QStringLiteral("--"),
                                         QStringLiteral("--odd name.jpg")},
                                        {QStringLiteral("title")}, 2, options, err));
    EXPECT_EQ(options.positional, (QStringList{QStringLiteral("out.png"), QStringLiteral("--odd name.jpg")}));
    EXPECT_EQ(options.settingsPath, u"my.ini");
    EXPECT_EQ(options.values.value(QStringLiteral("title")), u"Dawn");
}

} // namespace

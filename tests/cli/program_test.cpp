// The program run as a separate process, as a user or a script runs it: its help, its
// version, its exit statuses, and its options under a real X server.

#include "image/ImageFixtures.h"
#include "support/VirtualXServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

// Starts the built program in child processes and judges it by what a caller can observe: the exit
// status, the two output streams, the files written and the libraries loaded. Most tests make an
// environment with WithoutDisplay or OnDisplay, pass it with the arguments to RunProgram and check
// the ProgramRun that comes back. Two tests drive QProcess themselves, because they start setpriv
// or a copy of the program instead of kProgram. The fixture gives each test a new folder and an
// empty settings file, so no test sees what another one left behind.
const QString kProgram = QStringLiteral(QUILLET_PROGRAM);
const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");

struct ProgramRun
{
    // Stays -1 when the run timed out, could not start or crashed. The tests expect 0 to 3, so
    // such a run cannot be taken for a proper exit.
    int status = -1;
    QString out;
    QString err;
};

// The environment of a machine without any display, whatever the test itself runs under,
// in the locale `lang` alone (nothing overriding it).
QProcessEnvironment WithoutDisplay(const QString& lang = QStringLiteral("C.UTF-8"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go along with the two display variables: a value such as "offscreen"
    // would let a window start where the tests expect none. The last three take precedence over
    // LANG when messages are chosen, so an inherited one would defeat the `lang` argument.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    return environment;
}

// Starts from WithoutDisplay, so X11 is the one display on offer: an inherited Wayland session or
// platform choice cannot draw the program away from `display`. The locale is the default C.UTF-8.
QProcessEnvironment OnDisplay(const QString& display)
{
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// Runs kProgram to its end and collects both streams as UTF-8. A run that cannot be completed is
// recorded as a test failure here and also returns status -1, so callers need no check of their
// own.
ProgramRun RunProgram(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    ProgramRun run;
    // The limit is in milliseconds, so two minutes. The wait also returns false when the program
    // could not be started at all, and that ends in the same failure.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed while its
        // child still runs.
        process.waitForFinished();
        // A function that returns a value cannot use the ASSERT macros, which return without one;
        // the failure is added and the empty result returned by hand.
        ADD_FAILURE() << "the program did not end: " << arguments.join(u' ').toStdString();
        return run;
    }
    // The exit code means nothing after a crash, so it is read for a normal exit alone.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // photo, the folder and the profile being there.
        ASSERT_TRUE(QFile::exists(kSamplePhoto)) << "the build makes the sample photo";
        ASSERT_TRUE(folder.isValid());
        // Tests pass this file with --settings so that their results do not depend on the settings
        // of the account that runs them. Opening it for writing is what creates it, with nothing
        // in it.
        profile = folder.filePath(QStringLiteral("empty.ini"));
        QFile empty(profile);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }

    // Removed with everything in it when the fixture is destroyed, after each test.
    QTemporaryDir folder;
    QString profile;
};

TEST_F(ProgramTest, helpNamesEveryModeAndOptionOnStandardOutput)
{
    const ProgramRun run = RunProgram({QStringLiteral("--help")}, WithoutDisplay());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const char* const named[] = {
        "usage:",
        "--info PHOTO...",
        "--export",
        "OUT.png",
        "OUT.pdf",
        "--settings FILE",
        "--title",
        "--author",
        "--lens",
        "--zoom 1.0|1.2|1.4",
        "--help",
        "--version",
        // what the modes print, so that scripts can read it
        "JSON Lines",
        "metadataResultName",
        "imageResultName",
        "shootingInfo",
        "infoLines",
        "labelLength",
        // the PDF page as the tape printer gets it
        "turned by 180\u00B0",
        // every exit status
        "Exit status: 0",
        "1 when",
        "2 for a wrong invocation",
        "3 when the window cannot start",
    };
    // Each text is looked for anywhere in the help, so order and layout are free to change. The
    // conversion from UTF-8 matters for the degree sign, which is more than one byte.
    for (const char* text : named)
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text;
}

// Root reads every file whatever its mode, so there the program runs as the unprivileged
// "nobody" to meet a file it may not read; for other users the in-process test covers it.
TEST_F(ProgramTest, aPhotoTheUserMayNotReadIsPermissionDenied)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Both conditions are needed: changing to another user takes root, and setpriv is the tool
    // that does it.
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "only as root with setpriv: the in-process test covers other users";
    const QString locked = folder.filePath(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(QFile::copy(kSamplePhoto, locked));
    // Leaves mode 0200, with no read bit for anybody. The copy has to be made before this step.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // Everything but the photo itself is open to the other user.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther;
    // A temporary folder is open to its owner alone. Left so, the other user could not even reach
    // the photo, and the refusal would come from the folder instead of the file. With the execute
    // bits added to `open`, the folder gets 0755.
    ASSERT_TRUE(QFile::setPermissions(folder.path(),
                                      open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // The profile becomes 0644, so that the settings file cannot be the cause of the error.
    ASSERT_TRUE(QFile::setPermissions(profile, open));

    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    // The "--" ends setpriv's own options, so that --info and what follows reach the program.
    // Clearing the groups drops root's supplementary ones, which the new user would otherwise
    // keep. setpriv then becomes the program, so the exit code read below is the program's.
    process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), kProgram, QStringLiteral("--info"),
                            locked, QStringLiteral("--settings"), profile});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("quillet: ") + locked + QStringLiteral(": permission denied")))
        << err.toStdString();
}

TEST_F(ProgramTest, versionIsTheProjectsVersion)
{
    const ProgramRun run = RunProgram({QStringLiteral("--version")}, WithoutDisplay());
    EXPECT_EQ(run.status, 0);
    // Compares the whole output, final newline included, so an extra line or word on standard
    // output fails the test.
    EXPECT_EQ(run.out, QStringLiteral("Mirolo Quillet " QUILLET_VERSION "\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(ProgramTest, exitStatusesTellNoDisplayFromAWrongInvocation)
{
    // Status 3 stands for a window that finds no display, 2 for wrong arguments and 1 for a photo
    // that fails. The wrong window invocations also run without a display, so getting 2 and not 3
    // shows that the arguments are judged before a display is sought. The case with ":32761" has
    // DISPLAY set but nothing answering, which must end like having no display at all.
    const struct
    {
        const char* name;
        QStringList arguments;
        QProcessEnvironment environment;
        int status;
        QString said;
    } cases[] = {
        {"window without a display",
         {kSamplePhoto, QStringLiteral("--settings"), profile},
         WithoutDisplay(),
         3,
         QStringLiteral("no display")},
        {"window on a display that no server holds",
         {kSamplePhoto, QStringLiteral("--settings"), profile},
         OnDisplay(QStringLiteral(":32761")),
         3,
         QStringLiteral("no display")},
        {"window with an option of the toolkit's",
         {QStringLiteral("-geometry"), QStringLiteral("10x10")},
         WithoutDisplay(),
         2,
         QStringLiteral("usage:")},
        {"window with two photos", {kSamplePhoto, kSamplePhoto}, WithoutDisplay(), 2, QStringLiteral("usage:")},
        {"info without a photo", {QStringLiteral("--info")}, WithoutDisplay(), 2, QStringLiteral("usage:")},
        {"unknown mode", {QStringLiteral("--colour")}, WithoutDisplay(), 2, QStringLiteral("usage:")},
        {"info of a missing photo",
         {QStringLiteral("--info"), folder.filePath(QStringLiteral("gone.jpg"))},
         WithoutDisplay(),
         1,
         folder.filePath(QStringLiteral("gone.jpg: no such file"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.arguments, c.environment);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // The message belongs on standard error even when it is the usage text; the help that was
        // asked for goes to standard output instead.
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
    }
}

// The libraries the dynamic loader maps for a run, by file name: read from its own report
// (LD_DEBUG=files, which names every library it loads, at start or later on request).
QStringList LoadedLibraries(const QStringList& arguments, const QString& folder)
{
    // The loader adds a dot and the process id to this name, giving for example "loader.1234",
    // hence the pattern "loader.*" below.
    const QString report = folder + QStringLiteral("/loader");
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // Without an output file the loader would write its report to standard error, among the
    // program's own messages.
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), report);
    const ProgramRun run = RunProgram(arguments, environment);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QStringList libraries;
    const QStringList reports = QDir(folder).entryList({QStringLiteral("loader.*")}, QDir::Files);
    EXPECT_FALSE(reports.isEmpty()) << "the dynamic loader reported nothing";
    for (const QString& name : reports) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Takes the text after "file=" up to the next space. A line with "file=libQt6Core.so.6
        // [0]" gives "libQt6Core.so.6", and one with a full path is cut down to the same file
        // name, so the two become duplicates that are dropped at the end.
        const QRegularExpression loaded(QStringLiteral("file=(\\S+)"));
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QRegularExpressionMatch match = loaded.match(QString::fromUtf8(line));
            if (match.hasMatch())
                libraries.append(QFileInfo(match.captured(1)).fileName());
        }
        // The caller uses one folder for all its cases. A report left here would be read again in
        // the next case and count the libraries of an earlier mode.
        file.remove();
    }
    libraries.removeDuplicates();
    return libraries;
}

// Each mode loads only what it needs: the core modes QtCore with the JPEG library, the
// export QtGui besides; the TIFF library only for a TIFF photo; the widgets, the print
// support, the network module and the print scheduler's library only the window and
// printing.
TEST_F(ProgramTest, eachModeLoadsOnlyTheLibrariesItNeeds)
{
    // Names stop before the ".so" part; the check below adds the dot.
    const QStringList windowAndPrinting = {QStringLiteral("libQt6Widgets"), QStringLiteral("libQt6PrintSupport"),
                                           QStringLiteral("libQt6Network"), QStringLiteral("libcups")};
    const QString tiff = folder.filePath(QStringLiteral("photo.tif"));
    // The TIFF is written here because the build's sample is a JPEG, and only a TIFF should bring
    // in the TIFF library.
    TiffLayout layout;
    layout.width = 64;
    layout.height = 48;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    WriteTiff(tiff.toStdString(), layout);
    // `needed` must be loaded and `absent` must not be. A library in neither list is left open:
    // the PDF case says nothing about libtiff, so either outcome passes there.
    const struct
    {
        const char* name;
        QStringList arguments;
        QStringList needed;
        QStringList absent;
    } cases[] = {
        {"info",
         {QStringLiteral("--info"), kSamplePhoto, QStringLiteral("--settings"), profile},
         {QStringLiteral("libQt6Core"), QStringLiteral("libjpeg")},
         windowAndPrinting + QStringList{QStringLiteral("libQt6Gui"), QStringLiteral("libtiff")}},
        {"info of a TIFF",
         {QStringLiteral("--info"), tiff, QStringLiteral("--settings"), profile},
         {QStringLiteral("libQt6Core"), QStringLiteral("libtiff")},
         windowAndPrinting + QStringList{QStringLiteral("libQt6Gui")}},
        {"version",
         {QStringLiteral("--version")},
         {QStringLiteral("libQt6Core")},
         windowAndPrinting + QStringList{QStringLiteral("libQt6Gui")}},
        {"help",
         {QStringLiteral("--help")},
         {QStringLiteral("libQt6Core")},
         windowAndPrinting + QStringList{QStringLiteral("libQt6Gui")}},
        {"export as PNG",
         {QStringLiteral("--export"), folder.filePath(QStringLiteral("label.png")), kSamplePhoto,
          QStringLiteral("--settings"), profile},
         {QStringLiteral("libQt6Gui")},
         windowAndPrinting + QStringList{QStringLiteral("libtiff")}},
        {"export of a TIFF as PNG",
         {QStringLiteral("--export"), folder.filePath(QStringLiteral("tiff.png")), tiff, QStringLiteral("--settings"),
          profile},
         {QStringLiteral("libQt6Gui"), QStringLiteral("libtiff")},
         windowAndPrinting},
        {"export as PDF",
         {QStringLiteral("--export"), folder.filePath(QStringLiteral("label.pdf")), kSamplePhoto,
          QStringLiteral("--settings"), profile},
         {QStringLiteral("libQt6Gui")},
         windowAndPrinting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList libraries = LoadedLibraries(c.arguments, folder.path());
        const auto loads = [&libraries](const QString& library) {
            // The dot makes the name match as a whole while leaving the version free: "libQt6Gui"
            // finds "libQt6Gui.so.6" but would not find a longer name that merely begins the same
            // way.
            return std::any_of(libraries.begin(), libraries.end(),
                               [&library](const QString& name) { return name.startsWith(library + u'.'); });
        };
        for (const QString& library : c.needed)
            EXPECT_TRUE(loads(library)) << library.toStdString() << " is not loaded";
        for (const QString& library : c.absent)
            EXPECT_FALSE(loads(library)) << library.toStdString()
                                         << " is loaded: " << libraries.join(u' ').toStdString();
    }
}

// A copy of the program without its modules beside it (a broken install) still runs the
// core modes, and says which module it cannot load for the others.
TEST_F(ProgramTest, withoutItsModulesTheCoreModesRunAndTheOthersSaySo)
{
    // The test folder holds nothing but the profile at this point, so the copy has no module next
    // to it.
    const QString copy = folder.filePath(QStringLiteral("quillet"));
    ASSERT_TRUE(QFile::copy(kProgram, copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    // One QProcess serves all the runs below, one after another. Each start has to come after the
    // previous run has finished, and it discards that run's remaining output.
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    process.start(copy, {QStringLiteral("--info"), kSamplePhoto, QStringLiteral("--settings"), profile});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains("\"metadataResult\": 1"));

    // The window case gets no display either, yet must end with 1 and not 3: the missing module is
    // met before the display matters.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--export"), folder.filePath(QStringLiteral("label.png")), kSamplePhoto},
          QStringList{kSamplePhoto}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        process.start(copy, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        // Checked besides the exit code, because a crash leaves no meaningful code to compare.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // The message has to come first, so a warning printed ahead of it fails the test.
        EXPECT_TRUE(err.startsWith(QStringLiteral("quillet: cannot load "))) << err.toStdString();
    }
    // The message follows the user's language like every other.
    process.setProcessEnvironment(WithoutDisplay(QStringLiteral("ja_JP.UTF-8")));
    // The new environment applies from this start on; the runs before it used the default locale.
    process.start(copy, {kSamplePhoto});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString japanese = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(japanese.contains(QStringLiteral("を読み込めません: "))) << japanese.toStdString();
    // The failed export above must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("label.png"))));
}

// The X11 platform takes "--title", "--name", "-display" and others out of the arguments
// it is given. The command-line modes draw the same label whatever display is set.
TEST_F(ProgramTest, exportKeepsEveryOptionUnderAnXServer)
{
    VirtualXServer server;
    QUILLET_REQUIRE_X_SERVER(server);

    // Exports the sample photo to `name` with extra options and reads the picture back. The image
    // is null if the file cannot be read, which the callers' checks below deal with.
    const auto exportLabel = [&](const QString& name, const QStringList& options,
                                 const QProcessEnvironment& environment) {
        const QString out = folder.filePath(name);
        const ProgramRun run = RunProgram(QStringList{QStringLiteral("--export"), out, kSamplePhoto,
                                                      QStringLiteral("--settings"), profile} +
                                              options,
                                          environment);
        EXPECT_EQ(run.status, 0) << name.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(u"\"output\"")) << run.out.toStdString();
        return QImage(out);
    };
    // The photographer's name is itself "--name", a word the X11 platform would take out of the
    // arguments. It has to arrive as the plain value of --author.
    const QStringList options{QStringLiteral("--title"), QStringLiteral("T1"), QStringLiteral("--author"),
                              QStringLiteral("--name")};
    const QImage onX = exportLabel(QStringLiteral("x.png"), options, OnDisplay(server.Display()));
    const QImage offScreen = exportLabel(QStringLiteral("none.png"), options, WithoutDisplay());
    // The plain label is the counterproof: if the options were ignored everywhere, the labels with
    // and without X would still be equal.
    const QImage untitled = exportLabel(QStringLiteral("untitled.png"), {}, WithoutDisplay());
    // Two null images compare equal, so without these checks two unreadable files would pass as
    // identical labels.
    ASSERT_FALSE(onX.isNull());
    ASSERT_FALSE(offScreen.isNull());
    EXPECT_NE(offScreen, untitled) << "the title and the photographer are drawn";
    EXPECT_EQ(onX, offScreen) << "the label drawn under X has lost an option";
}

// What is said to people follows the locale, Japanese for a Japanese one and English for any
// other; the names that scripts read do not.
TEST_F(ProgramTest, messagesFollowTheLocaleAndNamesForScriptsDoNot)
{
    // A link that points at itself: an error without a text of the program's own, which the
    // C library would describe in the locale's language.
    const QString loop = folder.filePath(QStringLiteral("loop.jpg"));
    // The link's target is its own path, so opening it goes round until the system gives up with
    // an error.
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString gone = folder.filePath(QStringLiteral("gone.jpg"));
    // German stands for a locale without a translation and has to give the same English texts as
    // en_US.
    const struct
    {
        QString lang;
        QString goneSaid;
        QString loopSaid;
        QString usage;
    } cases[] = {
        {QStringLiteral("ja_JP.UTF-8"), QString::fromUtf16(u"gone.jpg: ファイルまたはフォルダーがありません"),
         QString::fromUtf16(u"loop.jpg: リンクが循環しているか、多すぎます"), QString::fromUtf16(u"使い方: quillet")},
        {QStringLiteral("en_US.UTF-8"), QStringLiteral("gone.jpg: no such file"),
         QStringLiteral("loop.jpg: too many links"), QStringLiteral("usage: quillet")},
        {QStringLiteral("de_DE.UTF-8"), QStringLiteral("gone.jpg: no such file"),
         QStringLiteral("loop.jpg: too many links"), QStringLiteral("usage: quillet")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        // Both photos fail in one run. The first failure must not stop the program, since a result
        // line is expected for the second one too.
        const ProgramRun run = RunProgram({QStringLiteral("--info"), gone, loop, QStringLiteral("--settings"), profile},
                                          WithoutDisplay(c.lang));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.goneSaid)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.loopSaid)) << run.err.toStdString();
        // The newline that ends the output would otherwise add an empty third entry. The size is
        // asserted before lines[0] and lines[1] are used, as an index out of range would end the
        // test program.
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
        // The result lines keep the order of the arguments, and their error names stay English in
        // the Japanese run as well, where standard error carries the translated text.
        EXPECT_TRUE(lines[0].contains(u"\"error\": \"no such file\"")) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(u"\"error\": \"too many links\"")) << lines[1].toStdString();

        const ProgramRun wrong = RunProgram({QStringLiteral("--info")}, WithoutDisplay(c.lang));
        EXPECT_EQ(wrong.status, 2);
        EXPECT_TRUE(wrong.err.contains(c.usage)) << wrong.err.toStdString();
    }
}

TEST_F(ProgramTest, helpIsJapaneseForAJapaneseLocaleWithTheSameOptions)
{
    const ProgramRun japanese = RunProgram({QStringLiteral("--help")}, WithoutDisplay(QStringLiteral("ja_JP.UTF-8")));
    EXPECT_EQ(japanese.status, 0);
    // Mixes translated headings with names that must stay as they are, such as metadataResultName
    // and the error "no such file".
    for (const char16_t* text : {u"使い方:", u"モード:", u"オプション", u"終了ステータス", u"180°", u"--settings FILE",
                                 u"--zoom 1.0|1.2|1.4", u"metadataResultName", u"\"no such file\"", u"pathBytes"})
        EXPECT_TRUE(japanese.out.contains(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    const ProgramRun english = RunProgram({QStringLiteral("--help")}, WithoutDisplay());
    EXPECT_FALSE(english.out.contains(QString::fromUtf16(u"使い方"))) << english.out.toStdString();
    // Both list the same options.
    static const QRegularExpression option(QStringLiteral("--[a-z]+"));
    // Duplicates are dropped and the rest is sorted, so a translation may mention options in
    // another order or more often. Text naming --zoom, --info and --zoom again gives --info,
    // --zoom.
    const auto options = [](const QString& text) {
        QStringList found;
        for (auto it = option.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.removeDuplicates();
        found.sort();
        return found;
    };
    EXPECT_EQ(options(japanese.out), options(english.out));
}

} // namespace

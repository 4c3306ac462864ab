// The main form as a user drives it: photos loaded through the real loader thread, the
// messages of unusable files, drops, the commits of title and photographer, zoom,
// printing, and what the form shows on screen.

#include "ui/QuilletView.h"

#include "export/ExportCommand.h"

#include "image/MemoryGuard.h"
#include "platform/PathBytes.h"
#include "res/StringTable.h"
#include "settings/SettingsStore.h"
#include "support/QtTestApplication.h"
#include "support/ScopedLanguage.h"
#include "support/SmallDisk.h"
#include "ui/ColorControls.h"
#include "ui/MessageBox.h"
#include "ui/Preference.h"
#include "ui/SubScrollView.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QThread>
#include <QTimer>

#include "draw/DarkPalette.h"
#include "label/LabelGeometry.h"
#include "print/LabelPrinting.h"
#include "print/PrintScheduler.h"
#include "print/PrinterPage.h"
#include "support/PrintedJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

// Runs during static initialisation, before any test starts. GoogleTest takes ownership of the
// environment it is given, so the pointer is not deleted here; it exists because a call at
// namespace scope needs a variable to initialise.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// QUILLET_BINARY_DIR has to expand to a string literal, as the two pieces are joined at compile
// time. The photo may be absent at run time, so tests that need it ask HaveSample() and skip.
const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");

// Gives each test its own settings, form and temporary folder. Message boxes are answered by a
// responder that records them in `messages`, and a finished load leaves its code in `loaded`,
// which WaitForLoad() polls while it runs the event loop.
class QuilletViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path does not exist, so no settings file of the user's decides a result: each test
        // starts from what LoadSettings() fills in without a file.
        LoadSettings(settings, QStringLiteral("/nonexistent/quillet-test.ini"));
        // Answers Ok in the user's place, so that no box blocks the run. The lambda holds `this`,
        // which is why TearDown() has to remove it before the fixture is gone.
        SetMessageBoxResponder([this](const QString& text, MessageIcon icon, QMessageBox::StandardButtons) {
            messages.push_back({text, icon});
            return QMessageBox::Ok;
        });
        view = std::make_unique<CQuilletView>(settings);
        // The connection has no receiver object and so lasts as long as the form. That is sound
        // because TearDown() destroys the form while `loaded` still exists.
        QObject::connect(view.get(), &CQuilletView::photoLoaded, [this](int code) { loaded = code; });
        view->show();
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, but TearDown()
        // still runs and clears the responder.
        ASSERT_TRUE(directory.isValid());
    }
    void TearDown() override
    {
        // The form goes first, while the responder is still in place: a message raised during its
        // destruction would be recorded instead of opening a box that nobody answers.
        view.reset();
        SetMessageBoxResponder({});
    }

    // Activates the form and puts the focus in the title edit; null when the platform
    // gives the test window no focus.
    QLineEdit* FocusTitle()
    {
        // activateWindow() only asks the window system, which may refuse or answer later.
        // setActiveWindow() tells Qt at once, and without an active window setFocus() would not
        // make the title the application's focus widget.
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        QLineEdit* title = view->TitleEdit();
        title->setFocus();
        return QApplication::focusWidget() == title ? title : nullptr;
    }

    // Runs the event loop until the loader's completion has been handled. The limit only
    // keeps a broken loader from hanging the test program.
    std::optional<int> WaitForLoad()
    {
        // Drops the code of an earlier load, so that two calls in a row wait for two completions.
        // The load must have been started before the call, or the whole limit passes.
        loaded.reset();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!loaded && std::chrono::steady_clock::now() < limit) {
            // The 20 ms are an upper bound: processEvents() returns early when nothing is pending.
            // The short sleep after it keeps the loop from spinning at full load while the loader
            // thread works.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!loaded)
                QThread::msleep(5);
        }
        // Empty when the limit ran out. A comparison such as `ASSERT_EQ(WaitForLoad(), 1)` fails
        // then too, since an empty optional equals no value.
        return loaded;
    }

    bool HaveSample() const { return QFileInfo::exists(kSamplePhoto); }

    // `name` is relative to the temporary folder and may contain subfolders, which must exist
    // already. The check is an EXPECT because ASSERT cannot return from a function with a result.
    // The file is closed on return, so its bytes are written out before the path is used.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    struct Shown
    {
        QString text;
        MessageIcon icon;
    };
    // The form works on this object and writes to it, as the tests read the changes back here, so
    // it must outlive `view`. Members are destroyed in reverse order, which holds that even
    // without TearDown().
    AppSettings settings;
    std::vector<Shown> messages;
    std::optional<int> loaded;
    QTemporaryDir directory;
    std::unique_ptr<CQuilletView> view;
};

TEST_F(QuilletViewTest, loadsAPhotoOnTheLoaderThreadAndShowsItOnTheLabel)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    // Counts the value changes that happened while the bar was visible. isVisible() is true only
    // when the parents are shown as well, which the show() in SetUp() provides.
    int progressShown = 0;
    int highest = 0;
    // Connected before the load starts so that the first change is not missed. The load's end
    // hides the bar, so its visibility during the load has to be sampled here and cannot be
    // checked afterwards.
    QObject::connect(view->ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
        highest = std::max(highest, value);
        progressShown += view->ProgressBar()->isVisible();
    });
    ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
    EXPECT_TRUE(view->IsLoading());
    const std::optional<int> code = WaitForLoad();
    EXPECT_GT(progressShown, 0) << "the progress bar shows while the photo loads";
    EXPECT_EQ(highest, 100);
    ASSERT_TRUE(code.has_value());
    // A completed load reports 1. The unusable files in the next test report codes below zero.
    EXPECT_EQ(*code, 1);
    EXPECT_FALSE(view->IsLoading());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(view->ProgressBar()->isVisible()) << "the progress bar hides once the load is done";
    CSubScrollView* preview = view->Preview();
    EXPECT_FALSE(preview->thumbnail.IsEmpty());
    EXPECT_EQ(preview->photoPath, kSamplePhoto);
    EXPECT_GT(preview->layout.photoWidth, 0);
    // One of the two is enough, which leaves the sample photo free to name just its make or just
    // its model. The same goes for the two text lines checked next.
    EXPECT_TRUE(view->LabelFields().makeKnown == 1 || view->LabelFields().modelKnown == 1);
    EXPECT_FALSE(preview->texts.infoLines[0].isEmpty() && preview->texts.infoLines[1].isEmpty());
}

TEST_F(QuilletViewTest, unusableFilesGetTheMessageAndLeaveThePreviousPhoto)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
    ASSERT_EQ(WaitForLoad(), 1);
    // The state after a good load, against which the preview is compared after each failed one.
    // The first load is what makes "left as it was" checkable: an empty preview could not show
    // that something was lost.
    const PhotoThumbnail before = view->Preview()->thumbnail;
    const std::array<QString, 4> linesBefore = view->Preview()->texts.infoLines;

    QDir(directory.path()).mkdir(QStringLiteral("folder.jpg"));
    // Four ways to fail: text under a photo's name, a folder under a photo's name, a path with
    // nothing behind it, and a photo that breaks off. The last matters most, because its shooting
    // data is readable and could reach the label before the image fails.
    const QString cases[] = {
        WriteFile(QStringLiteral("notes.jpg"), "these are words, not a photo\n"),
        directory.filePath(QStringLiteral("folder.jpg")),
        directory.filePath(QStringLiteral("missing.jpg")),
        // A real JPEG whose shooting data reads but whose image is cut short.
        WriteFile(QStringLiteral("cut.jpg"),
                  [] {
                      QFile sample(kSamplePhoto);
                      // Keeps the first third, rounded down: of 100000 bytes, 33333. Should the
                      // sample fail to open, the file is written empty, which is unusable too.
                      return sample.open(QIODevice::ReadOnly) ? sample.read(sample.size() / 3) : QByteArray();
                  }()),
    };
    for (const QString& path : cases) {
        // Cleared for each file, so that the count of one below means one message for this file
        // and not for the files so far.
        messages.clear();
        // True even for the missing file: the result says whether the load was started, while its
        // failure arrives later as the code.
        ASSERT_TRUE(view->StartPhotoLoad(path)) << path.toStdString();
        const std::optional<int> code = WaitForLoad();
        ASSERT_TRUE(code.has_value()) << path.toStdString();
        EXPECT_LT(*code, 0) << path.toStdString();
        ASSERT_EQ(messages.size(), 1u) << path.toStdString();
        EXPECT_EQ(messages[0].text, LoadResString(Ids::kUnusableFile));
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(view->Preview()->photoPath, kSamplePhoto) << path.toStdString();
        EXPECT_EQ(view->Preview()->texts.infoLines, linesBefore) << path.toStdString();
        EXPECT_EQ(view->Preview()->thumbnail.bits, before.bits) << path.toStdString();
    }
}

TEST_F(QuilletViewTest, outOfMemoryWarnsThenShowsTheShootingDataWithoutThePhoto)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
    ASSERT_EQ(WaitForLoad(), 1);
    ASSERT_FALSE(view->Preview()->thumbnail.IsEmpty());
    // Emptied by hand so that a filled line at the end proves a new composition. The same photo is
    // loaded twice, so leftover text would look just like fresh text.
    view->Preview()->texts.infoLines = {};

    // A limit of 1 is too small for any photo to decode. It is put back to 0 before the results
    // are checked, so that a check failing further down does not leave the limit to the tests that
    // follow.
    SetDecodeMemoryLimit(1);
    ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
    const std::optional<int> code = WaitForLoad();
    SetDecodeMemoryLimit(0);
    // Running out of memory has a code of its own because the outcome differs from an unusable
    // file: the previous photo is dropped, its width in the layout falls to 0, and the label is
    // composed again from the shooting data.
    EXPECT_EQ(code, LoadResult::kOutOfMemory);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, LoadResString(Ids::kOutOfMemory));
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(view->Preview()->thumbnail.IsEmpty()) << "no stale photo beside the new data";
    EXPECT_EQ(view->Preview()->layout.photoWidth, 0);
    EXPECT_FALSE(view->Preview()->texts.infoLines[0].isEmpty()) << "the label was recomposed";
}

TEST_F(QuilletViewTest, openCommandOffersThePhotoTypesAndCancelChangesNothing)
{
    QString offered;
    QString answer;
    // A marker that differs from the empty string. The later check for an empty start folder would
    // otherwise pass even if the dialog had not been asked for.
    QString startFolder = QStringLiteral("not asked");
    // Stands in for the file dialog: it notes what it was offered and returns `answer`, where an
    // empty string means Cancel. It captures locals by reference, so changing `answer` changes
    // what the next Open gets.
    view->SetOpenDialogRunner([&](QWidget*, const QString& filter, const QString& folder) {
        offered = filter;
        startFolder = folder;
        return answer;
    });
    view->OnCommand(CQuilletView::kCmdOpen);
    // Qt's file dialogs separate their filters with ";;". The first of the four joins all the
    // photo types and the last is PSD alone.
    const QStringList filters = offered.split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 4) << offered.toStdString();
    // Both spellings of each extension are listed, because a pattern such as *.jpg need not match
    // PHOTO.JPG where case counts.
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.jpg *.JPG *.jpeg *.JPEG *.tif *.TIF *.tiff *.TIFF *.psd *.PSD")))
        << filters[0].toStdString();
    EXPECT_TRUE(filters[3].startsWith(QStringLiteral("PSD Files (")));
    EXPECT_FALSE(view->IsLoading());
    EXPECT_TRUE(view->LoadPath().isEmpty());

    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    EXPECT_EQ(startFolder, QString()) << "before any photo, the toolkit's own folder";
    answer = kSamplePhoto;
    view->OnCommand(CQuilletView::kCmdOpen);
    EXPECT_EQ(WaitForLoad(), 1);
    EXPECT_EQ(view->Preview()->photoPath, kSamplePhoto);

    // The next Open starts in the folder of that photo.
    answer.clear();
    // The answer is empty again, so this Open is cancelled. It starts no load and serves only to
    // read the folder that was offered.
    view->OnCommand(CQuilletView::kCmdOpen);
    EXPECT_EQ(startFolder, QFileInfo(kSamplePhoto).absolutePath());
}

TEST_F(QuilletViewTest, aRequestDuringALoadWaitsForItAndTheNewestWins)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    // Neither file is a photo, so each would raise a message if it were loaded. One message at the
    // end therefore means that one of the two ran, and LoadPath() tells which.
    const QString dropped = WriteFile(QStringLiteral("dropped.jpg"), "x");
    const QString opened = WriteFile(QStringLiteral("opened.jpg"), "not a photo either");
    ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
    // There is room for one waiting request. The sample is loading, the drop takes the place, and
    // the Open that follows pushes the drop out: what runs is the sample, then opened.jpg.
    view->OpenDroppedFiles({dropped});
    // False means "not started now", not "refused": the path is kept and loaded once the running
    // load has ended.
    EXPECT_FALSE(view->StartPhotoLoad(opened)) << "a load runs: the request waits";
    EXPECT_EQ(view->LoadPath(), kSamplePhoto) << "the running load's path does not change under it";
    ASSERT_EQ(WaitForLoad(), 1);
    EXPECT_EQ(view->Preview()->photoPath, kSamplePhoto);
    EXPECT_TRUE(messages.empty());

    // The kept request starts once the first load has ended; the one it replaced never runs.
    EXPECT_TRUE(view->IsLoading());
    EXPECT_EQ(view->LoadPath(), opened);
    // The first wait returned with the kept request already running. This second wait resets the 1
    // of the first load and so picks up the code of opened.jpg.
    const std::optional<int> second = WaitForLoad();
    ASSERT_TRUE(second.has_value());
    EXPECT_LT(*second, 0);
    ASSERT_EQ(messages.size(), 1u) << "only the newest request was loaded";
    EXPECT_EQ(messages[0].text, LoadResString(Ids::kUnusableFile));
    EXPECT_EQ(view->Preview()->photoPath, kSamplePhoto) << "an unusable file leaves the label as it was";
    EXPECT_FALSE(view->IsLoading());
}

TEST_F(QuilletViewTest, aDropOpensOnlyTheFirstFile)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    const QString bad = WriteFile(QStringLiteral("bad.jpg"), "not a photo");
    // The bad file is listed twice behind the good one. If the form went on to any of the others,
    // a message or a further load would show it.
    view->OpenDroppedFiles({kSamplePhoto, bad, bad});
    ASSERT_EQ(WaitForLoad(), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(view->Preview()->photoPath, kSamplePhoto);
    EXPECT_FALSE(view->IsLoading()) << "the other dropped files start nothing";
}

TEST_F(QuilletViewTest, aDroppedFileWhoseNameIsNotUtf8OpensByItsOwnBytes)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    // "café.jpg" as Latin-1: the é is the single byte E9, which is not UTF-8.
    const QByteArray name("caf\xE9.jpg");
    const QByteArray folder = QFile::encodeName(directory.path());
    // The text form must turn back into the same bytes through PathToBytes(), which both the
    // rename and the last check depend on. Ordinary UTF-8 decoding would replace the byte E9 and
    // lose the name.
    const QString path = PathFromBytes(folder + '/' + name);
    // The copy is made under an ASCII name, which QFile encodes without loss. The rename after it
    // goes through the C library with raw bytes and so gives the file its real name.
    ASSERT_TRUE(QFile::copy(kSamplePhoto, QFile::decodeName(folder) + QStringLiteral("/sample.jpg")));
    // QFile::copy() carries the source's permissions over. Setting them here makes the copy
    // readable and writable for its owner even when the sample is read-only.
    QFile::setPermissions(QFile::decodeName(folder) + QStringLiteral("/sample.jpg"),
                          QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(std::rename((folder + "/sample.jpg").constData(), PathToBytes(path).constData()), 0);

    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + (folder + '/' + name).toPercentEncoding("/"))});
    // The event keeps a pointer to `data`, which must therefore live as long as the event does. It
    // is sent through a QObject pointer because event() is protected in QWidget but public in
    // QObject.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the form's own handler: the application would only pass a drop on during
    // a drag that it started itself.
    static_cast<QObject*>(view.get())->event(&drop);
    ASSERT_EQ(WaitForLoad(), 1);
    EXPECT_TRUE(messages.empty());
    // Compared as bytes, since the file on disk is identified by them and not by how the text form
    // displays them.
    EXPECT_EQ(PathToBytes(view->Preview()->photoPath), folder + '/' + name);
}

TEST_F(QuilletViewTest, closingTheFormWhileALoadRunsWaitsForTheLoader)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build's sample photo is missing";
    // Destroys the form straight after the start, with no event loop in between, so that the load
    // is still unfinished from the form's point of view and the destructor has to deal with the
    // thread.
    ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
    view.reset();
    EXPECT_FALSE(loaded.has_value()) << "no completion reaches a form that is gone";
    // Gives anything still queued for the form a chance to be delivered. A completion that
    // outlived its receiver would show up here rather than in a later test.
    QCoreApplication::processEvents();
}

TEST_F(QuilletViewTest, theScaleIsTheSameWhenTheFrameUpdatesTheFormBeforeShowingIt)
{
    // Makes the comparison below mean something: two forms that had both failed to work out a
    // scale would agree at zero.
    ASSERT_GT(view->Preview()->scaling.fitScale, 0.0f);
    AppSettings early;
    LoadSettings(early, QStringLiteral("/nonexistent/quillet-test.ini"));
    CQuilletView hidden(early);
    // Called on a form that is not shown, whereas the fixture's form was shown without this call.
    // The scale must not depend on which of the two comes first.
    hidden.OnInitialUpdate();
    EXPECT_EQ(hidden.Preview()->scaling.fitScale, view->Preview()->scaling.fitScale);
    EXPECT_EQ(hidden.Preview()->usableHeight, view->Preview()->usableHeight);
    // The label at the largest zoom just fits under the ruler.
    const int previewHeight = view->Preview()->height();
    // MulDiv turns pixels into hundredths of a millimetre, 2540 to the inch: 480 pixels at 96 per
    // inch give 12700, or 127 mm. The usable height must then exceed 8 tenths of that, 10160,
    // which leaves the rest to the ruler.
    EXPECT_GT(view->Preview()->usableHeight, MulDiv(previewHeight, 2540, view->logicalDpiY()) * 8 / 10);
}

TEST_F(QuilletViewTest, titleCommitsCleanTheTextAndRefuseBlankOnes)
{
    QLineEdit* edit = view->TitleEdit();
    // The rows run in order on one field and build on each other. Spaces alone, U+3000 included,
    // are refused and bring the last title back. A lone tab is different: control characters are
    // removed first, what is left is empty, and an empty text clears the title.
    const struct
    {
        QString typed;
        QString shown;
        QString label;
    } cases[] = {
        {QStringLiteral("Harbour"), QStringLiteral("Harbour"), QStringLiteral("Harbour")},
        {QStringLiteral("  "), QStringLiteral("Harbour"), QStringLiteral("Harbour")},
        {QString(QChar(0x3000)), QStringLiteral("Harbour"), QStringLiteral("Harbour")},
        {QStringLiteral("Sea\tside"), QStringLiteral("Seaside"), QStringLiteral("Seaside")},
        {QStringLiteral("\t"), QString(), QString()},
        {QStringLiteral("Dusk"), QStringLiteral("Dusk"), QStringLiteral("Dusk")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        edit->setText(c.typed);
        view->CommitTitle();
        EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(view->Preview()->texts.labelTitle, c.label) << c.typed.toStdString();
    }
    // Leaving a field whose text did not change recomposes nothing.
    view->Preview()->texts.infoLines[0] = QStringLiteral("stale");
    // The last row left both field and title empty, so this commit changes nothing and the marker
    // must survive. Composing the label again would overwrite the line, as the commit of a new
    // title below shows.
    view->CommitTitle();
    EXPECT_EQ(view->Preview()->texts.infoLines[0], QStringLiteral("stale"));
    edit->setText(QStringLiteral("Noon"));
    view->CommitTitle();
    EXPECT_NE(view->Preview()->texts.infoLines[0], QStringLiteral("stale"));
}

TEST_F(QuilletViewTest, enterAndLeavingCommitButSwitchingProgramsDoesNot)
{
    QLineEdit* title = view->TitleEdit();
    // Events are sent straight to the widget and handled before sendEvent() returns. The test thus
    // needs no real focus and runs on platforms that give the window none.
    const auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    const auto leave = [](QWidget* target, Qt::FocusReason reason) {
        QFocusEvent event(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(target, &event);
    };
    title->setText(QStringLiteral("Typed"));
    // With no active window in this application, a focus loss for the window reason means that
    // another program came to the front. The typed text must then stay uncommitted until the user
    // returns.
    QApplication::setActiveWindow(nullptr);
    leave(title, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(view->Preview()->texts.labelTitle, QString()) << "another program took the focus";
    press(title, Qt::Key_A);
    EXPECT_EQ(view->Preview()->texts.labelTitle, QString());
    press(title, Qt::Key_Return);
    EXPECT_EQ(view->Preview()->texts.labelTitle, QStringLiteral("Typed"));
    title->setText(QStringLiteral("Again"));
    leave(title, Qt::MouseFocusReason);
    EXPECT_EQ(view->Preview()->texts.labelTitle, QStringLiteral("Again"));
    {
        // A window of this program taking the focus, as the print dialog does, commits.
        QWidget dialog;
        dialog.show();
        // The reason of the focus event is the same as before; what differs is that the active
        // window now belongs to this program. That is how the form tells its own dialogs from
        // other programs.
        QApplication::setActiveWindow(&dialog);
        title->setText(QStringLiteral("Before printing"));
        leave(title, Qt::ActiveWindowFocusReason);
        EXPECT_EQ(view->Preview()->texts.labelTitle, QStringLiteral("Before printing"));
        // Reset before `dialog` goes out of scope, so that the rest of the test again runs without
        // an active window.
        QApplication::setActiveWindow(nullptr);
    }

    QLineEdit* photographer = view->PhotographerEdit();
    // The field is emptied first because Enter remembers even an empty name, so the stored name
    // shows whether the key was taken as a commit.
    photographer->clear();
    press(photographer, Qt::Key_Enter);
    EXPECT_EQ(settings.photographerName, QString()) << "Enter on the keypad commits as Enter";

    QLineEdit* lensField = view->LensBox()->lineEdit();
    lensField->setText(QStringLiteral("Tele 200"));
    leave(view->LensBox(), Qt::PopupFocusReason);
    // "Exif" is the lens the settings start with when there is no file. It still stands because
    // the list opening is no departure from the field.
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Exif")) << "the box's own list opening commits nothing";
    // The box holds the focus for its field.
    leave(view->LensBox(), Qt::TabFocusReason);
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Tele 200"));
    lensField->setText(QStringLiteral("Wide 14"));
    // Keys go to the line edit inside the box, while the focus events above go to the box itself.
    // The form has to watch both widgets to catch both kinds of commit.
    press(lensField, Qt::Key_Return);
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Wide 14"));
}

TEST_F(QuilletViewTest, editCommandsFollowTheFocus)
{
    QLineEdit* title = FocusTitle();
    if (title == nullptr)
        GTEST_SKIP() << "this platform gives no focus to the test window";
    title->setText(QStringLiteral("Harbour"));
    // A zero-length selection clears whatever selection focusing the field made, so that Copy has
    // nothing to act on.
    title->setSelection(0, 0);
    EXPECT_FALSE(view->IsCommandEnabled(CQuilletView::kCmdCopy)) << "nothing selected";
    EXPECT_TRUE(view->IsCommandEnabled(CQuilletView::kCmdSelectAll));
    view->OnCommand(CQuilletView::kCmdSelectAll);
    EXPECT_EQ(title->selectedText(), QStringLiteral("Harbour"));
    EXPECT_TRUE(view->IsCommandEnabled(CQuilletView::kCmdCut));
    // Cut also fills the clipboard, which the Paste further down takes its text from. Undo and
    // Redo in between leave the clipboard as it is.
    view->OnCommand(CQuilletView::kCmdCut);
    EXPECT_EQ(title->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Harbour"));

    // Undo brings the text back once; Redo swaps back and enables Undo again.
    EXPECT_TRUE(view->IsCommandEnabled(CQuilletView::kCmdUndo));
    view->OnCommand(CQuilletView::kCmdUndo);
    EXPECT_EQ(title->text(), QStringLiteral("Harbour"));
    // Undo and Redo exclude each other here: after one Undo only Redo is enabled, and after the
    // Redo only Undo. This is one step back and forth, not the field's longer history.
    EXPECT_FALSE(view->IsCommandEnabled(CQuilletView::kCmdUndo));
    EXPECT_TRUE(view->IsCommandEnabled(CQuilletView::kCmdRedo));
    view->OnCommand(CQuilletView::kCmdRedo);
    EXPECT_EQ(title->text(), QString());
    EXPECT_FALSE(view->IsCommandEnabled(CQuilletView::kCmdRedo));
    view->OnCommand(CQuilletView::kCmdPaste);
    EXPECT_EQ(title->text(), QStringLiteral("Harbour"));

    view->PrintButton()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view->PrintButton());
    for (const int command : {CQuilletView::kCmdCut, CQuilletView::kCmdCopy, CQuilletView::kCmdClear,
                              CQuilletView::kCmdPaste, CQuilletView::kCmdSelectAll, CQuilletView::kCmdUndo})
        EXPECT_FALSE(view->IsCommandEnabled(command)) << command;
    // Runs a command that has just been reported as disabled. OnCommand() must hold back by
    // itself, as a caller need not ask IsCommandEnabled() first.
    view->OnCommand(CQuilletView::kCmdClear);
    EXPECT_EQ(title->text(), QStringLiteral("Harbour")) << "edit commands act only on the text fields";
}

// The accelerators typed into the fields go through the form's commands: the undone
// flags follow Ctrl+Z and Ctrl+Y, a disabled command does nothing, and the fields' own
// undo keys (Ctrl+Shift+Z, undo in the lens box) are not handled behind the form's back.
TEST_F(QuilletViewTest, editKeysInTheFieldsRunTheFormsCommands)
{
    QLineEdit* title = FocusTitle();
    if (title == nullptr)
        GTEST_SKIP() << "this platform gives no focus to the test window";
    title->setText(QStringLiteral("Harbour"));
    struct Step
    {
        Qt::KeyboardModifiers modifiers;
        int key;
        QString typed;
        QString titleAfter;
        int titleUndoneAfter;
    };
    const QString harbour = QStringLiteral("Harbour");
    // Each row starts from the state the row before it left. Ctrl+A and Ctrl+X empty the field and
    // fill the clipboard, Ctrl+Z brings the text back and sets the flag, and Ctrl+Y clears it. The
    // last two rows select everything before pasting, since a paste without the selection would
    // double the title.
    const Step steps[] = {
        {Qt::ControlModifier, Qt::Key_A, {}, harbour, 0},
        {Qt::ControlModifier, Qt::Key_X, {}, QString(), 0},
        {Qt::ControlModifier, Qt::Key_Z, {}, harbour, 1},
        {Qt::ControlModifier, Qt::Key_Z, {}, harbour, 1}, // Undo is disabled until Redo
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, {}, harbour, 1},
        // Typing after Undo keeps the flag, and Redo then takes the typing back.
        {Qt::NoModifier, Qt::Key_End, {}, harbour, 1},
        {Qt::NoModifier, Qt::Key_Exclam, QStringLiteral("!"), QStringLiteral("Harbour!"), 1},
        {Qt::ControlModifier, Qt::Key_Y, {}, harbour, 0},
        {Qt::ControlModifier, Qt::Key_A, {}, harbour, 0},
        {Qt::ShiftModifier, Qt::Key_Insert, {}, harbour, 0},
    };
    for (const Step& step : steps) {
        // Qt asks the focused widget with this event before it tries shortcuts, and an accepted
        // one sends the key to the widget instead. It is marked ignored first so that isAccepted()
        // afterwards shows the field's own decision.
        QKeyEvent override(QEvent::ShortcutOverride, step.key, step.modifiers, step.typed);
        override.ignore();
        QCoreApplication::sendEvent(title, &override);
        EXPECT_TRUE(override.isAccepted()) << "the frame's shortcut would run it again";
        // Events sent by hand bypass Qt's shortcut handling, so the test sends both in the order
        // Qt would: the question first, then the key press.
        QKeyEvent press(QEvent::KeyPress, step.key, step.modifiers, step.typed);
        QCoreApplication::sendEvent(title, &press);
        EXPECT_EQ(title->text(), step.titleAfter) << step.key;
        EXPECT_EQ(view->TitleUndone(), step.titleUndoneAfter) << step.key;
    }

    // Undo has no action on the lens box.
    QWidget* const lensBox = view->LensBox();
    lensBox->setFocus();
    view->LensBox()->setEditText(QString());
    // insert() leaves a step that the line edit could undo, whereas setting the text would clear
    // its history. If the key reached the line edit's own undo, the field would be empty
    // afterwards.
    view->LensBox()->lineEdit()->insert(QStringLiteral("Tele"));
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(lensBox, &undo);
    EXPECT_EQ(view->LensBox()->currentText(), QStringLiteral("Tele"));
}

TEST_F(QuilletViewTest, preferencesRecomposeTheLabelOnlyAfterOk)
{
    for (const bool ok : {false, true}) {
        view->Preview()->texts.infoLines[0] = QStringLiteral("stale");
        // OnCommand() blocks in the modal dialog until it closes, so the answer has to be queued
        // beforehand. The timer fires inside the dialog's own event loop, where
        // activeModalWidget() finds the dialog.
        QTimer::singleShot(0, [ok] {
            if (auto* dialog = qobject_cast<CPreference*>(QApplication::activeModalWidget()))
                ok ? dialog->OnOK() : dialog->OnCancel();
        });
        view->OnCommand(CQuilletView::kCmdPreferences);
        // The marker stays after Cancel and is overwritten after OK, so "still stale" must equal
        // `!ok` in both rounds.
        EXPECT_EQ(view->Preview()->texts.infoLines[0] == QStringLiteral("stale"), !ok) << ok;
    }
}

TEST_F(QuilletViewTest, photographerEnterRemembersEvenAnEmptyNameLeavingDoesNot)
{
    QLineEdit* edit = view->PhotographerEdit();
    EXPECT_EQ(edit->text(), settings.photographerName);
    EXPECT_EQ(view->Preview()->texts.labelAuthor, settings.photographerName);

    // The line break is removed by the commit, and the cleaned name goes back into the field as
    // well as into the settings.
    edit->setText(QStringLiteral("Aiko\r\n"));
    view->CommitPhotographer(CQuilletView::CommitKind::Leave);
    EXPECT_EQ(edit->text(), QStringLiteral("Aiko"));
    EXPECT_EQ(settings.photographerName, QStringLiteral("Aiko"));

    // Leaving an emptied field takes the name off the label but keeps "Aiko" in the settings.
    // Clearing it for one label is thus not taken as forgetting it.
    edit->clear();
    view->CommitPhotographer(CQuilletView::CommitKind::Leave);
    EXPECT_EQ(view->Preview()->texts.labelAuthor, QString());
    EXPECT_EQ(settings.photographerName, QStringLiteral("Aiko"));

    edit->setText(QStringLiteral("Ken"));
    // Stores "Ken" first, so that the empty name expected after the second Enter is a change and
    // not the state from before.
    view->CommitPhotographer(CQuilletView::CommitKind::Enter);
    edit->clear();
    view->CommitPhotographer(CQuilletView::CommitKind::Enter);
    EXPECT_EQ(view->Preview()->texts.labelAuthor, QString());
    EXPECT_EQ(settings.photographerName, QString());

    edit->setText(QStringLiteral("   "));
    // Blank is not empty: three spaces are refused and the field returns to the label's name. That
    // name was cleared just above, so the field ends up empty.
    view->CommitPhotographer(CQuilletView::CommitKind::Enter);
    EXPECT_EQ(edit->text(), QString()) << "a blank name puts the label's name back";
}

TEST_F(QuilletViewTest, zoomStepsThroughThreeFactorsAndStopsAtBothEnds)
{
    // A reference, so that each check below sees the form's current scaling. The fit is copied out
    // separately as the value to compare with.
    const PreviewScaling& scaling = view->Preview()->scaling;
    ASSERT_GT(scaling.fitScale, 0.0f);
    const float fit = scaling.fitScale;
    // The path is 1.0, 1.2, 1.4, 1.4, 1.2, 1.0, 1.0: at each end one step is repeated and must
    // change nothing. With a fit of 0.5 the preview scale goes to 0.6 and 0.7 and back.
    const struct
    {
        int command;
        float factor;
        int step;
        bool inEnabled;
        bool outEnabled;
    } steps[] = {
        {CQuilletView::kCmdZoomIn, 1.2f, 1, true, true},   {CQuilletView::kCmdZoomIn, 1.4f, 2, false, true},
        {CQuilletView::kCmdZoomIn, 1.4f, 2, false, true},  {CQuilletView::kCmdZoomOut, 1.2f, 1, true, true},
        {CQuilletView::kCmdZoomOut, 1.0f, 0, true, false}, {CQuilletView::kCmdZoomOut, 1.0f, 0, true, false},
    };
    EXPECT_FALSE(view->IsCommandEnabled(CQuilletView::kCmdZoomOut));
    for (const auto& s : steps) {
        // The command counts as handled even at an end, where it has no effect, so the result does
        // not tell whether the zoom moved.
        ASSERT_TRUE(view->OnCommand(s.command));
        EXPECT_EQ(settings.zoomFactor, s.factor);
        EXPECT_EQ(view->ZoomStep(), s.step);
        // Exact comparison of floats is meant: each scale must be one product of the fit and the
        // factor. Multiplying step upon step would gather rounding errors and miss the fit on the
        // way back.
        EXPECT_EQ(scaling.previewScale, s.step == 0 ? fit : fit * s.factor);
        EXPECT_EQ(scaling.fitScale, fit) << "the fit is fixed once";
        EXPECT_EQ(view->IsCommandEnabled(CQuilletView::kCmdZoomIn), s.inEnabled) << s.factor;
        EXPECT_EQ(view->IsCommandEnabled(CQuilletView::kCmdZoomOut), s.outEnabled) << s.factor;
    }
}

TEST_F(QuilletViewTest, printGoesThroughTheDialogAndCancelPrintsNothing)
{
    const QString pdf = directory.filePath(QStringLiteral("label.pdf"));
    bool answer = false;
    std::vector<QPageLayout::Orientation> offered;
    // The runner changes the printer even when it then answers Cancel. The second print shows that
    // these changes stay with the form's printer, since it is offered portrait.
    view->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        offered.push_back(printer.pageLayout().orientation());
        // The user picks portrait; only the first print of a run presets landscape.
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return answer;
    });
    view->OnFilePrint();
    // Counts requests to print and not finished prints: the cancelled one is included, and the
    // missing file shows that nothing was drawn.
    EXPECT_EQ(view->PrintCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    answer = true;
    view->TitleEdit()->setText(QStringLiteral("Harbour"));
    view->CommitTitle();
    view->OnCommand(CQuilletView::kCmdPrint);
    EXPECT_EQ(view->PrintCount(), 2);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_EQ(offered, (std::vector<QPageLayout::Orientation>{QPageLayout::Landscape, QPageLayout::Portrait}));

    // Enter on the focused print button prints as well.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The runner still answers yes, so this is a full third print. `offered` gets another entry,
    // which is why it was compared before this point.
    QApplication::sendEvent(view->PrintButton(), &enter);
    EXPECT_EQ(view->PrintCount(), 3);
}

// A photo narrow enough for the photo's own 1 m rule, whose label a title makes longer
// than 1 m: the print is refused with the message before the dialog opens; with a short
// title the same photo prints.
TEST_F(QuilletViewTest, aLabelLongerThanAMetreIsRefusedBeforeThePrintDialog)
{
    // Sixty times as wide as high. At the label's photo height of 43 points, about 15.17 mm, it
    // comes to about 910 mm: under a metre by itself, with some 90 mm left for gaps and text.
    QImage strip(6000, 100, QImage::Format_RGB32);
    strip.fill(qRgb(200, 60, 40));
    const QString photo = directory.filePath(QStringLiteral("strip.jpg"));
    ASSERT_TRUE(strip.save(photo, "JPEG"));
    ASSERT_TRUE(view->StartPhotoLoad(photo));
    // The code itself is left open, since the drawn image has no shooting data of a camera. That
    // it was usable shows in the absence of a message.
    ASSERT_TRUE(WaitForLoad().has_value());
    ASSERT_TRUE(messages.empty());

    const QString pdf = directory.filePath(QStringLiteral("label.pdf"));
    int dialogs = 0;
    view->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    view->TitleEdit()->setText(QStringLiteral("A fairly long title for this photo"));
    view->CommitTitle();
    view->OnFilePrint();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, LoadResString(Ids::kLabelTooLong));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    view->TitleEdit()->setText(QStringLiteral("Strip"));
    view->CommitTitle();
    view->OnFilePrint();
    // The first message is the refusal from the first attempt, so the check for a repeated refusal
    // starts at index 1.
    EXPECT_EQ(dialogs, 1);
    // Only the file printer's warning that it is no tape printer follows.
    for (std::size_t i = 1; i < messages.size(); ++i)
        EXPECT_NE(messages[i].text, LoadResString(Ids::kLabelTooLong));
    EXPECT_TRUE(view->LastPrint().printed) << view->LastPrint().error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// The window's print on the print scheduler's queues, what they printed read back.
struct TapePrintTest : QuilletViewTest
{
    // A label with the sample photo and a title, ready to print.
    bool LoadLabel()
    {
        // False tells the caller to skip, as photo and print queue belong to the surroundings. A
        // failed load is different: it is reported by the EXPECTs below and the result is still
        // true.
        if (!HaveSample() || !PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
            return false;
        EXPECT_TRUE(view->StartPhotoLoad(kSamplePhoto));
        EXPECT_EQ(WaitForLoad(), 1);
        // The title does double duty: it lies on the label, and it is expected later as the name
        // of the print job, where its Japanese text has to arrive undamaged.
        view->TitleEdit()->setText(QString::fromUtf16(u"窓から印刷"));
        view->CommitTitle();
        return true;
    }
    // The dialog as the user leaves it, or with another queue chosen on its own paper.
    void ChooseInDialog(const QString& queue = QString())
    {
        // `queue` is captured by value because the runner is kept by the form and called after
        // this function has returned. The page size is set after the printer name, so that the
        // paper of the queue used before is not carried to the new one.
        view->SetPrintDialogRunner([queue](QPrinter& printer, QWidget*) {
            if (!queue.isEmpty()) {
                printer.setPrinterName(queue);
                printer.setPageSize(QPrinterInfo::printerInfo(queue).defaultPageSize());
            }
            return true;
        });
    }
};

// A queue deleted while the dialog is open: the job is not taken, and the window says
// that the printer is gone in the interface's language, not in the client library's
// "No such file or directory".
TEST_F(TapePrintTest, aQueueDeletedBeforeTheJobIsNamedAsGone)
{
    if (!LoadLabel())
        GTEST_SKIP() << "no sample photo or no tape queue (run .ci/start-cups)";
    // The process number in the name keeps runs side by side, or a queue left by a broken run,
    // from colliding with this one.
    const QString queue = QStringLiteral("QuilletGoneWindow%1").arg(QCoreApplication::applicationPid());
    // In lpadmin, -p names the queue to create and -v its device. Without -E the new queue is
    // neither enabled nor accepting, which is enough here since it is deleted before the job is
    // sent.
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"),
                                                            QStringLiteral("cups-pdf:/")}),
              0);
    // Deletes the queue between the choice and the print. Should lpadmin fail, the false counts as
    // Cancel and no message follows, so the test fails instead of printing on a living queue.
    view->SetPrintDialogRunner([queue](QPrinter& printer, QWidget*) {
        printer.setPrinterName(queue);
        return QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}) == 0;
    });
    view->OnFilePrint();
    EXPECT_FALSE(view->LastPrint().printed);
    // Only the last message is examined: warnings about a queue that is not a tape printer may
    // come before the error.
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.contains(LoadResString(Ids::kQueueGone).arg(queue)))
        << messages.back().text.toStdString();
}

// A queue that refuses jobs: the Japanese window says so in Japanese, not in the
// scheduler's English ("Destination ... is not accepting jobs.").
TEST_F(TapePrintTest, aQueueThatRefusesJobsIsSaidInTheInterfacesLanguage)
{
    if (!LoadLabel())
        GTEST_SKIP() << "no sample photo or no tape queue (run .ci/start-cups)";
    // Must be in force before printing and stay so to the end, because the expected texts are
    // loaded from the same string table further down.
    const ScopedLanguage japanese(Language::kJapanese);
    const QString queue = QStringLiteral("QuilletRefusing%1").arg(QCoreApplication::applicationPid());
    // -E after -p enables the queue and lets it accept jobs. The cupsreject that follows then
    // leaves refusal as the one thing wrong with it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"),
                                                            QStringLiteral("cups-pdf:/"), QStringLiteral("-E")}),
              0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cupsreject"), {queue}), 0);
    view->SetPrintDialogRunner([queue](QPrinter& printer, QWidget*) {
        printer.setPrinterName(queue);
        return true;
    });
    SetMessageBoxResponder([this](const QString& text, MessageIcon icon, QMessageBox::StandardButtons) {
        messages.push_back({text, icon});
        return QMessageBox::Ok; // prints past the warnings of a queue that is no tape
    });
    view->OnFilePrint();
    // Removed before the first check, so that a failing ASSERT does not leave the queue on the
    // machine.
    QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    EXPECT_FALSE(view->LastPrint().printed);
    ASSERT_FALSE(messages.empty());
    // Two texts nested: the queue's name goes into the reason, and the reason into the general
    // message of a failed print.
    EXPECT_EQ(messages.back().text,
              LoadResString(Ids::kPrintFailed).arg(LoadResString(Ids::kPrintQueueNotAccepting).arg(queue)));
    EXPECT_FALSE(messages.back().text.contains(QStringLiteral("accepting"))) << messages.back().text.toStdString();
}

// The spool folder's disk full during the print: the window names that disk, where it
// said that the label could not be drawn or its page written.
TEST_F(TapePrintTest, aFullSpoolDiskIsNamed)
{
    if (!LoadLabel())
        GTEST_SKIP() << "no sample photo or no tape queue (run .ci/start-cups)";
    SmallDisk disk(8 * 1024);
    ASSERT_TRUE(disk.Usable());
    // Without a mounted disk the folder would lie on the machine's normal disk, which the print
    // would not fill, so there would be nothing to test.
    if (!disk.Mounted())
        GTEST_SKIP() << "needs a small disk of its own, which the superuser mounts";
    const QByteArray temporary = qgetenv("TMPDIR");
    // Qt and other libraries take their temporary folder from TMPDIR, which moves the spool files
    // to the small disk. It is restored right after the print, before a check can end the test; an
    // empty former value is treated as unset.
    qputenv("TMPDIR", QByteArray(disk.Folder().c_str()));
    ChooseInDialog(PrintedJobs::kTapeQueue);
    view->OnFilePrint();
    if (temporary.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
    EXPECT_FALSE(view->LastPrint().printed);
    ASSERT_FALSE(messages.empty());
    const QString said = messages.back().text;
    // The spool folder is one of ours in the small disk's folder.
    const QString spoolFolder = QString::fromStdString(disk.Folder().string()) + u'/';
    // The part of the text before "%1" has to be followed directly by the small disk's folder. For
    // a text like "Disk of %1 is full" that is "Disk of " plus the folder and a slash, whatever
    // the spool folder's own name is.
    EXPECT_TRUE(said.contains(LoadResString(Ids::kPrintSpoolDiskFull).section(QStringLiteral("%1"), 0, 0) + spoolFolder))
        << said.toStdString();
    EXPECT_FALSE(said.contains(LoadResString(Ids::kCliLabelNotDrawn)) || said.contains(LoadResString(Ids::kCliPageNotWritten)))
        << said.toStdString();
}

TEST_F(TapePrintTest, theTapeQueueAsDefaultPrintsTheLabelFromThePagesCorner)
{
    if (!LoadLabel())
        GTEST_SKIP() << "no sample photo or no tape queue (run .ci/start-cups)";
    // The tape queue as this program's default printer, and nothing changed in the dialog.
    const bool wasSet = qEnvironmentVariableIsSet("LPDEST");
    const QByteArray before = qgetenv("LPDEST");
    // CUPS takes a user's default queue from LPDEST ahead of the system's. The variable is put
    // back before the checks, as a failing one could end the test.
    qputenv("LPDEST", PrintedJobs::kTapeQueue.toUtf8());
    ChooseInDialog();
    view->OnFilePrint();
    // Left unset when it was: an empty one would leave the tests after it no default printer.
    if (wasSet)
        qputenv("LPDEST", before);
    else
        qunsetenv("LPDEST");
    // front() on an empty list would be invalid, but GoogleTest evaluates the streamed part only
    // when the check has failed, and then there is a message.
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    const PrintOutcome& printed = view->LastPrint();
    ASSERT_TRUE(printed.printed) << printed.error.toStdString();
    EXPECT_EQ(PrintedJobs::JobTitle(printed.jobId), QString::fromUtf16(u"窓から印刷"));
    const QString pdf = PrintedJobs::WaitForJobPdf(PrintedJobs::kTapeQueue, printed.jobId);
    ASSERT_FALSE(pdf.isEmpty());
    const std::optional<QSizeF> points = PrintedJobs::PdfPageSizePoints(pdf);
    ASSERT_TRUE(points);
    const LabelPrintJob& job = view->LastPrintJob();
    // The label lies turned on the page: its height runs across the 18 mm tape, and its length
    // becomes the page's height.
    EXPECT_NEAR(PrintedJobs::PointsToMm(points->width()), 18.0, 0.05);
    EXPECT_NEAR(PrintedJobs::PointsToMm(points->height()), PaperLengthTenthsOfMm(job.labelLength) / 10.0, 0.05);
    // The photo of the turned label is 43 points high in the middle of the tape (1.41 mm
    // from each edge) and ends one gap before the page does; on the toolkit's default
    // margins it sat 10 points down and right and was cut. (The sample's ground, at the
    // top once turned, is too dark to count as colour; its sky at the bottom and its
    // right edge are what is measured.)
    constexpr int kDotsPerInch = 150;
    const QImage page = PrintedJobs::AsDrawn(PrintedJobs::RasterisePdf(pdf, kDotsPerInch));
    const QRect photo = PrintedJobs::ColourfulBounds(page);
    ASSERT_FALSE(photo.isEmpty());
    // The lower edge of a photo centred on the label lies at half the sum of both heights: (18 +
    // 15.17) / 2 = 16.58 mm, about 98 pixels at 150 per inch. QRect::bottom() is the last row
    // inside, hence the + 1. Three pixels of tolerance are about half a millimetre.
    EXPECT_NEAR(photo.bottom() + 1,
                (LabelGeometry::kLabelHeight + LabelGeometry::kPhotoHeight) / 2 / 2540.0 * kDotsPerInch, 3);
    // The photo stops one gap short of the label's length. A page shifted or cut by margins would
    // move this edge, or bring it to the page's border.
    EXPECT_NEAR(photo.right() + 1, (job.labelLength - LabelGeometry::kGap) / 2540.0 * kDotsPerInch, 3);
}

TEST_F(TapePrintTest, warnsBeforePrintingWhereTheLabelWillNotComeOutWhole)
{
    if (!LoadLabel())
        GTEST_SKIP() << "no sample photo or no tape queue (run .ci/start-cups)";
    const struct
    {
        QString queue;
        // Parts that the one message must contain, not whole texts. The number and its unit are
        // joined by a no-break space, U+00A0, which an ordinary space in the expectation would not
        // match.
        QStringList said; // nothing for a printer that takes the label as it is
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton print; // the answer that prints the label at its size
    } cases[] = {
        {PrintedJobs::kTapeQueue, {}, {}, QMessageBox::Ok},
        // Narrow tape: the label at its size, or fitted to the tape.
        {PrintedJobs::kNarrowTapeQueue,
         {QString::fromUtf16(u"12\u00A0mmしか印刷できません"), QString::fromUtf16(u"12\u00A0mm に収めて")},
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::No},
        {QStringLiteral("QuilletPDF"),
         {QString::fromUtf16(u"テープのプリンタではありません"), PrintedJobs::kTapeQueue,
          PrintedJobs::kNarrowTapeQueue},
         QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue.toStdString());
        // A queue that is not set up is passed over, so the test covers as many of the three kinds
        // as the machine has.
        if (!PrintedJobs::QueueExists(c.queue))
            continue;
        ChooseInDialog(c.queue);
        // Cancel comes first, so that the job number is still the one from before when it is
        // compared; the answer that prints then has to change it.
        for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, c.print}) {
            std::vector<QString> shown;
            SetMessageBoxResponder([&](const QString& text, MessageIcon, QMessageBox::StandardButtons buttons) {
                shown.push_back(text);
                EXPECT_EQ(buttons, c.buttons);
                return answer;
            });
            const int jobBefore = view->LastPrint().jobId;
            view->OnFilePrint();
            if (c.said.isEmpty()) {
                EXPECT_TRUE(shown.empty());
                EXPECT_TRUE(view->LastPrint().printed);
                // Without a question the answer makes no difference, and a second round would just
                // print the same label again.
                break;
            }
            ASSERT_EQ(shown.size(), 1u);
            for (const QString& part : c.said)
                EXPECT_TRUE(shown.front().contains(part)) << shown.front().toStdString();
            // Cancel sends nothing; print prints all the same.
            EXPECT_EQ(view->LastPrint().jobId != jobBefore, answer == c.print);
        }
    }
}

// On tape narrower or wider than the label the window asks whether to scale the whole
// label to the tape's printable band, and the queue keeps the answer.
TEST_F(TapePrintTest, onNarrowAndWideTapeTheLabelCanBeFittedToTheTapeAndTheQueueKeepsTheChoice)
{
    if (!LoadLabel() || !PrintedJobs::QueueExists(PrintedJobs::kNarrowTapeQueue) ||
        !PrintedJobs::QueueExists(PrintedJobs::kWideTapeQueue))
        GTEST_SKIP() << "no sample photo or no tape queues (run .ci/start-cups)";
    // The expected texts give the factor rounded to two places: 12 / 18 = 0.667 is shown as 0.67
    // and 24 / 18 = 1.333 as 1.33.
    const struct
    {
        QString queue;
        double scale; // the printable band over the label's 18 mm
        QString said;
    } cases[] = {
        {PrintedJobs::kNarrowTapeQueue, 12.0 / 18.0, QString::fromUtf16(u"0.67 倍に縮小")},
        {PrintedJobs::kWideTapeQueue, 24.0 / 18.0, QString::fromUtf16(u"1.33 倍に拡大")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue.toStdString());
        ChooseInDialog(c.queue);
        for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
            SCOPED_TRACE(answer == QMessageBox::Yes ? "fitted" : "at its size");
            // Starts empty in each round, so that a print without a question fails the check for
            // the text instead of passing on the text of the round before.
            QString shown;
            SetMessageBoxResponder([&](const QString& text, MessageIcon, QMessageBox::StandardButtons) {
                shown = text;
                return answer;
            });
            view->OnFilePrint();
            EXPECT_TRUE(shown.contains(c.said)) << shown.toStdString();
            const PrintOutcome& printed = view->LastPrint();
            ASSERT_TRUE(printed.printed) << printed.error.toStdString();
            const double scale = answer == QMessageBox::Yes ? c.scale : 1.0;
            EXPECT_NEAR(view->LastPrintJob().scale, scale, 0.01);
            // The fallback given to value() is the opposite of what is expected, so a queue
            // without an entry fails as surely as one with the wrong answer. After Yes the
            // fallback is false and true is expected.
            EXPECT_EQ(settings.fitTapeByQueue.value(c.queue, !(answer == QMessageBox::Yes)), answer == QMessageBox::Yes);
            // The whole label scaled, its length too.
            const QString pdf = PrintedJobs::WaitForJobPdf(c.queue, printed.jobId);
            ASSERT_FALSE(pdf.isEmpty());
            const std::optional<QSizeF> page = PrintedJobs::PdfPageSizePoints(pdf);
            ASSERT_TRUE(page);
            const LabelPrintJob& job = view->LastPrintJob();
            // labelLength is in hundredths of a millimetre. A label of 15000 fitted to the narrow
            // tape gives 15000 * 0.667 / 100, about 100 mm of tape.
            EXPECT_NEAR(PrintedJobs::PointsToMm(page->height()), job.labelLength * job.scale / 100.0, 0.1);
        }
    }
    // The full-width 18 mm tape asks nothing and prints the label at its size.
    ChooseInDialog(PrintedJobs::kTapeQueue);
    int asked = 0;
    SetMessageBoxResponder([&](const QString&, MessageIcon, QMessageBox::StandardButtons) {
        ++asked;
        return QMessageBox::Yes;
    });
    view->OnFilePrint();
    EXPECT_EQ(asked, 0);
    EXPECT_DOUBLE_EQ(view->LastPrintJob().scale, 1.0);
    // Where no question was asked no answer may be stored, although the responder stood ready with
    // Yes.
    EXPECT_FALSE(settings.fitTapeByQueue.contains(PrintedJobs::kTapeQueue));
}

TEST_F(QuilletViewTest, helpIsFoundBesideTheProgramOrInTheInstalledDataFolder)
{
    const QString build = directory.filePath(QStringLiteral("build"));
    const QString installed = directory.filePath(QStringLiteral("usr"));
    // The folders come first because WriteFile() creates none. They copy two layouts: help
    // directly beside the program, and the program in bin with help under share.
    ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/help")));
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/share/quillet/help")));
    WriteFile(QStringLiteral("build/help/index.html"), "<html></html>");
    WriteFile(QStringLiteral("usr/share/quillet/help/index.html"), "<html></html>");
    EXPECT_EQ(FindHelpPage(build), build + QStringLiteral("/help/index.html"));
    // The lookup starts in bin and has to go one level up to reach share/quillet/help.
    EXPECT_EQ(FindHelpPage(installed + QStringLiteral("/bin")),
              installed + QStringLiteral("/share/quillet/help/index.html"));
    EXPECT_EQ(FindHelpPage(directory.path()), QString());

    // In English the English page, beside the Japanese one.
    const ScopedLanguage english(Language::kEnglish);
    // The Japanese page is there, yet nothing is found: a page in the other language is not
    // offered as a substitute.
    EXPECT_EQ(FindHelpPage(build), QString());
    WriteFile(QStringLiteral("build/help/index.en.html"), "<html></html>");
    EXPECT_EQ(FindHelpPage(build), build + QStringLiteral("/help/index.en.html"));
}

TEST_F(QuilletViewTest, helpWithoutAPageOrABrowserSaysSo)
{
    // The tests run from a folder without the help page.
    ASSERT_TRUE(FindHelpPage(QCoreApplication::applicationDirPath()).isEmpty());
    int opened = 0;
    // Counts its calls. With no page to show, the warning has to come before the opener is
    // reached, so the count stays at zero.
    view->SetHelpOpener([&](const QString&) {
        ++opened;
        return false;
    });
    view->OnCommand(CQuilletView::kCmdHelp);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, LoadResString(Ids::kHelpMissing));
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
}

TEST_F(QuilletViewTest, theFormShowsTheDarkFormAndThePreviewWithItsLabel)
{
    // The photo is optional here: with the title alone the label still has a strip to show, so the
    // colours are checked without the sample too.
    if (HaveSample()) {
        ASSERT_TRUE(view->StartPhotoLoad(kSamplePhoto));
        ASSERT_EQ(WaitForLoad(), 1);
    }
    view->TitleEdit()->setText(QStringLiteral("Harbour"));
    view->CommitTitle();
    // In this format each pixel carries full alpha, as the values made by qRgb() do, so colours
    // can be compared directly.
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(directory.filePath(QStringLiteral("form.png")));
    // Setting this variable to a file name keeps the picture of the form, since the copy in the
    // temporary folder is deleted with it.
    if (const QByteArray keep = qgetenv("QUILLET_VIEW_SCREENSHOT"); !keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep));

    const QRect preview = view->Preview()->geometry();
    // image.pixel() is valid only inside the image, so the preview's whole area must lie within it
    // before the loops run.
    ASSERT_TRUE(QRect(QPoint(0, 0), image.size()).contains(preview));
    int labelFill = 0;
    int background = 0;
    for (int y = preview.top(); y <= preview.bottom(); ++y)
        for (int x = preview.left(); x <= preview.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            labelFill += pixel == qRgb(252, 252, 252);
            background += pixel == qRgb(82, 82, 82);
        }
    // Each colour must cover more than a twentieth of the preview: of 600 by 200 pixels, more than
    // 6000. That is beyond stray pixels and leaves the exact layout open.
    EXPECT_GT(labelFill, preview.width() * preview.height() / 20) << "the label's strip shows";
    EXPECT_GT(background, preview.width() * preview.height() / 20) << "the dark view shows round it";
    // Below the preview: the form's own colour and the panels'.
    EXPECT_EQ(image.pixel(2, image.height() - 2), qRgb(82, 82, 82));
    // Three pixels left of the field, halfway down, lies the panel behind it, clear of the field's
    // own frame.
    const QRect panel = view->PhotographerEdit()->geometry();
    EXPECT_EQ(image.pixel(panel.left() - 3, panel.center().y()), qRgb(76, 76, 76));
}

} // namespace

namespace {

TEST_F(QuilletViewTest, everyFieldIsNamedByItsCaption)
{
    // The captions are separate labels, so a screen reader learns what a field is for only from
    // this name. It has to be the same text the caption shows.
    EXPECT_EQ(view->LensBox()->accessibleName(), LoadResString(Ids::kFormLens));
    EXPECT_EQ(view->PhotographerEdit()->accessibleName(), LoadResString(Ids::kFormPhotographer));
    EXPECT_EQ(view->TitleEdit()->accessibleName(), LoadResString(Ids::kFormTitle));
    EXPECT_EQ(view->PrintButton()->text(), LoadResString(Ids::kFormPrint));
    // A copy, so that the dialog cannot alter the settings the fixture's form is using.
    AppSettings preferenceSettings = settings;
    CPreference dialog(preferenceSettings);
    EXPECT_EQ(dialog.FaceBox().accessibleName(), LoadResString(Ids::kPreferenceFont));
    EXPECT_EQ(dialog.StyleBox().accessibleName(), LoadResString(Ids::kPreferenceStyle));
}

// The PNG export shows the preview as the window shows it: its image is as wide as the
// form's preview on a screen of the export's resolution.
TEST_F(QuilletViewTest, theExportIsAsWideAsTheWindowsPreview)
{
    if (!HaveSample())
        GTEST_SKIP() << "the build makes the sample photo";
    // The widths can match only at the same resolution, so another screen resolution stops the
    // test here with this reason instead of a puzzling difference in numbers.
    ASSERT_EQ(view->Preview()->logicalDpiX(), 96) << "the export draws at 96 pixels per inch";
    // An empty profile brings the export to the starting settings the window has, and keeps it
    // from reading those of the user.
    const QString profile = WriteFile(QStringLiteral("empty.ini"), {});
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    ASSERT_EQ(RunExportCommand({directory.filePath(QStringLiteral("label.png")), kSamplePhoto,
                                QStringLiteral("--settings"), profile},
                               outStream, errStream),
              0)
        << err.toStdString();
    // QTextStream buffers its output, so `out` may be incomplete until the flush. Text that is not
    // JSON gives an empty object, whose values read as 0 and fail the comparisons.
    outStream.flush();
    const QJsonObject report = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(report[u"clientWidth"].toInt(), view->Preview()->width());
    EXPECT_EQ(report[u"height"].toInt(), view->Preview()->height());
}

TEST_F(QuilletViewTest, thePreviewIsReachedWithTabScrollsWithTheKeysAndTheFocusedFieldIsFramed)
{
    QLineEdit* title = FocusTitle();
    if (title == nullptr)
        GTEST_SKIP() << "the platform gives the test window no focus";
    const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // One pixel in from the corner lies inside the field's outer border, where the frame for the
    // focus is drawn.
    EXPECT_EQ(title->grab().toImage().pixel(1, 1), highlight) << "the focused field's inner frame";
    EXPECT_EQ(view->PhotographerEdit()->grab().toImage().pixel(1, 1), qRgb(255, 255, 255)) << "the others' stays white";

    // Tab from the print button goes on to the preview.
    view->PrintButton()->setFocus();
    QTest::keyClick(view->PrintButton(), Qt::Key_Tab);
    CSubScrollView* preview = view->Preview();
    ASSERT_EQ(QApplication::focusWidget(), preview);

    // 150 wide letters make the label far longer than the view. The layout has to be worked out
    // again before the scroll bar's range reflects them.
    preview->texts.infoLines[0] = QString(150, u'M');
    preview->RecalcLabelLayout(nullptr);
    preview->grab();
    QScrollBar* bar = preview->horizontalScrollBar();
    // With more than two pages to scroll, a page down from the start and a page up from the end
    // both stop short of the other end, so a clamped value cannot pass for a page step.
    ASSERT_GT(bar->maximum(), 2 * bar->pageStep()) << "a label some pages longer than the view";
    // The label scrolls only sideways: every key moves along it, by a line, a page or to
    // an end.
    const int line = bar->singleStep();
    const int page = bar->pageStep();
    const int end = bar->maximum();
    // Each key starts where the one before it stopped. With a line of 20, a page of 500 and an end
    // at 1500 the values are 20, 0, 20, 0, 500, 1500, 1000, 0.
    const struct
    {
        Qt::Key key;
        int value;
        const char* what;
    } steps[] = {
        {Qt::Key_Right, line, "Right by a line"},  {Qt::Key_Left, 0, "Left back"},
        {Qt::Key_Down, line, "Down by a line"},    {Qt::Key_Up, 0, "Up back"},
        {Qt::Key_PageDown, page, "Page Down"},     {Qt::Key_End, end, "End to the label's end"},
        {Qt::Key_PageUp, end - page, "Page Up"},   {Qt::Key_Home, 0, "Home to its start"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(preview, step.key);
        EXPECT_EQ(bar->value(), step.value) << step.what;
    }

    // The focused preview is framed in the text colour along its edge; unfocused, not.
    const auto framed = [preview] {
        // Looks along the top row for a single pixel in the text colour. One is enough, as the
        // same row without the focus must have none.
        const QImage shown = preview->viewport()->grab().toImage();
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, 0) == DarkPalette::kText.rgb())
                return true;
        return false;
    };
    EXPECT_TRUE(framed()) << "the focused preview's frame";
    view->PrintButton()->setFocus();
    EXPECT_FALSE(framed()) << "no frame without the focus";
}

TEST_F(QuilletViewTest, helpShowsThePageInAWindowOfItsOwn)
{
    const QString page = WriteFile(QStringLiteral("index.html"), "<html><body><h1>Quillet help</h1></body></html>");
    ASSERT_TRUE(view->ShowHelpPage(page));
    QTextBrowser* help = view->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The help is a top-level window, so reading it leaves the main form usable and uncovered by a
    // page inside it.
    EXPECT_TRUE(help->isWindow());
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Quillet help")));
    EXPECT_EQ(help->source(), QUrl::fromLocalFile(page));
    EXPECT_FALSE(view->ShowHelpPage(directory.filePath(QStringLiteral("none.html")))) << "a page that is not there";
}

TEST_F(TapePrintTest, thePrintDialogStartsOnTheTapeQueuePrintedOnLast)
{
    if (!LoadLabel() || !PrintedJobs::QueueExists(PrintedJobs::kNarrowTapeQueue))
        GTEST_SKIP() << "no sample photo or no tape queues (run .ci/start-cups)";
    // A queue remembered from an earlier run is where the dialog starts.
    settings.printerName = PrintedJobs::kNarrowTapeQueue;
    QString offered;
    // Answers Cancel: this print is only there to read which queue the dialog was opened with.
    view->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        offered = printer.printerName();
        return false;
    });
    view->OnFilePrint();
    EXPECT_EQ(offered, PrintedJobs::kNarrowTapeQueue);

    // Printing on another tape queue makes that the one remembered.
    ChooseInDialog(PrintedJobs::kTapeQueue);
    view->OnFilePrint();
    ASSERT_TRUE(view->LastPrint().printed) << view->LastPrint().error.toStdString();
    // It held the narrow queue before, so the new name shows that a finished print replaces what
    // was remembered.
    EXPECT_EQ(settings.printerName, PrintedJobs::kTapeQueue);
}

// The label is measured where it will print: on the queue printed on last, whose band the
// preview outlines, not on the system's default printer.
TEST_F(TapePrintTest, theLabelIsMeasuredOnTheQueuePrintedOnLast)
{
    if (!LoadLabel() || !PrintedJobs::QueueExists(PrintedJobs::kNarrowTapeQueue))
        GTEST_SKIP() << "no sample photo or no tape queues (run .ci/start-cups)";
    // The bands are read from the queues, so the scheduler has to answer before the printers are
    // opened.
    ASSERT_EQ(WaitForPrintScheduler(), SchedulerAnswer::Answers);
    const std::unique_ptr<QPrinter> standard = OpenDefaultPrinter();
    ASSERT_NE(standard, nullptr);
    QPrinter narrow(QPrinterInfo::printerInfo(PrintedJobs::kNarrowTapeQueue), QPrinter::HighResolution);
    // Must come before the band is read, since the paper and margins it is computed from are those
    // of the queue's defaults.
    UseQueueDefaults(narrow);
    const PrintableBand narrowBand = PrintableAcrossPaper(narrow);
    const PrintableBand standardBand = PrintableAcrossPaper(*standard);
    // If both queues had the same band, the cases below could not tell which of them the label was
    // measured on.
    ASSERT_NE(narrowBand.Printable(), standardBand.Printable()) << "the queues print bands of their own";

    const struct
    {
        QString remembered;
        PrintableBand band;
        const char* what;
    } cases[] = {
        {PrintedJobs::kNarrowTapeQueue, narrowBand, "on the queue printed on last"},
        {QStringLiteral("NoSuchQueueAnywhere"), standardBand, "on the default where that queue is gone"},
        {QString(), standardBand, "on the default before any print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.printerName = c.remembered;
        // Changing the setting alone does not touch the preview; the band is taken over when the
        // layout is computed again.
        view->Preview()->RecalcLabelLayout();
        const PrintableBand measured = view->Preview()->layout.printerBand;
        EXPECT_EQ(measured.paperWidth, c.band.paperWidth);
        EXPECT_EQ(measured.leftMargin, c.band.leftMargin);
        EXPECT_EQ(measured.rightMargin, c.band.rightMargin);
    }
}

TEST_F(TapePrintTest, withNothingRememberedTheDialogStartsOnTheDefaultQueue)
{
    if (!LoadLabel())
        GTEST_SKIP() << "no sample photo or no tape queue (run .ci/start-cups)";
    settings.printerName = QStringLiteral("NoSuchQueueAnywhere");
    QString offered;
    view->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        offered = printer.printerName();
        return false;
    });
    view->OnFilePrint();
    // The system's default queue, or the toolkit's choice where there is none.
    const std::unique_ptr<QPrinter> standard = OpenDefaultPrinter();
    // Mirrors the form's fallback: a name that no queue carries leads to the default queue, and
    // where that is missing too, to the printer Qt picks for a fresh QPrinter.
    EXPECT_EQ(offered, standard != nullptr ? standard->printerName() : QPrinter(QPrinter::HighResolution).printerName())
        << "a queue that is gone is not offered";
}

} // namespace

// The form's places were sized for the Japanese captions: in either language every caption
// shows its whole text and stays clear of the field it names.
TEST_F(QuilletViewTest, captionsShowTheirWholeTextBesideTheirFieldsInBothLanguages)
{
    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
        // Must precede the form, which takes its caption texts when it is built. The fixture's own
        // form is no use here, as it was built before the language was chosen.
        const ScopedLanguage chosen(language);
        CQuilletView form(settings);
        form.show();
        form.OnInitialUpdate();
        for (const auto id : {Ids::kFormLens, Ids::kFormPhotographer}) {
            const QString text = LoadResString(id);
            SCOPED_TRACE(text.toStdString());
            QLabel* caption = nullptr;
            // Finds the caption by its text, since the form offers no accessor for it. In a
            // language where the caption had stayed untranslated nothing would match, and the
            // check below would stop.
            for (QLabel* label : form.findChildren<QLabel*>()) {
                if (label->text() == text)
                    caption = label;
            }
            ASSERT_NE(caption, nullptr);
            // sizeHint() is the room the whole text needs, so a narrower label would cut it off.
            EXPECT_GE(caption->width(), caption->sizeHint().width());
            QWidget* named = caption->buddy();
            ASSERT_NE(named, nullptr);
            // The buddy is the field the caption belongs to. Comparing the caption's last column
            // with the field's first one rules out even a single shared pixel.
            EXPECT_LT(caption->geometry().right(), named->geometry().left());
        }
    }
}

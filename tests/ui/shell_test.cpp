// The application object: where the window opens, one running window per user, and the
// settings carried from one start to the next.

#include "draw/DarkPalette.h"
#include "platform/ExitStatus.h"
#include "res/FileWriteReason.h"
#include "res/StringTable.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"
#include "support/HangingScheduler.h"
#include "support/QtTestApplication.h"
#include "ui/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/QuilletApp.h"
#include "ui/QuilletView.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <cstring>

#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");

struct PlacementCase
{
    const char* name;
    QRect screen; // the primary screen
    QPoint saved;
    QSize window;
    QPoint expected;
    bool centred;
    QList<QRect> screens = {}; // every screen; empty for the primary alone
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(WindowPlacementTest, keepsTheSavedCornerOnlyWhenTheWholeWindowIsOnItsScreen)
{
    const PlacementCase& row = GetParam();
    const WindowPlacement placement = PlaceMainWindow(row.saved, row.window, row.screen, row.screens);
    EXPECT_EQ(placement.topLeft, row.expected);
    EXPECT_EQ(placement.centred, row.centred);
}

constexpr QRect kScreen(0, 0, 1280, 1024);
// A primary screen to the right of another one.
constexpr QRect kRightScreen(1920, 0, 1280, 1024);
// A second screen to the right of the primary one.
constexpr QRect kSecondScreen(1280, 0, 1280, 1024);
// 1280 × 800 at a scale factor of 2.
constexpr QRect kScaledScreen(0, 0, 640, 400);

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowPlacementTest,
    ::testing::Values(
        PlacementCase{"firstRunDefaults", kScreen, {-1, -1}, {600, 400}, {340, 312}, true},
        PlacementCase{"draggedOffTheLeft", kScreen, {-5, 100}, {600, 400}, {340, 312}, true},
        PlacementCase{"aboveTheTop", kScreen, {100, -1}, {600, 400}, {340, 312}, true},
        PlacementCase{"onAMonitorToTheRight", kScreen, {1281, 100}, {600, 400}, {340, 312}, true},
        PlacementCase{"belowTheBottom", kScreen, {100, 1025}, {600, 400}, {340, 312}, true},
        PlacementCase{"leftEdgeAtTheScreenWidthHangsOff", kScreen, {1280, 100}, {600, 400}, {340, 312}, true},
        PlacementCase{"topEdgeAtTheScreenHeightHangsOff", kScreen, {0, 1024}, {600, 400}, {340, 312}, true},
        PlacementCase{"partlyOffTheRight", kScreen, {1000, 100}, {600, 400}, {340, 312}, true},
        PlacementCase{"partlyOffTheBottom", kScreen, {100, 700}, {600, 400}, {340, 312}, true},
        PlacementCase{"touchingTheBottomRightCorner", kScreen, {680, 624}, {600, 400}, {680, 624}, false},
        PlacementCase{"origin", kScreen, {0, 0}, {600, 400}, {0, 0}, false},
        PlacementCase{"oddRemainderTruncates", kScreen, {-1, -1}, {601, 401}, {339, 311}, true},
        PlacementCase{"widerThanTheScreenGoesToItsCorner", kScreen, {-1, -1}, {1283, 1027}, {0, 0}, true},
        // Too high for the screen: at its top, still centred across it.
        PlacementCase{"tallerThanAScaledScreen", kScaledScreen, {10, 10}, {634, 367 * 2}, {3, 0}, true},
        PlacementCase{"onAPrimaryScreenRightOfAnother", kRightScreen, {2000, 50}, {600, 400}, {2000, 50}, false},
        PlacementCase{"onTheOtherScreenLeftOfThePrimary", kRightScreen, {100, 50}, {600, 400}, {2260, 312}, true},
        PlacementCase{
            "wholeOnASecondScreen", kScreen, {1400, 100}, {600, 400}, {1400, 100}, false, {kScreen, kSecondScreen}},
        PlacementCase{"hangingOffASecondScreenCentresOnIt",
                      kScreen,
                      {2500, 900},
                      {600, 400},
                      {1620, 312},
                      true,
                      {kScreen, kSecondScreen}},
        PlacementCase{"onNoScreenCentresOnThePrimary",
                      kScreen,
                      {3000, 100},
                      {600, 400},
                      {340, 312},
                      true,
                      {kScreen, kSecondScreen}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return std::string(row.param.name); });

// Runs the event loop until `done` holds or a generous deadline has passed; the deadline
// only keeps a broken build from hanging, nothing here is timed.
bool ProcessEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Counts the knocks a guard hears.
struct KnockCounter
{
    explicit KnockCounter(SingleInstanceGuard& guard)
    {
        QObject::connect(&guard, &SingleInstanceGuard::activationRequested, [this] { ++count; });
    }
    int count = 0;
};

// A key of its own for every test, in a private folder as the program's are.
QString UniqueKey()
{
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("quillet-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Another user of the machine, by number: the checks look at owners only, so no account
// is needed for it.
constexpr uid_t kOtherUser = 54321;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Runs `body` in a child process that acts as another user (its effective user, which is
// what a socket's peer shows) while it still reaches files as the superuser, so that only
// a check of the peer can tell it apart. Returns the child's exit status.
int RunAsAnotherUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setegid(kOtherUser) != 0 || ::seteuid(kOtherUser) != 0)
            ::_exit(100);
        ::setfsuid(0);
        ::setfsgid(0);
        ::_exit(body());
    }
    return child;
}

int ExitStatusOf(pid_t child, const std::function<void()>& whileWaiting)
{
    int status = 0;
    const QDeadlineTimer deadline(20000);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        whileWaiting();
        ::usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un SocketAddress(const QString& key)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(key);
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    return address;
}

TEST(SingleInstance, aLaterClaimReachesTheFirstAndFails)
{
    const QString key = UniqueKey();
    SingleInstanceGuard first(key);
    ASSERT_TRUE(first.Claim());
    KnockCounter knocks(first);

    SingleInstanceGuard second(key);
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(ProcessEventsUntil([&] { return knocks.count > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(knocks.count, 1);

    SingleInstanceGuard other(UniqueKey());
    EXPECT_TRUE(other.Claim()) << "another key is another program";
}

TEST(SingleInstance, theKeyIsFreeAgainOnceTheFirstHasEnded)
{
    const QString key = UniqueKey();
    {
        SingleInstanceGuard first(key);
        ASSERT_TRUE(first.Claim());
    }
    SingleInstanceGuard next(key);
    EXPECT_TRUE(next.Claim());
}

TEST(SingleInstance, theKeyLiesInTheUsersOwnFolder)
{
    const QString key = InstanceKey(QStringLiteral("Mirolo Quillet"));
    EXPECT_TRUE(key.endsWith(u"/Mirolo Quillet"));
    const QFileInfo folder(QFileInfo(key).absolutePath());
    EXPECT_EQ(folder.ownerId(), ::getuid());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

// Without a private runtime folder (su, sudo, ssh, cron) the key goes into a folder of
// our own in the shared temporary folder, never into that folder itself; a folder of that
// name that is not ours and private means no key at all.
TEST(SingleInstance, theKeyNeverLiesInAFolderAnotherUserCanReach)
{
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString shared = scratch.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const ScopedEnvironment tmp("TMPDIR", QFile::encodeName(shared));
    const QString ours = shared + QStringLiteral("/quillet-") + QString::number(::geteuid());
    const QByteArray oursBytes = QFile::encodeName(ours);

    {
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
        EXPECT_EQ(InstanceKey(QStringLiteral("Mirolo Quillet")), ours + QStringLiteral("/Mirolo Quillet"));
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(oursBytes.constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A runtime folder that others may enter is passed over too.
        const ScopedEnvironment open("XDG_RUNTIME_DIR", QFile::encodeName(shared));
        EXPECT_EQ(InstanceFolder(), ours);
    }
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    ASSERT_TRUE(QDir(ours).removeRecursively());

    // Made first by somebody else, or left open, or a link to a folder of ours: no key.
    ASSERT_EQ(::mkdir(oursBytes.constData(), 0755), 0);
    EXPECT_EQ(InstanceKey(QStringLiteral("Mirolo Quillet")), QString());
    ASSERT_EQ(::rmdir(oursBytes.constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(scratch.path()).constData(), oursBytes.constData()), 0);
    EXPECT_EQ(InstanceKey(QStringLiteral("Mirolo Quillet")), QString());
    ASSERT_EQ(::unlink(oursBytes.constData()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(oursBytes.constData(), 0700), 0);
        ASSERT_EQ(::chown(oursBytes.constData(), kOtherUser, kOtherUser), 0);
        EXPECT_EQ(InstanceKey(QStringLiteral("Mirolo Quillet")), QString());
    }

    // Without a key every start runs a window of its own.
    SingleInstanceGuard first{QString()};
    SingleInstanceGuard second{QString()};
    EXPECT_TRUE(first.Claim());
    EXPECT_TRUE(second.Claim(kSamplePhoto));
}

TEST(SingleInstance, aSocketOfAnotherUsersIsNotKnockedOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to give the socket to another user";
    const QString key = UniqueKey();
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(key));
    ASSERT_EQ(::chown(QFile::encodeName(key).constData(), kOtherUser, kOtherUser), 0);
    SingleInstanceGuard later(key);
    EXPECT_TRUE(later.Claim(kSamplePhoto)) << "the start runs on its own";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(impostor.hasPendingConnections()) << "nothing was sent to it";
    EXPECT_TRUE(QFileInfo::exists(key)) << "and it was not removed";
}

// Both sides of the socket ask who is at the other end: the running window does not
// listen to another user, and a start does not hand its photo to one.
TEST(SingleInstance, aPeerOfAnotherUserIsLetGoOnEitherSide)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to act as another user";
    const QString key = UniqueKey();
    {
        SingleInstanceGuard running(key);
        ASSERT_TRUE(running.Claim());
        KnockCounter knocks(running);
        const sockaddr_un address = SocketAddress(key);
        const pid_t child = RunAsAnotherUser([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return 2;
            const char knock[] = "activate\n";
            if (::write(fd, knock, sizeof knock - 1) != static_cast<ssize_t>(sizeof knock - 1))
                return 3;
            // The window closes the connection without an answer.
            pollfd wait{fd, POLLIN, 0};
            char byte = 0;
            return ::poll(&wait, 1, 10000) == 1 && ::read(fd, &byte, 1) <= 0 ? 0 : 4;
        });
        EXPECT_EQ(ExitStatusOf(child, [] { QCoreApplication::processEvents(); }), 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(knocks.count, 0);
    }

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const sockaddr_un address = SocketAddress(key);
    const pid_t child = RunAsAnotherUser([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            return 2;
        if (::write(ready[1], "L", 1) != 1)
            return 6;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1)
            return 3;
        const int peer = ::accept(fd, nullptr, nullptr);
        char bytes[256];
        pollfd readable{peer, POLLIN, 0};
        if (::poll(&readable, 1, 10000) != 1)
            return 4;
        return ::read(peer, bytes, sizeof bytes) == 0 ? 0 : 5; // closed unheard, or a knock
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // The socket file is the superuser's, so only the peer check can see the listener is not.
    SingleInstanceGuard later(key);
    EXPECT_TRUE(later.Claim(kSamplePhoto)) << "the start runs on its own";
    EXPECT_EQ(ExitStatusOf(child, [] {}), 0) << "the listener must have been told nothing";
}

TEST(SingleInstance, aConnectionThatSaysNothingIsClosedSoon)
{
    const QString key = UniqueKey();
    SingleInstanceGuard running(key);
    ASSERT_TRUE(running.Claim());
    QLocalSocket idle;
    idle.connectToServer(key);
    ASSERT_TRUE(idle.waitForConnected(5000));
    EXPECT_TRUE(ProcessEventsUntil([&] { return idle.state() == QLocalSocket::UnconnectedState; }))
        << "an idle connection would hold one of the window's descriptors for good";
}

struct ShownBox
{
    QString text;
    MessageIcon icon;
};

// One start of the window on a profile in a temporary folder, with every message box
// answered and remembered.
class ShellRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        profile = dir.filePath(QStringLiteral("quillet.ini"));
        SetMessageBoxResponder([this](const QString& text, MessageIcon icon, QMessageBox::StandardButtons) {
            boxes.push_back({text, icon});
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageBoxResponder({}); }

    CQuilletApp::StartOptions Options(const QString& photo = QString()) const
    {
        CQuilletApp::StartOptions options;
        options.photoPath = photo;
        options.settingsOption = profile;
        options.instanceKey = key;
        return options;
    }

    // A profile that names the language of the texts, as a user who chose it has.
    void ChooseLanguage(const QString& code) const
    {
        AppSettings chosen;
        LoadSettings(chosen, QString());
        chosen.language = code;
        ASSERT_TRUE(SaveSettings(chosen, profile));
    }

    int CountBoxes(Ids stringId) const
    {
        const QString text = LoadResString(stringId);
        return static_cast<int>(
            std::count_if(boxes.begin(), boxes.end(), [&](const ShownBox& b) { return b.text == text; }));
    }

    QTemporaryDir dir;
    QString profile;
    QString key = UniqueKey();
    std::vector<ShownBox> boxes;
};

TEST_F(ShellRunTest, firstRunCentresShowsThePrinterNoticeOnceAndSavesAtExit)
{
    QPoint firstCorner;
    {
        CQuilletApp app;
        ASSERT_TRUE(app.InitInstance(Options()));
        EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Mirolo Quillet"));
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const QSize size = frame->frameGeometry().size();
        firstCorner = QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
        EXPECT_EQ(frame->pos(), firstCorner);
        EXPECT_EQ(QPoint(app.settings.windowLeft, app.settings.windowTop), firstCorner);
        ASSERT_EQ(CountBoxes(Ids::kPrinterNotice), 1);
        EXPECT_EQ(boxes.front().icon, MessageIcon::Information);

        // Where the user leaves the window is what the next start finds.
        frame->move(150, 60);
        app.settings.photographerName = QStringLiteral("山田 花子");
        EXPECT_EQ(app.ExitInstance(), kExitOk);
    }

    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == QByteArray("\xFF\xFE", 2)) << "UTF-16 little-endian with its mark";
    AppSettings saved;
    LoadSettings(saved, profile);
    EXPECT_EQ(saved.photographerName, QStringLiteral("山田 花子"));
    EXPECT_EQ(QPoint(saved.windowLeft, saved.windowTop), QPoint(150, 60));

    // The second start finds the file: no notice, the window where it was left.
    boxes.clear();
    saved.windowLeft = 12;
    saved.windowTop = 34;
    ASSERT_TRUE(SaveSettings(saved, profile));
    CQuilletApp again;
    ASSERT_TRUE(again.InitInstance(Options()));
    EXPECT_EQ(again.settings.photographerName, QStringLiteral("山田 花子"));
    EXPECT_EQ(again.MainFrame()->pos(), QPoint(12, 34));
    EXPECT_EQ(CountBoxes(Ids::kPrinterNotice), 0);
    again.ExitInstance();
}

TEST_F(ShellRunTest, aProfileThatCannotBeSavedIsReportedAtExitAndKept)
{
    {
        CQuilletApp app;
        ASSERT_TRUE(app.InitInstance(Options()));
        app.ExitInstance();
    }
    ASSERT_TRUE(QFile::setPermissions(profile, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    boxes.clear();

    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    app.settings.photographerName = QStringLiteral("lost");
    app.ExitInstance();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.startsWith(LoadResString(Ids::kProfileNotSaved).section(u'\n', 0, 0)));
    EXPECT_NE(LoadResString(Ids::kProfileNotSaved), LoadResString(Ids::kHelpMissing)) << "one number, one message";
    EXPECT_TRUE(boxes.front().text.contains(profile));
    // The reason in the interface's language, from the string table, not in the system's
    // English words.
    EXPECT_TRUE(boxes.front().text.contains(FileWriteReasonText({EACCES, "the file is read-only", FileWriteStep::ReadOnly})))
        << boxes.front().text.toStdString();
    EXPECT_FALSE(boxes.front().text.contains(QStringLiteral(": Permission denied")));
    EXPECT_EQ(boxes.front().icon, MessageIcon::Warning);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ShellRunTest, aSecondStartWakesTheFirstAndWritesNothing)
{
    SingleInstanceGuard running(key);
    ASSERT_TRUE(running.Claim());
    KnockCounter knocks(running);

    CQuilletApp second;
    EXPECT_FALSE(second.InitInstance(Options(kSamplePhoto)));
    EXPECT_EQ(second.MainFrame(), nullptr);
    EXPECT_TRUE(second.profilePath.isEmpty());
    EXPECT_EQ(second.ExitInstance(), kExitOk);
    EXPECT_FALSE(QFile::exists(profile));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ProcessEventsUntil([&] { return knocks.count > 0; }));
}

TEST_F(ShellRunTest, theRunningWindowComesBackFromTheTaskbar)
{
    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    app.MainFrame()->showMinimized();
    SingleInstanceGuard later(key);
    EXPECT_FALSE(later.Claim());
    CMainFrame* frame = app.MainFrame();
    EXPECT_TRUE(ProcessEventsUntil([frame] { return !(frame->windowState() & Qt::WindowMinimized); }));
    EXPECT_TRUE(frame->isVisible());
    app.ExitInstance();
}

TEST_F(ShellRunTest, theAboutCommandShowsTheAboutBoxOverTheWindowInTheChosenLanguage)
{
    for (const auto& [code, title] : {std::pair{QStringLiteral("ja"), QStringLiteral("Mirolo Quilletのバージョン情報")},
                                      std::pair{QStringLiteral("en"), QStringLiteral("About Mirolo Quillet")}}) {
        SCOPED_TRACE(code.toStdString());
        ChooseLanguage(code);
        CQuilletApp app;
        ASSERT_TRUE(app.InitInstance(Options()));
        QString shownTitle;
        QWidget* shownParent = nullptr;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shownTitle = box->windowTitle();
                shownParent = box->parentWidget();
                box->close();
            }
        });
        EXPECT_TRUE(app.MainFrame()->RunCommand(kCmdAppAbout));
        EXPECT_EQ(shownTitle, title);
        EXPECT_EQ(shownParent, app.MainFrame());
        app.ExitInstance();
    }
}

TEST_F(ShellRunTest, aCommandLineFileThatCannotBeReadEndsTheStart)
{
    const QString folder = dir.filePath(QStringLiteral("folder.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& photo : {dir.filePath(QStringLiteral("missing.jpg")), folder}) {
        SCOPED_TRACE(photo.toStdString());
        boxes.clear();
        AppSettings before;
        before.windowLeft = 150;
        before.windowTop = 60;
        ASSERT_TRUE(SaveSettings(before, profile));
        CQuilletApp app;
        EXPECT_FALSE(app.InitInstance(Options(photo)));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, LoadResString(Ids::kCannotOpenFile).arg(photo));
        EXPECT_EQ(boxes.front().icon, MessageIcon::Warning);
        EXPECT_EQ(app.ExitInstance(), kExitUnusable);
        // The settings just read go back unchanged: a window that never showed has no
        // corner to remember.
        AppSettings after;
        LoadSettings(after, profile);
        EXPECT_EQ(QPoint(after.windowLeft, after.windowTop), QPoint(150, 60));
    }
}

TEST_F(ShellRunTest, aCommandLinePhotoLoadsOnceTheWindowShows)
{
    ASSERT_TRUE(QFile::exists(kSamplePhoto)) << "the build makes the sample photo";
    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options(kSamplePhoto)));
    CQuilletView* view = app.MainFrame()->GetActiveView();
    std::vector<int> results;
    QObject::connect(view, &CQuilletView::photoLoaded, [&results](int result) { results.push_back(result); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(view->LoadPath(), kSamplePhoto);
    EXPECT_EQ(CountBoxes(Ids::kUnusableFile), 0);
    app.ExitInstance();
}

} // namespace

namespace {

TEST_F(ShellRunTest, aSecondStartHandsItsPhotoToTheRunningWindow)
{
    ASSERT_TRUE(QFile::exists(kSamplePhoto)) << "the build makes the sample photo";
    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    CQuilletView* view = app.MainFrame()->GetActiveView();
    std::vector<int> results;
    QObject::connect(view, &CQuilletView::photoLoaded, [&results](int result) { results.push_back(result); });

    // Named relative to the second start's folder, which the running window does not share.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(kSamplePhoto).absolutePath()));
    CQuilletApp second;
    const bool secondRuns = second.InitInstance(Options(QStringLiteral("sample.jpg")));
    QDir::setCurrent(previous);
    EXPECT_FALSE(secondRuns);
    EXPECT_TRUE(second.profilePath.isEmpty()) << "the second start writes nothing";
    second.ExitInstance();

    ASSERT_TRUE(ProcessEventsUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(QFileInfo(view->LoadPath()).canonicalFilePath(), QFileInfo(kSamplePhoto).canonicalFilePath());
    EXPECT_EQ(CountBoxes(Ids::kUnusableFile), 0);
    app.ExitInstance();
}

// A scheduler that takes the connection and never answers holds up neither the window's
// start nor the photo's layout (made without the default printer until an answer comes);
// a print then says that the scheduler does not answer, and opens no dialog that would
// wait for it. The bound only keeps a hang from holding the suite: the toolkit alone
// waits two minutes there.
TEST_F(ShellRunTest, aSchedulerThatNeverAnswersHoldsUpNoStartAndPrintingSaysSo)
{
    const HangingScheduler scheduler(dir.path());
    ASSERT_TRUE(scheduler.Listening());
    QElapsedTimer clock;
    clock.start();
    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options(kSamplePhoto)));
    EXPECT_TRUE(app.MainFrame()->isVisible());
    CQuilletView* view = app.MainFrame()->GetActiveView();
    std::vector<int> results;
    QObject::connect(view, &CQuilletView::photoLoaded, [&results](int result) { results.push_back(result); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !results.empty(); }));
    EXPECT_LT(clock.elapsed(), 30000) << "the start waited for the scheduler";
    EXPECT_EQ(results, std::vector<int>{1});

    EXPECT_EQ(WaitForPrintScheduler(), SchedulerAnswer::Silent);
    int dialogs = 0;
    view->SetPrintDialogRunner([&dialogs](QPrinter&, QWidget*) {
        ++dialogs;
        return false;
    });
    view->OnFilePrint();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(CountBoxes(Ids::kSchedulerSilent), 1);
    app.ExitInstance();
}

TEST_F(ShellRunTest, closingTheWindowWritesTheSettingsAndFreesTheKeyAtOnce)
{
    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    app.settings.photographerName = QStringLiteral("閉じる人");
    ASSERT_TRUE(app.MainFrame()->close());
    // Before the run ends, and so before anything waits for a running load: a new start
    // takes the key and finds the settings of the closed window.
    SingleInstanceGuard next(key);
    EXPECT_TRUE(next.Claim()) << "the closed window no longer answers for the program";
    AppSettings written;
    LoadSettings(written, profile);
    EXPECT_EQ(written.photographerName, QStringLiteral("閉じる人"));
    next.Release();
    EXPECT_EQ(app.ExitInstance(), kExitOk);
}

} // namespace

namespace {

TEST_F(ShellRunTest, theToolkitsOwnButtonsSpeakTheChosenLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "the toolkit's Japanese translation is not installed";
    // Japanese first, so that English shows the translation taken away again.
    for (const QString& code : {QStringLiteral("ja"), QStringLiteral("en")}) {
        SCOPED_TRACE(code.toStdString());
        ChooseLanguage(code);
        CQuilletApp app;
        ASSERT_TRUE(app.InitInstance(Options()));
        const bool japanese = code == u"ja";
        EXPECT_EQ(CurrentLanguage(), japanese ? Language::kJapanese : Language::kEnglish);
        // The texts of the stock buttons of message boxes and file dialogs, and the numbers
        // of the print dialog's sizes.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel") != QStringLiteral("Cancel"), japanese);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"), japanese);
        EXPECT_EQ(QLocale().toString(297.0, 'f', 2), QStringLiteral("297.00"));
        app.ExitInstance();
    }
}

} // namespace

namespace {

TEST_F(ShellRunTest, theStockPartsTakeTheDarkColours)
{
    CQuilletApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    const QPalette colours = QApplication::palette();
    EXPECT_EQ(colours.color(QPalette::Button), DarkPalette::kPanel) << "push buttons, arrows, scroll bars";
    EXPECT_EQ(colours.color(QPalette::ButtonText), DarkPalette::kText);
    EXPECT_EQ(colours.color(QPalette::Window), DarkPalette::kBackground);
    EXPECT_EQ(colours.color(QPalette::Base), DarkPalette::kField) << "lists and the face box";
    app.ExitInstance();
}

} // namespace

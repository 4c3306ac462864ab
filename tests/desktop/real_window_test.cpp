// The program run as a user runs it: its own process on a real X server with a window
// manager, driven by key and mouse events, seen through screenshots, and judged by the
// profile it writes. The X server and the window manager are started here; without an X
// server the tests skip, except in CI, where that is a failure.

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "support/VirtualXServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

// Sizes in failure messages as "1036x704".
void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

namespace {

const QString kProgram = QStringLiteral(QUILLET_PROGRAM);
const QString kSamplePhoto = QStringLiteral(QUILLET_BINARY_DIR "/sample/sample.jpg");

// Polls until `done` holds; the limit only keeps a broken program from hanging the test.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return true;
}

// The X server, the window manager and this program's own connection to the server (for
// the screenshots), shared by every test.
class DesktopEnvironment : public ::testing::Environment
{
public:
    static inline QString skipReason;
    static inline QString display;

    void SetUp() override
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (openbox.isEmpty() || xdotool.isEmpty() || xprop.isEmpty()) {
            skipReason = QStringLiteral("openbox, xdotool or xprop is not installed");
            return;
        }
        server_ = std::make_unique<VirtualXServer>();
        display = server_->Display();
        if (display.isEmpty()) {
            skipReason = QStringLiteral("no X server could be started: ") + server_->Problem();
            return;
        }
        qputenv("DISPLAY", display.toLocal8Bit());
        // The program's own windows and this test's connection both go through X.
        qputenv("QT_QPA_PLATFORM", "xcb");
        manager_ = std::make_unique<QProcess>();
        manager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_->start(openbox, {});
        static int argc = 1;
        static char name[] = "quillet_desktop_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QGuiApplication>(argc, argv);
        // The window manager has taken the screen once it names an active window; a
        // manager that never does still frames the windows, so the wait only delays.
        WaitUntil([] { return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).has_value(); },
                  std::chrono::seconds(3));
    }

    void TearDown() override
    {
        application_.reset();
        if (manager_) {
            manager_->terminate();
            if (!manager_->waitForFinished(5000)) {
                manager_->kill();
                manager_->waitForFinished();
            }
        }
        server_.reset();
    }

    // Runs a helper to its end; its standard output, or none when it failed.
    static std::optional<QString> Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

private:
    std::unique_ptr<VirtualXServer> server_;
    std::unique_ptr<QProcess> manager_;
    std::unique_ptr<QGuiApplication> application_;
};

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

void Xdotool(const QStringList& arguments)
{
    DesktopEnvironment::Run(QStringLiteral("xdotool"), arguments);
}

// The visible top-level windows of a process whose title matches `title`, newest last.
QStringList WindowsOf(const QProcess& process, const QString& title = QStringLiteral("^Mirolo Quillet$"))
{
    const std::optional<QString> found = DesktopEnvironment::Run(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(process.processId()), QStringLiteral("--name"), title});
    return found ? found->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// What a window asks of the window manager and what the manager grants it, read from the
// window's properties as the manager reads them.
struct FrameHints
{
    bool read = false;
    bool functionsListed = false; // the hints list the functions instead of allowing all
    unsigned functions = 0;
    unsigned decorations = 0;
    QStringList allowed; // the manager's allowed actions
    QSize smallest;      // the sizes the window allows itself, from its normal hints
    QSize largest;
};

// "program specified minimum size: 1036 by 704" from the lines of WM_NORMAL_HINTS.
QSize HintedSize(const QString& normalHints, const QString& which)
{
    const QRegularExpression line(QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(which));
    const QRegularExpressionMatch match = line.match(normalHints);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// Motif window-manager hints: the flags that say which fields count, and the bits of the
// two fields.
constexpr unsigned kHintsFunctions = 1u << 0;
constexpr unsigned kHintsDecorations = 1u << 1;
constexpr unsigned kFunctionAll = 1u << 0;
constexpr unsigned kFunctionMinimise = 1u << 3;
constexpr unsigned kFunctionMaximise = 1u << 4;
constexpr unsigned kDecorationAll = 1u << 0;
constexpr unsigned kDecorationMinimise = 1u << 5;
constexpr unsigned kDecorationMaximise = 1u << 6;

FrameHints ReadFrameHints(const QString& window)
{
    FrameHints hints;
    const std::optional<QString> motif = DesktopEnvironment::Run(
        QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_MOTIF_WM_HINTS")});
    const std::optional<QString> allowed = DesktopEnvironment::Run(
        QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    if (!motif || !allowed || !motif->contains(u'=') || !allowed->contains(u'='))
        return hints;
    // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x26, 0x1e, 0x0, 0x0"
    const QStringList fields = motif->section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (fields.size() < 3)
        return hints;
    bool ok[3] = {};
    const unsigned flags = fields[0].trimmed().toUInt(&ok[0], 16);
    const unsigned functions = fields[1].trimmed().toUInt(&ok[1], 16);
    const unsigned decorations = fields[2].trimmed().toUInt(&ok[2], 16);
    if (!ok[0] || !ok[1] || !ok[2])
        return hints;
    hints.read = true;
    hints.functionsListed = (flags & kHintsFunctions) != 0 && (functions & kFunctionAll) == 0;
    hints.functions = functions;
    hints.decorations = (flags & kHintsDecorations) != 0 && (decorations & kDecorationAll) == 0
                            ? decorations
                            : kDecorationMinimise | kDecorationMaximise;
    for (const QString& action : allowed->section(u'=', 1).split(u',', Qt::SkipEmptyParts))
        hints.allowed.append(action.trimmed());
    const std::optional<QString> normal = DesktopEnvironment::Run(
        QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")});
    if (normal) {
        hints.smallest = HintedSize(*normal, QStringLiteral("minimum"));
        hints.largest = HintedSize(*normal, QStringLiteral("maximum"));
    }
    return hints;
}

QImage Screenshot()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// What a screenshot shows of the program's window, found by its colours: the bounding
// boxes of the label strip (its near-white fill) and of the edit fields (mid grey).
struct WindowView
{
    QRect label;
    QRect titleField;
    QRect photographerField;
    int photoPixels = 0; // coloured pixels on the label: the photo
    int inkPixels = 0;   // dark pixels on the label: its texts
};

// The bounding box of the region of `colour` that holds the first such pixel from the top,
// following neighbours of the same colour.
QRect RegionFrom(const QImage& shot, QRgb colour, int fromY = 0)
{
    QPoint seed(-1, -1);
    for (int y = fromY; y < shot.height() && seed.x() < 0; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == colour) {
                seed = QPoint(x, y);
                break;
            }
    if (seed.x() < 0)
        return {};
    QRect box;
    QImage seen(shot.size(), QImage::Format_Mono);
    seen.fill(0);
    std::vector<QPoint> open{seed};
    seen.setPixel(seed, 1);
    while (!open.empty()) {
        const QPoint p = open.back();
        open.pop_back();
        box |= QRect(p, QSize(1, 1));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = p + step;
            if (shot.rect().contains(next) && seen.pixelIndex(next) == 0 && shot.pixel(next) == colour) {
                seen.setPixel(next, 1);
                open.push_back(next);
            }
        }
    }
    return box;
}

WindowView ReadWindow(const QImage& shot)
{
    WindowView view;
    // The label's near-white fill runs around its texts and its photo.
    view.label = RegionFrom(shot, qRgb(252, 252, 252));
    if (view.label.isEmpty())
        return view;
    for (int y = view.label.top(); y <= view.label.bottom(); ++y)
        for (int x = view.label.left(); x <= view.label.right(); ++x) {
            const QColor c = QColor::fromRgb(shot.pixel(x, y));
            if (c.saturation() > 60 && c.value() > 40)
                ++view.photoPixels;
            else if (c.value() < 80)
                ++view.inkPixels;
        }
    // Below the label, the mid-grey edit fields: the title field alone on the right, the
    // lens box over the photographer's field on the left.
    const QRgb field = qRgb(145, 145, 145);
    QRect fields;
    for (int y = view.label.bottom() + 1; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == field)
                fields |= QRect(x, y, 1, 1);
    const int middle = fields.center().x();
    for (int y = fields.top(); y <= fields.bottom() && !fields.isEmpty(); ++y)
        for (int x = fields.left(); x <= fields.right(); ++x)
            if (shot.pixel(x, y) == field) {
                if (x > middle)
                    view.titleField |= QRect(x, y, 1, 1);
                else if (y > fields.center().y())
                    view.photographerField |= QRect(x, y, 1, 1);
            }
    return view;
}

// One program started on a profile of a temporary folder.
class RealWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!DesktopEnvironment::skipReason.isEmpty()) {
            // In CI the server and its helpers are installed: a skip would hide a test that
            // never ran.
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << DesktopEnvironment::skipReason.toStdString();
            GTEST_SKIP() << DesktopEnvironment::skipReason.toStdString();
        }
        ASSERT_TRUE(QFile::exists(kSamplePhoto)) << "the build makes the sample photo";
        ASSERT_TRUE(dir.isValid());
        profile = dir.filePath(QStringLiteral("quillet.ini"));
    }

    void TearDown() override
    {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // Starts the program; with `lang`, under that locale alone (LANG, nothing overriding it).
    QProcess& Start(const QStringList& photo = {}, const QString& lang = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // Each test has a single-instance key of its own, so no test meets another's window.
        QProcessEnvironment programEnvironment = environment;
        programEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (!lang.isEmpty()) {
            for (const char* overriding : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
                programEnvironment.remove(QString::fromLatin1(overriding));
            programEnvironment.insert(QStringLiteral("LANG"), lang);
        }
        process->setProcessEnvironment(programEnvironment);
        process->start(kProgram, QStringList{QStringLiteral("--settings"), profile} + photo);
        EXPECT_TRUE(process->waitForStarted());
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // Waits for the main window of `process` (the larger one when a message box shows too)
    // and for `count` windows of it in all.
    QString WaitForWindows(const QProcess& process, int count = 1)
    {
        QStringList windows;
        WaitUntil([&] {
            windows = WindowsOf(process);
            return windows.size() >= count;
        });
        return windows.isEmpty() ? QString() : windows.front();
    }

    bool WaitForExit(QProcess& process, int& exitCode)
    {
        if (!WaitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30)))
            return false;
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return true;
    }

    // Waits until the screen shows what `ready` wants, and returns what it read.
    WindowView WaitForView(const std::function<bool(const WindowView&)>& ready)
    {
        WindowView view;
        WaitUntil([&] {
            view = ReadWindow(Screenshot());
            return ready(view);
        });
        return view;
    }

    // Closes the program's window with the menu, as a user at the keyboard would.
    void CloseWithTheMenu(const QString& window)
    {
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+f")});
        QThread::msleep(300);
        Xdotool({QStringLiteral("key"), QStringLiteral("x")});
    }

    // Clicks at a point of the screen and gives the window a moment to take the focus.
    void ClickAt(QPoint point)
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(300);
    }

    AppSettings Written() const
    {
        AppSettings settings;
        LoadSettings(settings, profile);
        return settings;
    }

    QTemporaryDir dir;
    QTemporaryDir runtime;
    QString profile;
    // What the programs a test starts run with.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> processes;
};

bool ShowsPhoto(const WindowView& view)
{
    return !view.label.isEmpty() && view.photoPixels > 500;
}

TEST_F(RealWindowTest, opensThePhotoCommitsWithEnterAndWritesTheProfile)
{
    QProcess& program = Start({kSamplePhoto});
    // First run: the printer notice over the window, closed with Enter.
    const QString window = WaitForWindows(program, 2);
    ASSERT_FALSE(window.isEmpty()) << "the window and the first-run notice appear";
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntil([&] { return WindowsOf(program).size() == 1; })) << "Enter closes the notice";

    const WindowView loaded = WaitForView(ShowsPhoto);
    ASSERT_TRUE(ShowsPhoto(loaded)) << "the label with the photo appears";
    ASSERT_FALSE(loaded.titleField.isEmpty());
    ASSERT_FALSE(loaded.photographerField.isEmpty());

    ClickAt(loaded.titleField.center());
    Xdotool({QStringLiteral("type"), QStringLiteral("Sunset over the hills")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const WindowView titled = WaitForView([&](const WindowView& v) { return v.inkPixels > loaded.inkPixels + 50; });
    EXPECT_GT(titled.inkPixels, loaded.inkPixels + 50) << "the committed title shows on the label";
    EXPECT_GT(titled.label.width(), loaded.label.width()) << "the longer title makes the label longer";

    // The photographer replaced and committed with Enter becomes the remembered name.
    ClickAt(loaded.photographerField.center());
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Xdotool({QStringLiteral("type"), QStringLiteral("Hanako")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(300);

    CloseWithTheMenu(window);
    int exitCode = -1;
    ASSERT_TRUE(WaitForExit(program, exitCode));
    EXPECT_EQ(exitCode, 0);
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the profile is written at exit";
    EXPECT_TRUE(file.read(2) == QByteArray("\xFF\xFE", 2));
    const AppSettings written = Written();
    EXPECT_EQ(written.photographerName, QStringLiteral("Hanako"));
    EXPECT_GE(written.windowLeft, 0);
    EXPECT_GE(written.windowTop, 0);
}

TEST_F(RealWindowTest, startAndCloseCyclesLeaveThePositionUnchanged)
{
    AppSettings settings;
    LoadSettings(settings, profile);
    settings.windowLeft = 200;
    settings.windowTop = 300;
    ASSERT_TRUE(SaveSettings(settings, profile));
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        QProcess& program = Start();
        const QString window = WaitForWindows(program);
        ASSERT_FALSE(window.isEmpty());
        QThread::msleep(300);
        CloseWithTheMenu(window);
        int exitCode = -1;
        ASSERT_TRUE(WaitForExit(program, exitCode));
        EXPECT_EQ(exitCode, 0);
        const AppSettings written = Written();
        EXPECT_EQ(QPoint(written.windowLeft, written.windowTop), QPoint(200, 300));
    }
}

// A dock matches a window to its launcher by the window's class on X11: the class the
// window carries must be the one the desktop entry names.
TEST_F(RealWindowTest, theWindowCarriesTheClassItsDesktopEntryNames)
{
    QFile entry(QStringLiteral(QUILLET_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString named;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("StartupWMClass=")))
            named = line.section(u'=', 1);
    }
    ASSERT_FALSE(named.isEmpty()) << "the desktop entry names no window class";

    QProcess& program = Start();
    const QString window = WaitForWindows(program);
    ASSERT_FALSE(window.isEmpty());
    const std::optional<QString> wmClass =
        DesktopEnvironment::Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
    ASSERT_TRUE(wmClass.has_value());
    // WM_CLASS(STRING) = "instance", "class"
    const QStringList parts = wmClass->section(u'=', 1).split(u',');
    ASSERT_EQ(parts.size(), 2) << wmClass->toStdString();
    EXPECT_EQ(parts[1].trimmed().remove(u'"').toStdString(), named.toStdString());
}

TEST_F(RealWindowTest, openWithWhileItRunsLoadsThePhotoInTheRunningWindow)
{
    AppSettings settings;
    LoadSettings(settings, profile);
    ASSERT_TRUE(SaveSettings(settings, profile));
    QProcess& running = Start();
    const QString window = WaitForWindows(running);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_FALSE(ShowsPhoto(ReadWindow(Screenshot())));
    const QDateTime before = QFileInfo(profile).lastModified();

    QProcess& second = Start({kSamplePhoto});
    int exitCode = -1;
    ASSERT_TRUE(WaitForExit(second, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(ShowsPhoto(WaitForView(ShowsPhoto))) << "the running window opened the photo";
    EXPECT_EQ(WindowsOf(running).size(), 1) << "no second window";
    EXPECT_EQ(QFileInfo(profile).lastModified(), before) << "the second start writes nothing";

    CloseWithTheMenu(window);
    ASSERT_TRUE(WaitForExit(running, exitCode));
    EXPECT_EQ(exitCode, 0);
}

// Checks what a window asks for and is granted: no maximise and no resizing, and a
// minimise only where `minimise` says so. Under this window manager a dialog is always
// granted a minimise (it lets no hint take that button away, and minimising a dialog
// minimises the window it belongs to with it), so only the hint is checked there; its
// maximise button stays as a disabled placeholder beside the minimise, which the allowed
// actions show.
void ExpectFrameOffers(const QString& what, const FrameHints& hints, bool minimise)
{
    SCOPED_TRACE(what.toStdString());
    ASSERT_TRUE(hints.read) << "the window's hints could not be read";
    EXPECT_TRUE(hints.functionsListed) << "the hints allow every function";
    EXPECT_EQ((hints.functions & kFunctionMinimise) != 0, minimise);
    EXPECT_EQ((hints.decorations & kDecorationMinimise) != 0, minimise);
    EXPECT_EQ(hints.functions & kFunctionMaximise, 0u);
    EXPECT_EQ(hints.decorations & kDecorationMaximise, 0u);
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(hints.allowed.contains(QLatin1String(action))) << action << " is granted";
    // One size, the smallest the largest: what makes the manager draw its maximise button
    // disabled and leave out the resize handles.
    EXPECT_FALSE(hints.smallest.isEmpty()) << "no smallest size is hinted";
    EXPECT_EQ(hints.smallest, hints.largest) << "the window may be resized";
    if (minimise) {
        EXPECT_TRUE(hints.allowed.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")));
    }
}

// Saves a screenshot into the folder QUILLET_SCREENSHOT_DIR names, for a person to look at.
void KeepScreenshot(const QString& name)
{
    if (qEnvironmentVariableIsSet("QUILLET_SCREENSHOT_DIR"))
        Screenshot().save(qEnvironmentVariable("QUILLET_SCREENSHOT_DIR") + u'/' + name);
}

TEST_F(RealWindowTest, theFrameAndTheDialogsOfferNoMaximiseAndTheDialogsNoMinimise)
{
    struct Dialog
    {
        const char* what;
        QString menu;
        QString item;
        QString title;
        QString screenshot;
    };
    struct Locale
    {
        QString lang;
        QString suffix; // of the screenshots
        std::vector<Dialog> dialogs;
    };
    const Locale locales[] = {
        {QStringLiteral("ja_JP.UTF-8"),
         QStringLiteral("ja"),
         {{"preferences", QStringLiteral("alt+p"), QStringLiteral("e"), QStringLiteral("^環境設定$"),
           QStringLiteral("frame-preferences")},
          {"About box", QStringLiteral("alt+h"), QStringLiteral("a"), QStringLiteral("のバージョン情報$"),
           QStringLiteral("frame-about")}}},
        {QStringLiteral("en_US.UTF-8"),
         QStringLiteral("en"),
         {{"preferences", QStringLiteral("alt+s"), QStringLiteral("p"), QStringLiteral("^Preferences$"),
           QStringLiteral("frame-preferences")},
          {"About box", QStringLiteral("alt+h"), QStringLiteral("a"), QStringLiteral("^About Mirolo Quillet$"),
           QStringLiteral("frame-about")}}},
    };
    for (const Locale& locale : locales) {
        SCOPED_TRACE(locale.lang.toStdString());
        QFile::remove(profile); // each start is a first run, with its notice
        QProcess& program = Start({}, locale.lang);
        // First run: the frame and the printer notice, a message box.
        ASSERT_FALSE(WaitForWindows(program, 2).isEmpty());
        const QStringList windows = WindowsOf(program);
        ASSERT_EQ(windows.size(), 2);
        const QString frame = windows.front();
        ExpectFrameOffers(QStringLiteral("message box"), ReadFrameHints(windows.back()), false);
        ExpectFrameOffers(QStringLiteral("main window"), ReadFrameHints(frame), true);
        KeepScreenshot(QStringLiteral("frame-message-box-%1.png").arg(locale.suffix));
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntil([&] { return WindowsOf(program).size() == 1; })) << "Enter closes the notice";

        for (const Dialog& dialog : locale.dialogs) {
            SCOPED_TRACE(dialog.what);
            Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), frame});
            Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), dialog.menu});
            QThread::msleep(300);
            Xdotool({QStringLiteral("key"), dialog.item});
            QStringList shown;
            ASSERT_TRUE(WaitUntil([&] {
                shown = WindowsOf(program, dialog.title);
                return !shown.isEmpty();
            })) << "the dialog opens from its menu";
            QThread::msleep(300); // drawn before the screenshot
            ExpectFrameOffers(QString::fromLatin1(dialog.what), ReadFrameHints(shown.front()), false);
            KeepScreenshot(QStringLiteral("%1-%2.png").arg(dialog.screenshot, locale.suffix));
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            EXPECT_TRUE(WaitUntil([&] { return WindowsOf(program, dialog.title).isEmpty(); })) << "Esc closes it";
        }

        CloseWithTheMenu(frame);
        int exitCode = -1;
        ASSERT_TRUE(WaitForExit(program, exitCode));
        EXPECT_EQ(exitCode, 0);
    }
}

TEST_F(RealWindowTest, theMenusSpeakTheLocalesLanguage)
{
    struct Popup
    {
        QString key;
        QString name; // as its open popup names itself
    };
    const struct
    {
        QString lang;
        std::vector<Popup> popups;
    } locales[] = {
        {QStringLiteral("ja_JP.UTF-8"),
         {{QStringLiteral("alt+f"), QStringLiteral("ファイル(F)")},
          {QStringLiteral("alt+e"), QStringLiteral("編集(E)")},
          {QStringLiteral("alt+v"), QStringLiteral("表示(V)")},
          {QStringLiteral("alt+p"), QStringLiteral("設定(P)")},
          {QStringLiteral("alt+h"), QStringLiteral("ヘルプ(H)")}}},
        {QStringLiteral("en_US.UTF-8"),
         {{QStringLiteral("alt+f"), QStringLiteral("File")},
          {QStringLiteral("alt+e"), QStringLiteral("Edit")},
          {QStringLiteral("alt+v"), QStringLiteral("View")},
          {QStringLiteral("alt+s"), QStringLiteral("Settings")},
          {QStringLiteral("alt+h"), QStringLiteral("Help")}}},
        // Any other language is spoken in English.
        {QStringLiteral("de_DE.UTF-8"), {{QStringLiteral("alt+f"), QStringLiteral("File")}}},
    };
    for (const auto& locale : locales) {
        SCOPED_TRACE(locale.lang.toStdString());
        QFile::remove(profile);
        QProcess& program = Start({}, locale.lang);
        ASSERT_FALSE(WaitForWindows(program, 2).isEmpty()) << "the window and the first run's notice";
        const QString frame = WindowsOf(program).front();
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntil([&] { return WindowsOf(program).size() == 1; })) << "Enter closes the notice";
        for (const Popup& popup : locale.popups) {
            SCOPED_TRACE(popup.name.toStdString());
            Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), frame});
            Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), popup.key});
            const QString name = u'^' + QRegularExpression::escape(popup.name) + u'$';
            EXPECT_TRUE(WaitUntil([&] { return !WindowsOf(program, name).isEmpty(); })) << "its key opens the menu";
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            EXPECT_TRUE(WaitUntil([&] { return WindowsOf(program, name).isEmpty(); })) << "Esc closes it";
        }
        CloseWithTheMenu(frame);
        int exitCode = -1;
        ASSERT_TRUE(WaitForExit(program, exitCode));
        EXPECT_EQ(exitCode, 0);
    }
}

// A photo that takes the loader seconds: about 190 megapixels of baseline JPEG at quality
// 100 with full-resolution colour, under noise that leaves the coder little to squeeze, and
// a restart marker after every block. However the decoder reduces the picture, it must
// read every coefficient, and the markers keep its fast path from running long.
QString WriteSlowPhoto(const QString& path)
{
    constexpr JDIMENSION kWidth = 16000;
    constexpr JDIMENSION kHeight = 12000;
    const QByteArray name = QFile::encodeName(path);
    FILE* file = std::fopen(name.constData(), "wb");
    if (file == nullptr)
        return {};
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    // The library's own error exit ends the test on an error, which only a full disk gives.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = kWidth;
    jpeg.image_height = kHeight;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 100, TRUE);
    for (int c = 0; c < 3; ++c) {
        jpeg.comp_info[c].h_samp_factor = 1;
        jpeg.comp_info[c].v_samp_factor = 1;
    }
    jpeg.restart_interval = 1;
    jpeg.dct_method = JDCT_IFAST;
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> row(3 * kWidth);
    for (JDIMENSION y = 0; y < kHeight; ++y) {
        for (JDIMENSION x = 0; x < kWidth; ++x) {
            std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            const std::uint32_t across = x * 120 / kWidth;
            const std::uint32_t down = y * 120 / kHeight;
            row[3 * x] = static_cast<JSAMPLE>(40 + across + (h & 15));
            row[3 * x + 1] = static_cast<JSAMPLE>(60 + down + ((h >> 8) & 15));
            row[3 * x + 2] = static_cast<JSAMPLE>(160 - across / 2 + ((h >> 16) & 15));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    const bool written = std::fclose(file) == 0;
    return written ? path : QString();
}

TEST_F(RealWindowTest, aStartRightAfterClosingDuringALongLoadOpensItsWindow)
{
    const QString large = WriteSlowPhoto(dir.filePath(QStringLiteral("large.jpg")));
    ASSERT_FALSE(large.isEmpty()) << "the large photo could not be written";
    AppSettings settings;
    LoadSettings(settings, profile);
    ASSERT_TRUE(SaveSettings(settings, profile));

    QProcess& closing = Start({large});
    const QString window = WaitForWindows(closing);
    ASSERT_FALSE(window.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(WaitUntil([&] { return WindowsOf(closing).isEmpty(); }));

    QProcess& next = Start();
    const QString nextWindow = WaitForWindows(next);
    EXPECT_FALSE(nextWindow.isEmpty()) << "the start right after the close shows its own window";
    int exitCode = -1;
    ASSERT_TRUE(WaitForExit(closing, exitCode));
    EXPECT_EQ(exitCode, 0);
    if (!nextWindow.isEmpty()) {
        CloseWithTheMenu(nextWindow);
        ASSERT_TRUE(WaitForExit(next, exitCode));
        EXPECT_EQ(exitCode, 0);
    }
}


// --- What a screen reader sees ------------------------------------------------------

// A session bus of the test's own, on which the screen reader's registry starts when the
// program asks for it, and the tree the registry gives of the program.
class AccessibilityBus
{
public:
    AccessibilityBus()
    {
        if (!QFileInfo::exists(kTreeReader) || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            problem_ = QStringLiteral("dbus-daemon or python3-pyatspi is not installed");
            return;
        }
        QProcess probe;
        probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
            problem_ = QStringLiteral("python3-pyatspi is not installed");
            return;
        }
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray line;
        while (!line.contains('\n') && daemon_.waitForReadyRead(10000))
            line += daemon_.readAllStandardOutput();
        address_ = QString::fromLocal8Bit(line).trimmed();
        if (address_.isEmpty())
            problem_ = QStringLiteral("no session bus could be started");
    }

    ~AccessibilityBus()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000))
                daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    QString Problem() const { return problem_; }

    // What a program needs to be seen: this bus, and the toolkit's bridge switched on.
    void AddTo(QProcessEnvironment& environment) const
    {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    // The program's accessible objects, one JSON object a line; empty while it is not seen.
    QString Tree() const
    {
        QProcess reader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        AddTo(environment);
        reader.setProcessEnvironment(environment);
        reader.start(kPython, {kTreeReader, QStringLiteral("Mirolo Quillet")});
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
            return {};
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

private:
    static inline const QString kPython = QStringLiteral("/usr/bin/python3");
    static inline const QString kTreeReader = QStringLiteral(QUILLET_SOURCE_DIR "/tests/desktop/at_spi_tree.py");
    QProcess daemon_;
    QString address_;
    QString problem_;
};

struct AccessibleNode
{
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QStringList states;
};

std::vector<AccessibleNode> ParseTree(const QString& tree)
{
    std::vector<AccessibleNode> nodes;
    for (const QString& line : tree.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject row = QJsonDocument::fromJson(line.toUtf8()).object();
        AccessibleNode node;
        node.depth = row.value(QStringLiteral("depth")).toInt();
        node.role = row.value(QStringLiteral("role")).toString();
        node.name = row.value(QStringLiteral("name")).toString();
        node.description = row.value(QStringLiteral("description")).toString();
        for (const QJsonValue& state : row.value(QStringLiteral("states")).toArray())
            node.states.append(state.toString());
        nodes.push_back(node);
    }
    return nodes;
}

// Keeps a text for a person to read beside the screenshots.
void KeepText(const QString& name, const QString& text)
{
    if (!qEnvironmentVariableIsSet("QUILLET_SCREENSHOT_DIR"))
        return;
    QFile file(qEnvironmentVariable("QUILLET_SCREENSHOT_DIR") + u'/' + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

TEST_F(RealWindowTest, aScreenReaderReadsTheLabelTheMenusAndThePreferences)
{
    AccessibilityBus bus;
    if (!bus.Problem().isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << bus.Problem().toStdString();
        GTEST_SKIP() << bus.Problem().toStdString();
    }
    bus.AddTo(environment);
    QProcess& program = Start({kSamplePhoto}, QStringLiteral("ja_JP.UTF-8"));
    const QString window = WaitForWindows(program, 2);
    ASSERT_FALSE(window.isEmpty());
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntil([&] { return WindowsOf(program).size() == 1; }));
    const WindowView loaded = WaitForView(ShowsPhoto);
    ASSERT_TRUE(ShowsPhoto(loaded));
    // To the title field with the keyboard, as a screen reader's user goes, until the
    // reader says the field has the focus.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    const auto titleFocused = [&bus] {
        const std::vector<AccessibleNode> nodes = ParseTree(bus.Tree());
        return std::any_of(nodes.begin(), nodes.end(), [](const AccessibleNode& node) {
            return node.role == QStringLiteral("text") && node.name == QString::fromUtf16(u"題名") &&
                   node.states.contains(QStringLiteral("focused"));
        });
    };
    for (int step = 0; step < 8 && !titleFocused(); ++step) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QThread::msleep(200);
    }
    ASSERT_TRUE(titleFocused()) << "Tab reaches the title field";
    Xdotool({QStringLiteral("type"), QStringLiteral("Sunset")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    // The form: the preview is named and says the label's texts.
    QString tree;
    const auto preview = [](const std::vector<AccessibleNode>& nodes) {
        const auto found = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& node) {
            return node.name == QString::fromUtf16(u"ラベルのプレビュー");
        });
        return found == nodes.end() ? std::optional<AccessibleNode>() : std::optional<AccessibleNode>(*found);
    };
    ASSERT_TRUE(WaitUntil([&] {
        tree = bus.Tree();
        const std::optional<AccessibleNode> node = preview(ParseTree(tree));
        return node && node->description.contains(QStringLiteral("Sunset"));
    })) << "the preview tells its texts:\n"
        << tree.toStdString();
    KeepText(QStringLiteral("at-spi-form.txt"), tree);
    const std::vector<AccessibleNode> form = ParseTree(tree);
    const QStringList said = preview(form)->description.split(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral("Title: Sunset"))) << said.join(u'|').toStdString();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const QString& line) { return line.contains(u"mm"); }))
        << "the shooting information: " << said.join(u'|').toStdString();
    int menuItems = 0;
    for (const AccessibleNode& node : form) {
        if (node.role != QStringLiteral("menu item"))
            continue;
        ++menuItems;
        EXPECT_FALSE(node.name.contains(u'\t')) << node.name.toStdString();
    }
    EXPECT_GT(menuItems, 15);
    EXPECT_TRUE(std::any_of(form.begin(), form.end(), [](const AccessibleNode& node) {
        return node.role == QStringLiteral("menu item") && node.name == QString::fromUtf16(u"開く(O)...");
    }));

    // The menus as a user sees them, one with disabled items.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    for (const char* menu : {"file", "edit"}) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                 QStringLiteral("alt+") + QLatin1Char(menu[0])});
        QThread::msleep(500);
        KeepScreenshot(QStringLiteral("menu-%1.png").arg(QLatin1String(menu)));
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QThread::msleep(300);
    }

    // The preferences: check boxes and radio buttons with their states.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+p")});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("e")});
    ASSERT_TRUE(WaitUntil([&] { return !WindowsOf(program, QStringLiteral("^環境設定$")).isEmpty(); }));
    std::vector<AccessibleNode> preferences;
    ASSERT_TRUE(WaitUntil([&] {
        tree = bus.Tree();
        preferences = ParseTree(tree);
        return std::count_if(preferences.begin(), preferences.end(), [](const AccessibleNode& node) {
                   return node.role == QStringLiteral("check box");
               }) == 16;
    })) << "the sixteen field check boxes are check boxes:\n"
        << tree.toStdString();
    KeepText(QStringLiteral("at-spi-preferences.txt"), tree);
    int checked = 0;
    std::vector<AccessibleNode> radios;
    for (const AccessibleNode& node : preferences) {
        if (node.role == QStringLiteral("check box")) {
            EXPECT_FALSE(node.name.isEmpty());
            checked += node.states.contains(QStringLiteral("checked")) ? 1 : 0;
        } else if (node.role == QStringLiteral("radio button")) {
            radios.push_back(node);
        }
    }
    EXPECT_GT(checked, 0) << "the fields shown by default are checked";
    EXPECT_LT(checked, 16) << "and the others are not";
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[0].name, QStringLiteral("mm"));
    EXPECT_TRUE(radios[0].states.contains(QStringLiteral("checked"))) << "millimetres by default";
    EXPECT_FALSE(radios[1].states.contains(QStringLiteral("checked")));
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(WaitUntil([&] { return WindowsOf(program, QStringLiteral("^環境設定$")).isEmpty(); }));

    CloseWithTheMenu(window);
    int exitCode = -1;
    ASSERT_TRUE(WaitForExit(program, exitCode));
    EXPECT_EQ(exitCode, 0);
}

// A window's place and size on the screen in the server's pixels, inside its frame.
QRect WindowGeometry(const QString& window)
{
    const std::optional<QString> shell = DesktopEnvironment::Run(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return {};
    QRect geometry;
    for (const QString& line : shell->split(u'\n', Qt::SkipEmptyParts)) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(QStringLiteral("X=")))
            geometry.moveLeft(value);
        else if (line.startsWith(QStringLiteral("Y=")))
            geometry.moveTop(value);
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            geometry.setWidth(value);
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            geometry.setHeight(value);
    }
    return geometry;
}

TEST_F(RealWindowTest, atTwiceTheScaleOnA1280By800ScreenThePreferencesStayOnTheScreen)
{
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    AppSettings settings;
    LoadSettings(settings, profile);
    ASSERT_TRUE(SaveSettings(settings, profile));
    QProcess& program = Start({}, QStringLiteral("ja_JP.UTF-8"));
    const QString window = WaitForWindows(program);
    ASSERT_FALSE(window.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+p")});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("e")});
    QStringList shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = WindowsOf(program, QStringLiteral("^環境設定$"));
        return !shown.isEmpty();
    }));
    QThread::msleep(500);
    KeepScreenshot(QStringLiteral("preferences-2x-1280x800.png"));
    const QRect dialog = WindowGeometry(shown.front());
    ASSERT_FALSE(dialog.isEmpty());
    const QRect screen(0, 0, 1280, 800);
    EXPECT_TRUE(screen.contains(dialog)) << "the dialog at " << dialog.x() << "," << dialog.y() << " "
                                         << dialog.width() << "x" << dialog.height() << " leaves the screen";
    // Limited to the screen, it is still a dialog: no minimise, no maximise, no resizing.
    ExpectFrameOffers(QStringLiteral("preferences at twice the scale"), ReadFrameHints(shown.front()), false);
    // Enter is OK, which is there to be pressed.
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(WaitUntil([&] { return WindowsOf(program, QStringLiteral("^環境設定$")).isEmpty(); }));
    CloseWithTheMenu(window);
    int exitCode = -1;
    ASSERT_TRUE(WaitForExit(program, exitCode));
    EXPECT_EQ(exitCode, 0);
}

// A window closed at twice the scale opens at the same place of the screen at the
// normal scale: its corner is kept in the screen's own pixels.
TEST_F(RealWindowTest, aPositionSavedAtOneScaleOpensAtTheSamePlaceAtAnother)
{
    AppSettings settings;
    LoadSettings(settings, profile);
    settings.windowLeft = 40;
    settings.windowTop = 30;
    ASSERT_TRUE(SaveSettings(settings, profile));
    QRect placed[2];
    const char* const scales[] = {"2", "1"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(scales[run]);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scales[run]));
        QProcess& program = Start();
        const QString window = WaitForWindows(program);
        ASSERT_FALSE(window.isEmpty());
        QThread::msleep(500);
        placed[run] = WindowGeometry(window);
        CloseWithTheMenu(window);
        int exitCode = -1;
        ASSERT_TRUE(WaitForExit(program, exitCode));
        EXPECT_EQ(exitCode, 0);
    }
    EXPECT_LE((placed[0].topLeft() - placed[1].topLeft()).manhattanLength(), 2)
        << placed[0].x() << "," << placed[0].y() << " at twice the scale, " << placed[1].x() << "," << placed[1].y()
        << " at the normal one";
}

} // namespace

#include "ui/QuilletApp.h"

#include "ui/AboutDlg.h"
#include "platform/ExitStatus.h"
#include "ui/MainFrame.h"
#include "settings/SettingsStore.h"
#include "ui/QuilletView.h"
#include "ui/MessageBox.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr int kPrinterNotice = 307;
constexpr int kCannotOpenFile = 520;

// What a later start sends to the running window.
constexpr char kActivateMessage[] = "activate\n";
// A later start waits this long for the running window to take its message; the
// socket is local, so this is only reached when that program hangs.
constexpr int kActivateWaitMs = 1000;

CQuilletApp* g_theApp = nullptr;

// The photo of the command line must be a file that can be read. Only regular files
// are opened, so that a FIFO or a device named by mistake cannot stall the start.
bool CanOpenForReading(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

WindowPlacement PlaceMainWindow(QPoint saved, const QRect& screen, QSize window)
{
    // Measured from the primary screen's own corner, which on this desktop need not be
    // the desktop's origin; the right and bottom edges themselves still count as on it.
    const QPoint onScreen = saved - screen.topLeft();
    const bool offScreen = onScreen.x() < 0 || onScreen.x() > screen.width() || onScreen.y() < 0 ||
                           onScreen.y() > screen.height();
    if (!offScreen)
        return WindowPlacement{saved, false};
    // C++ integer division truncates toward zero, also for a window larger than the screen.
    const QPoint centred((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
    return WindowPlacement{screen.topLeft() + centred, true};
}

QString InstanceKey(const QString& title)
{
    // The user's runtime folder is private to the user, so nobody else can put a socket
    // of this name in the way; the shared temporary folder, where the name alone would
    // land, is only the fallback, with the user's number in the name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(title);
    return QStringLiteral("%1-%2").arg(title).arg(::getuid());
}

SingleInstanceGuard::SingleInstanceGuard(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::Claim()
{
    if (server_ != nullptr)
        return true;
    // Two starts at the same moment would both find nobody listening and both open a
    // window; the lock lets one of them look and listen before the other looks.
    QLockFile lock(QDir::temp().filePath(key_ + QStringLiteral(".lock")));
    // A lock still held after the wait belongs to a start that hangs; this one goes on.
    static_cast<void>(lock.tryLock(kActivateWaitMs));
    {
        QLocalSocket socket;
        socket.connectToServer(key_);
        if (socket.waitForConnected(kActivateWaitMs)) {
            socket.write(kActivateMessage);
            socket.waitForBytesWritten(kActivateWaitMs);
            socket.disconnectFromServer();
            return false;
        }
    }
    // Nobody answered: a socket left by a program that did not end normally is stale.
    QLocalServer::removeServer(key_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &SingleInstanceGuard::OnNewConnection);
    // Without the server the program still runs; later starts then open their own window.
    if (!server->listen(key_)) {
        delete server;
        return true;
    }
    server_ = server;
    return true;
}

void SingleInstanceGuard::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The message is only a knock: whatever arrives asks for the window once.
        const auto answer = [this, socket] {
            if (socket->readAll().isEmpty())
                return;
            socket->disconnect(this);
            socket->disconnectFromServer();
            emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        if (socket->bytesAvailable() > 0)
            answer();
    }
}

CQuilletApp::CQuilletApp()
{
    g_theApp = this;
}

CQuilletApp::~CQuilletApp()
{
    frame_.reset();
    if (g_theApp == this)
        g_theApp = nullptr;
}

CQuilletApp* CQuilletApp::Instance()
{
    return g_theApp;
}

bool CQuilletApp::InitInstance(const StartOptions& options)
{
    const QString title = LoadResString(Ids::kAppTitle);
    QCoreApplication::setApplicationName(title);

    // Another window of this user already runs: it comes to the front, and this start
    // writes nothing at exit. A photo named here is not passed on.
    instanceGuard_ = std::make_unique<SingleInstanceGuard>(
        options.instanceKey.isEmpty() ? InstanceKey(title) : options.instanceKey);
    if (!instanceGuard_->Claim()) {
        instanceGuard_.reset();
        profilePath.clear();
        return false;
    }
    connect(instanceGuard_.get(), &SingleInstanceGuard::activationRequested, this, &CQuilletApp::BringToFront);

    profilePath = ResolveProfilePath(options.settingsOption);
    LoadSettings(settings, profilePath);

    // The photo of the command line is checked before the window is made; one that cannot
    // be read ends the start, and the settings just loaded are written back at exit as
    // they were read (a form that was built would hand its unplaced corner to them).
    if (!options.photoPath.isEmpty() && !CanOpenForReading(options.photoPath)) {
        ShowMessageBox(nullptr, LoadResString(kCannotOpenFile).arg(options.photoPath), MessageIcon::Warning);
        exitStatus_ = kExitUnusable;
        return false;
    }

    frame_ = std::make_unique<CMainFrame>(settings);

    PlaceAndShowMainWindow();

    // First run: the user learns once, with the window in view, where the printer is chosen.
    if (!QFileInfo::exists(profilePath))
        ShowMessageBox(frame_.get(), LoadResString(kPrinterNotice), MessageIcon::Information);

    if (!options.photoPath.isEmpty())
        frame_->GetActiveView()->OpenCommandLinePhoto(options.photoPath);
    return true;
}

void CQuilletApp::PlaceAndShowMainWindow()
{
    // The window's frame is known once its native window exists; it belongs to the size
    // that is centred.
    frame_->winId();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenArea = screen != nullptr ? screen->geometry() : QRect();
    const WindowPlacement placement =
        PlaceMainWindow(QPoint(settings.windowLeft, settings.windowTop), screenArea, frame_->frameGeometry().size());
    frame_->move(placement.topLeft);
    if (placement.centred) {
        settings.windowLeft = placement.topLeft.x();
        settings.windowTop = placement.topLeft.y();
    }
    frame_->show();
}

void CQuilletApp::BringToFront()
{
    if (!frame_)
        return;
    frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
}

int CQuilletApp::ExitInstance()
{
    // Destroying the window lets the form copy the lens list and the window's corner
    // into the settings before they are written.
    frame_.reset();
    if (!profilePath.isEmpty())
        SaveSettings(settings, profilePath);
    settings.captionFont.reset();
    settings.infoFont.reset();
    settings.authorFont.reset();
    settings.titleFont.reset();
    instanceGuard_.reset();
    return exitStatus_;
}

void CQuilletApp::OnAppAbout()
{
    CAboutDlg dialog(frame_.get());
    dialog.DoModal();
}

#include "ui/QuilletApp.h"

#include "draw/DarkPalette.h"
#include "platform/ExitStatus.h"
#include "platform/PathBytes.h"
#include "res/FileWriteReason.h"
#include "res/StringTable.h"
#include "settings/SettingsStore.h"
#include "ui/AboutDlg.h"
#include "ui/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/QuilletView.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QLockFile>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a later start sends to the running window: one line, "activate", or "open" and
// the photo's path as the file system's bytes in base64 (a path may hold any byte but 0).
constexpr char kActivateMessage[] = "activate";
constexpr char kOpenMessage[] = "open ";
// A knock longer than this is no knock of ours.
constexpr qint64 kMaxKnockBytes = 64 * 1024;
// A later start waits this long for the running window to take its message; the
// socket is local, so this is only reached when that program hangs.
constexpr int kActivateWaitMs = 1000;
// A later start sends its one line at once; a connection that has not within this time is
// closed, so that nothing holds the running window's descriptors.
constexpr int kKnockWaitMs = 2000;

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

// A folder of this user's that nobody else can enter or change: a folder itself (not a
// link to one), owned by this user, with no permission for the group or others.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// True when the other end of the local socket `fd` runs as this user.
bool PeerIsThisUser(qintptr fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return fd >= 0 && ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

// What lies where a running window would listen.
enum class KeyHolder { None, Ours, Foreign };

KeyHolder HolderOf(const QString& key)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(key).constData(), &info) != 0)
        return errno == ENOENT ? KeyHolder::None : KeyHolder::Foreign;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() ? KeyHolder::Ours : KeyHolder::Foreign;
}

} // namespace

QPoint CentredCorner(const QRect& screen, QSize window)
{
    // C++ integer division truncates toward zero; a window that does not fit would start
    // above or left of the screen, where its title bar cannot be reached.
    const int left = std::max(0, (screen.width() - window.width()) / 2);
    const int top = std::max(0, (screen.height() - window.height()) / 2);
    return screen.topLeft() + QPoint(left, top);
}

WindowPlacement PlaceMainWindow(QPoint saved, QSize window, const QRect& primary, const QList<QRect>& screens)
{
    // The screen that holds the saved corner; its right and bottom edges still count as
    // on it, so a corner there is judged by the window that would hang off it.
    QRect holder;
    for (const QRect& screen : screens.isEmpty() ? QList<QRect>{primary} : screens) {
        const QPoint onScreen = saved - screen.topLeft();
        if (onScreen.x() >= 0 && onScreen.x() <= screen.width() && onScreen.y() >= 0 &&
            onScreen.y() <= screen.height()) {
            holder = screen;
            break;
        }
    }
    if (!holder.isEmpty() && holder.contains(QRect(saved, window)))
        return WindowPlacement{saved, false};
    return WindowPlacement{CentredCorner(holder.isEmpty() ? primary : holder, window), true};
}

QString InstanceFolder()
{
    // The user's runtime folder, when it is private as it should be (under su or sudo it
    // may still be the first user's).
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    // Else a folder of our own in the temporary folder. Anybody may have made one of that
    // name first, so one that is there counts only when it is ours and private.
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/quillet-" + QByteArray::number(::geteuid());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? QFile::decodeName(folder) : QString();
}

QString InstanceKey(const QString& title)
{
    const QString folder = InstanceFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + title;
}

SingleInstanceGuard::SingleInstanceGuard(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::Claim(const QString& photoPath)
{
    if (server_ != nullptr)
        return true;
    // Without a private place for the key this program runs on its own rather than knock
    // where another user could answer, or listen where another user could knock.
    if (!QDir::isAbsolutePath(key_))
        return true;
    // Two starts at the same moment would both find nobody listening and both open a
    // window; the lock lets one of them look and listen before the other looks.
    QLockFile lock(key_ + QStringLiteral(".lock"));
    // A lock still held after the wait belongs to a start that hangs; this one goes on.
    static_cast<void>(lock.tryLock(kActivateWaitMs));
    const KeyHolder holder = HolderOf(key_);
    // Something of another user's (or no socket) in the key's place is neither knocked on
    // nor removed.
    if (holder == KeyHolder::Foreign)
        return true;
    if (holder == KeyHolder::Ours) {
        QLocalSocket socket;
        socket.connectToServer(key_);
        if (socket.waitForConnected(kActivateWaitMs)) {
            // The photo's path goes only to a program of this user's.
            if (!PeerIsThisUser(socket.socketDescriptor())) {
                socket.abort();
                return true;
            }
            QByteArray knock = kActivateMessage;
            if (!photoPath.isEmpty())
                knock = kOpenMessage + PathToBytes(photoPath).toBase64();
            socket.write(knock + '\n');
            socket.waitForBytesWritten(kActivateWaitMs);
            socket.disconnectFromServer();
            return false;
        }
        // Nobody answered: a socket left by a program that did not end normally is stale.
        QLocalServer::removeServer(key_);
    }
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

void SingleInstanceGuard::Release()
{
    if (server_ == nullptr)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

void SingleInstanceGuard::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only a start of this user's is heard; whoever else reached the socket is let go.
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A connection that says nothing is not held open.
        QTimer::singleShot(kKnockWaitMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // One line asks for the window once, with the photo it names.
        const auto answer = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxKnockBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxKnockBytes).trimmed();
            socket->disconnect(this);
            socket->disconnectFromServer();
            QString photoPath;
            if (line.startsWith(kOpenMessage))
                photoPath = PathFromBytes(QByteArray::fromBase64(line.mid(qsizetype(sizeof kOpenMessage) - 1)));
            emit activationRequested(photoPath);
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

namespace {

// One colour per role: what enabled parts use (active and inactive windows alike) and what
// disabled ones use. Disabled texts sit between their ground and the enabled text, so
// they read as dimmer everywhere; the 3-D shades stay dark, so no light etching shows.
struct RoleColours
{
    QPalette::ColorRole role;
    QColor enabled;
    QColor disabled;
};

void SetRoles(QPalette& palette, std::initializer_list<RoleColours> roles)
{
    for (const RoleColours& row : roles) {
        palette.setColor(QPalette::Active, row.role, row.enabled);
        palette.setColor(QPalette::Inactive, row.role, row.enabled);
        palette.setColor(QPalette::Disabled, row.role, row.disabled);
    }
}

constexpr QColor kDimText{150, 150, 150};    // disabled text on the dark grounds
constexpr QColor kDimFieldText{180, 180, 180}; // disabled text on the mid-grey fields
constexpr QColor kHighlight{38, 92, 158};      // the selection: light text on a dark blue

} // namespace

QPalette DarkLookPalette()
{
    QPalette dark;
    SetRoles(dark, {
                       {QPalette::Window, DarkPalette::kBackground, DarkPalette::kBackground},
                       {QPalette::WindowText, DarkPalette::kText, kDimText},
                       {QPalette::Base, DarkPalette::kField, DarkPalette::kField},
                       {QPalette::AlternateBase, DarkPalette::kPanel, DarkPalette::kPanel},
                       {QPalette::Text, DarkPalette::kText, kDimFieldText},
                       {QPalette::PlaceholderText, kDimFieldText, QColor(160, 160, 160)},
                       {QPalette::Button, DarkPalette::kPanel, DarkPalette::kPanel},
                       {QPalette::ButtonText, DarkPalette::kText, kDimText},
                       {QPalette::BrightText, QColor(255, 255, 255), kDimText},
                       {QPalette::Highlight, kHighlight, DarkPalette::kPanel},
                       {QPalette::HighlightedText, QColor(255, 255, 255), kDimText},
                       {QPalette::Light, QColor(110, 110, 110), QColor(96, 96, 96)},
                       {QPalette::Midlight, QColor(96, 96, 96), QColor(88, 88, 88)},
                       {QPalette::Mid, QColor(64, 64, 64), QColor(64, 64, 64)},
                       {QPalette::Dark, QColor(50, 50, 50), QColor(50, 50, 50)},
                       {QPalette::Shadow, QColor(20, 20, 20), QColor(20, 20, 20)},
                       {QPalette::ToolTipBase, DarkPalette::kPanel, DarkPalette::kPanel},
                       {QPalette::ToolTipText, DarkPalette::kText, kDimText},
                       {QPalette::Link, QColor(140, 180, 255), kDimText},
                       {QPalette::LinkVisited, QColor(190, 160, 255), kDimText},
                   });
    return dark;
}

QPalette DarkMenuPalette()
{
    // Menus draw their ground from the field colour, which would make them the lightest
    // part of the window; they take the panels' colour and the texts of the dark ground.
    QPalette menu = DarkLookPalette();
    SetRoles(menu, {
                       {QPalette::Base, DarkPalette::kPanel, DarkPalette::kPanel},
                       {QPalette::Window, DarkPalette::kPanel, DarkPalette::kPanel},
                       {QPalette::Text, DarkPalette::kText, kDimText},
                   });
    return menu;
}

void ApplyDarkLook()
{
    // The stock parts (push buttons, scroll bars, the combo boxes' arrows, lists, menus and
    // the toolkit's own dialogs) take the dark colours of the custom-drawn controls. The
    // style that draws from the palette alone is used, so no desktop theme puts light
    // parts back.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(DarkLookPalette());
    QApplication::setPalette(DarkMenuPalette(), "QMenu");
}

bool UseLanguage(Language language)
{
    SetLanguage(language);
    // The toolkit's own dialogs and buttons (open, print, message boxes) speak the
    // interface's language, and so do the numbers and sizes they show.
    static QTranslator* translator = nullptr;
    if (translator != nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    const QLocale locale = language == Language::kJapanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                                           : QLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(locale);
    if (language == Language::kEnglish)
        return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

bool CQuilletApp::InitInstance(const StartOptions& options)
{
    const QString title = LoadResString(Ids::kAppTitle);
    QCoreApplication::setApplicationName(title);
    // Docks and task bars match the window to its launcher by this name (and, on X11, by
    // the window's class, which is the application name: the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.miroloquillet.Quillet"));
    QApplication::setWindowIcon(ProgramIcon());
    ApplyDarkLook();

    // Another window of this user already runs: it comes to the front and opens the photo
    // named here, as its Open command would ("Open with" from a file manager); this start
    // writes nothing at exit. The running window has another working folder, so it gets
    // the path whole.
    instanceGuard_ = std::make_unique<SingleInstanceGuard>(options.instanceKey.isEmpty() ? InstanceKey(title)
                                                                                         : options.instanceKey);
    const QString handedPath = options.photoPath.isEmpty() || QDir::isAbsolutePath(options.photoPath)
                                   ? options.photoPath
                                   : QDir::currentPath() + u'/' + options.photoPath;
    if (!instanceGuard_->Claim(handedPath)) {
        instanceGuard_.reset();
        profilePath.clear();
        return false;
    }
    connect(instanceGuard_.get(), &SingleInstanceGuard::activationRequested, this, &CQuilletApp::BringToFront);

    profilePath = ResolveProfilePath(options.settingsOption);
    LoadSettings(settings, profilePath);
    UseLanguage(LanguageForChoice(settings.language));

    // The photo of the command line is checked before the window is made; one that cannot
    // be read ends the start, and the settings just loaded are written back at exit as
    // they were read (a form that was built would hand its unplaced corner to them).
    if (!options.photoPath.isEmpty() && !CanOpenForReading(options.photoPath)) {
        ShowMessageBox(nullptr, LoadResString(Ids::kCannotOpenFile).arg(options.photoPath), MessageIcon::Warning);
        exitStatus_ = kExitUnusable;
        return false;
    }

    frame_ = std::make_unique<CMainFrame>(settings);
    connect(frame_.get(), &CMainFrame::closed, this, &CQuilletApp::OnMainWindowClosed);

    PlaceAndShowMainWindow();

    // First run: the user learns once, with the window in view, where the printer is chosen.
    if (!QFileInfo::exists(profilePath))
        ShowMessageBox(frame_.get(), LoadResString(Ids::kPrinterNotice), MessageIcon::Information);

    if (!options.photoPath.isEmpty())
        frame_->GetActiveView()->OpenCommandLinePhoto(options.photoPath);
    return true;
}

void CQuilletApp::PlaceAndShowMainWindow()
{
    // The corner is placed before the native window exists, so that the window manager
    // takes it as the frame's corner, the one the close saves; placed later, it would
    // be the inside's, and every start would open the frame's height further up.
    const QSize frameSize = frame_->frameGeometry().size();
    const bool centred = PlaceMainWindowOn(frameSize);
    // The frame's size is known only once the window manager has framed the window: a
    // window centred without it is centred again then.
    recentreWhenFramed_ = centred && frameSize == frame_->size();
    frame_->installEventFilter(this);
    frame_->show();
}

namespace {

// The screen a saved corner belongs to: the one of its name, else the primary.
const QScreen* SavedScreen(const QString& name)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (!name.isEmpty() && screen->name() == name)
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

void CQuilletApp::KeepCorner(QPoint corner, const QScreen* screen)
{
    if (screen != nullptr) {
        corner = ToDevicePixels(corner, screen->geometry().topLeft(), screen->devicePixelRatio());
        settings.windowScreen = screen->name();
    }
    settings.windowLeft = corner.x();
    settings.windowTop = corner.y();
}

bool CQuilletApp::PlaceMainWindowOn(QSize frameSize)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The saved corner is in its screen's own pixels; the toolkit places in its drawing
    // pixels, which a scale makes fewer.
    QPoint saved(settings.windowLeft, settings.windowTop);
    const QScreen* savedOn = SavedScreen(settings.windowScreen);
    if (savedOn != nullptr)
        saved = FromDevicePixels(saved, savedOn->geometry().topLeft(), savedOn->devicePixelRatio());
    const WindowPlacement placement =
        PlaceMainWindow(saved, frameSize, primary != nullptr ? primary->geometry() : QRect(), screens);
    frame_->move(placement.topLeft);
    if (placement.centred)
        KeepCorner(placement.topLeft, QGuiApplication::screenAt(placement.topLeft) != nullptr
                                          ? QGuiApplication::screenAt(placement.topLeft)
                                          : primary);
    return placement.centred;
}

bool CQuilletApp::eventFilter(QObject* watched, QEvent* event)
{
    if (recentreWhenFramed_ && frame_ && watched == frame_.get() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QSize frameSize = frame_->frameGeometry().size();
        if (frameSize != frame_->size()) {
            recentreWhenFramed_ = false;
            const QScreen* screen = frame_->screen();
            if (screen != nullptr) {
                const QPoint corner = CentredCorner(screen->geometry(), frameSize);
                frame_->move(corner);
                KeepCorner(corner, screen);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void CQuilletApp::BringToFront(const QString& photoPath)
{
    if (!frame_)
        return;
    frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
    if (!photoPath.isEmpty())
        frame_->GetActiveView()->OpenCommandLinePhoto(photoPath);
}

void CQuilletApp::OnMainWindowClosed()
{
    // The settings are complete once the window is closed; they are written before the
    // key is given up, so a start right after the close reads them, and both before the
    // process waits for a running load to end.
    frame_->GetActiveView()->SaveStateToSettings();
    WriteSettings();
    if (instanceGuard_)
        instanceGuard_->Release();
}

void CQuilletApp::WriteSettings()
{
    if (settingsWritten_)
        return;
    settingsWritten_ = true;
    if (profilePath.isEmpty())
        return;
    // A save that fails loses the session's settings: say so, in the window and to a
    // terminal that started it.
    FileWriteResult failure;
    if (!SaveSettings(settings, profilePath, &failure)) {
        QTextStream(stderr) << "quillet: "
                            << LoadResString(Ids::kCliSettingsNotSaved).arg(profilePath, FileWriteReasonText(failure))
                            << Qt::endl;
        ShowMessageBox(nullptr, LoadResString(Ids::kProfileNotSaved).arg(profilePath, FileWriteReasonText(failure)),
                       MessageIcon::Warning);
    }
}

int CQuilletApp::ExitInstance()
{
    // A window that was not closed (the event loop ended otherwise) hands the lens list
    // and its corner to the settings as it is destroyed; the key goes first, so a new
    // start need not wait for the loader that the form waits for.
    if (instanceGuard_)
        instanceGuard_->Release();
    frame_.reset();
    WriteSettings();
    instanceGuard_.reset();
    return exitStatus_;
}

void CQuilletApp::OnAppAbout()
{
    CAboutDlg dialog(frame_.get());
    dialog.DoModal();
}

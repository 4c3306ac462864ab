#pragma once
// The application object: the one run of the program in its window. It keeps only one
// such run per user, owns the settings for the whole run, places the main window where
// it was last closed and writes the settings back at exit.

#include "res/StringTable.h"
#include "settings/AppSettings.h"

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QScreen;
class CMainFrame;
class QLocalServer;

// Where the main window opens. The saved corner (the frame's) is kept when the whole
// window lies on the screen that holds that corner. Otherwise the window is centred on
// that screen (on the primary one when no screen holds the corner), and a window larger
// than the screen goes to the screen's top-left corner; the new corner then becomes the
// saved one.
struct WindowPlacement
{
    QPoint topLeft;
    bool centred = false;
};
WindowPlacement PlaceMainWindow(QPoint saved, QSize window, const QRect& primary, const QList<QRect>& screens = {});
// The corner that centres `window` on `screen`, or the screen's own corner for a window
// that does not fit.
QPoint CentredCorner(const QRect& screen, QSize window);

// The folder of this user's where the running window listens: the runtime folder when it
// is private, else a folder "quillet-UID" in the temporary folder, made with no access for
// anybody else and used only when it is this user's and stays private. Empty when there
// is no such folder.
QString InstanceFolder();

// The name under which the running window answers a later start: the title, in the
// private folder above, so that two users of one machine each get their own window and
// nobody else can listen or knock. Empty (the window then runs on its own) when there is
// no private folder.
QString InstanceKey(const QString& title);

// One running program per key (the path of a socket). The first to claim a key listens on
// it; a later claim reaches the first, hands it a photo to open (or none) and fails. Both
// sides deal only with this user: a socket file of anybody else's is not knocked on, and
// a peer of another user is let go on either side. A closing program releases its key
// before it waits for anything, so that a start right after the close opens a window of
// its own. An empty or relative key claims nothing: the program runs on its own.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceGuard(QString key, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when no other program holds the key (this one now does); false when one does
    // and has been asked to come to the front and to open `photoPath` when it is not empty.
    bool Claim(const QString& photoPath = {});
    // Stops answering: a later claim then takes the key.
    void Release();

signals:
    void activationRequested(const QString& photoPath);

private:
    void OnNewConnection();

    QString key_;
    QLocalServer* server_ = nullptr;
};

// Gives the stock widgets and the toolkit's own dialogs the dark interface's colours.
void ApplyDarkLook();
// The colours of the dark look, every role in every group; menus have a palette of their own.
QPalette DarkLookPalette();
QPalette DarkMenuPalette();

// Makes `language` the language of the program's texts and of the toolkit's own dialogs and
// buttons: the toolkit's Japanese translation is installed for Japanese and taken away for
// English, whose texts are the toolkit's own. False when the system has no translation of
// the toolkit into the language (its dialogs then speak English).
bool UseLanguage(Language language);

class CQuilletApp : public QObject
{
    Q_OBJECT
public:
    struct StartOptions
    {
        QString photoPath;      // the photo named on the command line, or empty
        QString settingsOption; // --settings FILE, or empty for the usual profile
        QString instanceKey;    // empty for InstanceKey(title); tests give their own
    };

    CQuilletApp();
    ~CQuilletApp() override;
    CQuilletApp(const CQuilletApp&) = delete;
    CQuilletApp& operator=(const CQuilletApp&) = delete;

    // The application object of this run, or null outside a window run.
    static CQuilletApp* Instance();

    // Start-up up to a visible window: true to run the event loop, false to end now.
    bool InitInstance(const StartOptions& options);
    // Closes what is left of the window, writes the settings when this run owns the
    // profile, releases the label fonts; returns the process's exit status.
    int ExitInstance();

    // The About command.
    void OnAppAbout();

    CMainFrame* MainFrame() const { return frame_.get(); }

    // The settings of the run; every part of the window reads and changes them here.
    AppSettings settings;
    // The profile file this run writes at exit; empty in a run that must write nothing
    // (a second start).
    QString profilePath;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BringToFront(const QString& photoPath);
    void PlaceAndShowMainWindow();
    bool PlaceMainWindowOn(QSize frameSize);
    // Keeps a corner of the window, in drawing pixels on `screen`, in the settings.
    void KeepCorner(QPoint corner, const QScreen* screen);
    void OnMainWindowClosed();
    void WriteSettings();

    std::unique_ptr<SingleInstanceGuard> instanceGuard_;
    std::unique_ptr<CMainFrame> frame_;
    int exitStatus_ = 0;
    bool settingsWritten_ = false;
    // A window centred before the window manager framed it is centred again, once, with
    // its frame.
    bool recentreWhenFramed_ = false;
};

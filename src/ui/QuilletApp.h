#pragma once
// The application object: the one run of the program in its window. It keeps only one
// such run per user, owns the settings for the whole run, places the main window where
// it was last closed and writes the settings back at exit.

#include "settings/AppSettings.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class CMainFrame;
class QLocalServer;

// Where the main window opens. A saved corner that lies off the primary screen
// (left of or above it, or beyond its width or height) gives the position centred on
// it, which then becomes the saved one; any other saved corner is used as it is.
struct WindowPlacement
{
    QPoint topLeft;
    bool centred = false;
};
WindowPlacement PlaceMainWindow(QPoint saved, const QRect& screen, QSize window);

// The name under which the running window answers a later start: the title, in a
// place of the user's own, so that two users of one machine each get their own window.
QString InstanceKey(const QString& title);

// One running program per key. The first to claim a key listens on it; a later claim
// reaches the first, which is asked to come to the front, and fails.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceGuard(QString key, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when no other program holds the key (this one now does); false when one does
    // and has been asked to come to the front.
    bool Claim();

signals:
    void activationRequested();

private:
    void OnNewConnection();

    QString key_;
    QLocalServer* server_ = nullptr;
};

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

private:
    void BringToFront();
    void PlaceAndShowMainWindow();

    std::unique_ptr<SingleInstanceGuard> instanceGuard_;
    std::unique_ptr<CMainFrame> frame_;
    int exitStatus_ = 0;
};

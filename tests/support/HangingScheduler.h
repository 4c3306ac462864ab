#pragma once
// A print scheduler that takes every connection and never answers, as one that hangs:
// a local socket that listens and is never read (the system completes the connections
// for it). While it lives, CUPS_SERVER names it, for the program's children and for this
// process, and the program's question to the scheduler is asked anew, so it is asked here.

#include "print/PrintScheduler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cups/cups.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class HangingScheduler
{
public:
    explicit HangingScheduler(const QString& folder)
        : path_(QDir(folder).filePath(QStringLiteral("hanging-scheduler.sock"))),
          oldServer_(qgetenv("CUPS_SERVER")), hadServer_(qEnvironmentVariableIsSet("CUPS_SERVER"))
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path_);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 128) == 0;
        qputenv("CUPS_SERVER", name);
        // This thread's client library reads the server again.
        cupsSetServer(nullptr);
        AskPrintSchedulerAgain();
    }
    ~HangingScheduler()
    {
        WaitForPrintScheduler();
        if (hadServer_)
            qputenv("CUPS_SERVER", oldServer_);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        if (fd_ >= 0)
            ::close(fd_);
        ::unlink(QFile::encodeName(path_).constData());
        // The tests after this one find the real scheduler's answer.
        AskPrintSchedulerAgain();
        WaitForPrintScheduler();
    }
    HangingScheduler(const HangingScheduler&) = delete;
    HangingScheduler& operator=(const HangingScheduler&) = delete;

    bool Listening() const { return listening_; }
    const QString& Path() const { return path_; }

private:
    QString path_;
    QByteArray oldServer_;
    bool hadServer_ = false;
    int fd_ = -1;
    bool listening_ = false;
};

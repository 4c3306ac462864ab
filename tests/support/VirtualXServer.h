#pragma once
// An X server of the test's own (Xvfb), for tests that must run the program where the
// toolkit takes its X11 platform, as on a user's desktop.

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

class VirtualXServer
{
public:
    VirtualXServer()
    {
        // -displayfd 1: the server picks a free display number and writes it to its
        // standard output once it accepts connections, so parallel tests never collide.
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24")});
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start();
        if (!server_.waitForStarted(10000)) {
            problem_ = QStringLiteral("Xvfb cannot be started: ") + server_.errorString();
            return;
        }
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(15000))
            number += server_.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty()) {
            problem_ = QStringLiteral("Xvfb gave no display: ") +
                       QString::fromLocal8Bit(server_.readAllStandardError());
            return;
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
    }

    ~VirtualXServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }

    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // ":N" once the server runs; empty when it could not be started.
    QString Display() const { return display_; }
    QString Problem() const { return problem_; }

private:
    QProcess server_;
    QString display_;
    QString problem_;
};

// Skips the calling test when no X server could be started, except in CI, where the
// server is installed and a skip would hide that the test never ran.
#define QUILLET_REQUIRE_X_SERVER(server)                                                                               \
    do {                                                                                                               \
        if ((server).Display().isEmpty()) {                                                                            \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                FAIL() << "CI must run this test under an X server: " << (server).Problem().toStdString();             \
            GTEST_SKIP() << "no X server could be started: " << (server).Problem().toStdString();                      \
        }                                                                                                              \
    } while (false)

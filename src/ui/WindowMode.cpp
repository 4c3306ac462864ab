#include "ui/WindowMode.h"

#include "platform/ExitStatus.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void PrintNoDisplay()
{
    std::fputs("quillet: no display to show the window on; use --info or --export.\n", stderr);
}

QtMessageHandler g_previousHandler = nullptr;

// While the window's application is made, the toolkit's only fatal error is a platform
// that cannot reach its display (a DISPLAY that names no running server); that gets the
// no-display status instead of an abort.
void NoDisplayOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        PrintNoDisplay();
        std::_Exit(kExitNoDisplay);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

int RunWindow(int& qtArgc, char** qtArgv, const CQuilletApp::StartOptions& start)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasDisplay()) {
        PrintNoDisplay();
        return kExitNoDisplay;
    }
    g_previousHandler = qInstallMessageHandler(NoDisplayOnFatal);
    QApplication application(qtArgc, qtArgv);
    qInstallMessageHandler(g_previousHandler);

    CQuilletApp app;
    if (app.InitInstance(start))
        QApplication::exec();
    return app.ExitInstance();
}

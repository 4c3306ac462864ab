#include "ui/WindowMode.h"

#include "platform/ExitStatus.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void PrintNoDisplay()
{
    QTextStream(stderr) << "quillet: " << LoadResString(Ids::kCliNoDisplay) << Qt::endl;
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

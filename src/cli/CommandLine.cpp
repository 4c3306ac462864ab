#include "cli/CommandLine.h"

#include "cli/ExportCommand.h"
#include "cli/InfoCommand.h"
#include "ui/QuilletApp.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>
#include <memory>

bool ParseCommandLineOptions(const QStringList& arguments, const QStringList& valueOptions, int minPositional,
                             CommandLineOptions& options, QTextStream& err, int maxPositional)
{
    if (maxPositional < 0)
        maxPositional = minPositional;
    options = {};
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u"--")) {
            const QString name = argument.mid(2);
            if (name != u"settings" && !valueOptions.contains(name)) {
                err << "quillet: unknown option " << argument << Qt::endl;
                PrintUsage(err);
                return false;
            }
            if (i + 1 >= arguments.size()) {
                err << "quillet: " << argument << " needs a value" << Qt::endl;
                PrintUsage(err);
                return false;
            }
            const QString& value = arguments[++i];
            if (name == u"settings")
                options.settingsPath = value;
            else
                options.values.insert(name, value);
            continue;
        }
        options.positional.append(argument);
    }
    if (options.positional.size() < minPositional || options.positional.size() > maxPositional) {
        err << "quillet: wrong number of arguments" << Qt::endl;
        PrintUsage(err);
        return false;
    }
    return true;
}

void PrintUsage(QTextStream& err)
{
    err << "usage: quillet [PHOTO] [--settings FILE]\n"
           "       quillet --info PHOTO [--settings FILE]\n"
           "       quillet --export OUT.png|OUT.pdf|OUTDIR/ PHOTO... | --series LABELS.csv\n"
           "               [--title T] [--author A] [--lens NAME] [--zoom 1.0|1.2|1.4] [--settings FILE]"
        << Qt::endl;
}

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int RunCommandLine(int argc, char** argv)
{
    // Every mode goes by the program's title, so that all of them find the same profile
    // in the user's configuration folder.
    QCoreApplication::setApplicationName(LoadResString(Ids::kAppTitle));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    if (mode == u"--info") {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunInfoCommand(QCoreApplication::arguments().mid(2), out, err);
    }

    if (mode == u"--export") {
        // Drawing needs the GUI side of Qt, but no screen: without a display it draws
        // off screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasDisplay())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunExportCommand(QCoreApplication::arguments().mid(2), out, err, ::isatty(STDERR_FILENO) == 1);
    }

    // The window mode takes "--settings FILE" before or after its photo.
    if (mode.isEmpty() || !mode.startsWith(u'-') || mode == u"--settings" || mode == u"--") {
        // Without a display the toolkit would abort; say why instead.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasDisplay()) {
            QTextStream err(stderr);
            err << "quillet: no display to show the window on; use --info or --export." << Qt::endl;
            return kExitUsage;
        }
        QApplication application(argc, argv);
        QTextStream err(stderr);
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        CommandLineOptions options;
        if (!ParseCommandLineOptions(arguments, {}, 0, options, err, 1))
            return kExitUsage;
        CQuilletApp app;
        CQuilletApp::StartOptions start;
        start.photoPath = options.positional.value(0);
        start.settingsOption = options.settingsPath;
        if (app.InitInstance(start))
            QApplication::exec();
        return app.ExitInstance();
    }

    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (mode == u"--help" || mode == u"-h") {
        PrintUsage(err);
        return kExitOk;
    }
    err << "quillet: unknown mode " << mode << Qt::endl;
    PrintUsage(err);
    return kExitUsage;
}

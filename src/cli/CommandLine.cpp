#include "cli/CommandLine.h"

#include "cli/InfoCommand.h"
#include "label/PhotoLoadOutcome.h"
#include "platform/PathBytes.h"
#include "platform/RegularFile.h"
#include "res/FileErrors.h"
#include "res/StringTable.h"
#include "settings/SettingsStore.h"

bool ParseCommandLineOptions(const QStringList& arguments, const QStringList& valueOptions, int minPositional,
                             CommandLineOptions& options, QTextStream& err, int maxPositional)
{
    if (maxPositional < 0)
        maxPositional = minPositional;
    options = {};
    const auto isOption = [&valueOptions](const QString& argument) {
        return argument.startsWith(u"--") && (argument.mid(2) == u"settings" || valueOptions.contains(argument.mid(2)));
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u"--")) {
            if (!isOption(argument)) {
                err << "quillet: " << LoadResString(Ids::kCliUnknownOption).arg(argument) << Qt::endl;
                PrintUsage(err);
                return false;
            }
            // An option's name where its value should be is a value forgotten: taken as the
            // value, the next option's own value would become a photo.
            if (i + 1 >= arguments.size() || isOption(arguments[i + 1])) {
                err << "quillet: " << LoadResString(Ids::kCliNeedsValue).arg(argument) << Qt::endl;
                PrintUsage(err);
                return false;
            }
            const QString name = argument.mid(2);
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
        err << "quillet: " << LoadResString(Ids::kCliWrongArgumentCount) << Qt::endl;
        PrintUsage(err);
        return false;
    }
    return true;
}

void PrintUsage(QTextStream& err)
{
    err << LoadResString(Ids::kCliUsage) << Qt::endl;
}

void PrintHelp(QTextStream& out)
{
    out << LoadResString(Ids::kCliHelpLead).arg(VersionText()) << "\n\n";
    PrintUsage(out);
    out << "\n" << LoadResString(Ids::kCliHelp) << Qt::endl;
}

QString VersionText()
{
    return LoadResString(Ids::kAppTitle) + u' ' + ProgramVersion();
}

AppSettings LoadCommandLineSettings(const CommandLineOptions& options, QTextStream& err)
{
    if (!options.settingsPath.isEmpty()) {
        // The window creates a named profile that is not there yet; a command-line mode
        // writes nothing, so a mistyped name would quietly give the defaults.
        const int error = RegularFileError(ToFileSystemPath(options.settingsPath));
        if (error != 0)
            err << "quillet: "
                << LoadResString(Ids::kCliSettingsUnreadable).arg(options.settingsPath, FileErrorText(error))
                << Qt::endl;
    }
    AppSettings settings;
    LoadSettings(settings, ResolveProfilePath(options.settingsPath));
    // What is said from here on is said in the language the profile chose.
    SetLanguage(LanguageForChoice(settings.language));
    return settings;
}

int ReportUnusablePhoto(const QString& path, QTextStream& err, int loadResult)
{
    int fileError = 0;
    err << "quillet: " << path << ": " << UnusablePhotoReason(path, &fileError, loadResult) << Qt::endl;
    return fileError;
}

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(PathFromBytes(argv[i]));
    return arguments;
}

bool StartsWindow(const QStringList& arguments)
{
    // The window mode takes "--settings FILE" before or after its photo.
    const QString mode = arguments.value(0);
    return mode.isEmpty() || !mode.startsWith(u'-') || mode == u"--settings" || mode == u"--";
}

bool ParseWindowOptions(const QStringList& arguments, CommandLineOptions& options, QTextStream& err)
{
    return ParseCommandLineOptions(arguments, {}, 0, options, err, 1);
}

int RunCommandMode(const QStringList& arguments)
{
    const QString mode = arguments.value(0);
    // The core modes need no application object of the toolkit: nothing they do waits for
    // events, and every text they read or write goes through the toolkit's UTF-8 or the
    // string table, not the C library's locale.
    if (mode == u"--info") {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunInfoCommand(arguments.mid(1), out, err);
    }
    if (mode == u"--help" || mode == u"-h") {
        QTextStream out(stdout);
        PrintHelp(out);
        return kExitOk;
    }
    if (mode == u"--version") {
        QTextStream out(stdout);
        out << VersionText() << Qt::endl;
        return kExitOk;
    }

    QTextStream err(stderr);
    err << "quillet: " << LoadResString(Ids::kCliUnknownMode).arg(mode) << Qt::endl;
    PrintUsage(err);
    return kExitUsage;
}

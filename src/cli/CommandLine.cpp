#include "cli/CommandLine.h"

#include "cli/InfoCommand.h"
#include "image/PhotoLimits.h"
#include "loader/PhotoLoader.h"
#include "platform/PathBytes.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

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
                err << "quillet: unknown option " << argument << Qt::endl;
                PrintUsage(err);
                return false;
            }
            // An option's name where its value should be is a value forgotten: taken as the
            // value, the next option's own value would become a photo.
            if (i + 1 >= arguments.size() || isOption(arguments[i + 1])) {
                err << "quillet: " << argument << " needs a value" << Qt::endl;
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
        err << "quillet: wrong number of arguments" << Qt::endl;
        PrintUsage(err);
        return false;
    }
    return true;
}

void PrintUsage(QTextStream& err)
{
    err << "usage: quillet [PHOTO] [--settings FILE]\n"
           "       quillet --info PHOTO... [--settings FILE]\n"
           "       quillet --export OUT.png|OUT.pdf|OUTDIR/ PHOTO... | --series LABELS.csv\n"
           "               [--title T] [--author A] [--lens NAME] [--zoom 1.0|1.2|1.4] [--settings FILE]\n"
           "       quillet --print PHOTO... | --series LABELS.csv [--printer NAME] [--copies N]\n"
           "               [--title T] [--author A] [--lens NAME] [--settings FILE]\n"
           "       quillet --help | --version"
        << Qt::endl;
}

void PrintHelp(QTextStream& out)
{
    out << VersionText() << ": makes an 18 mm tape label from a photo's shooting information.\n\n";
    PrintUsage(out);
    out << "\n"
           "Modes:\n"
           "  quillet [PHOTO]     Opens the window, with PHOTO on the label. One window runs\n"
           "                      per user: a second start brings the running one to the front.\n"
           "  --info PHOTO...     Loads each photo as the window would and prints one JSON\n"
           "                      object per photo, one per line (JSON Lines), in the order\n"
           "                      given, going on past unusable files:\n"
           "                        {\"path\", \"metadataResult\", \"metadataResultName\",\n"
           "                         \"imageResult\" (an HRESULT; null when not tried),\n"
           "                         \"imageResultName\", \"thumbnailWidth\", \"thumbnailHeight\",\n"
           "                         \"shootingInfo\": {NAME: {\"known\", \"value\"} or\n"
           "                           {\"known\", \"numerator\", \"denominator\"}, ...},\n"
           "                         \"infoLines\": [four lines] or null}\n"
           "                      with \"error\" (\"no such file\", \"permission denied\",\n"
           "                      \"is a folder\") added for a file that cannot be opened.\n"
           "  --export OUT.png PHOTO\n"
           "                      Writes the label as the window's preview shows it.\n"
           "  --export OUTDIR/ PHOTO...\n"
           "                      The same, one PNG per photo, named after the photo.\n"
           "  --export OUT.pdf PHOTO...\n"
           "                      Writes the printed pages: one page per photo, landscape,\n"
           "                      18 mm across the tape and as long as its label, which is\n"
           "                      drawn turned by 180\u00B0 as the tape printer needs it.\n"
           "                      Every --export prints one JSON report line per label:\n"
           "                        {\"output\", \"photo\", \"thumbnailWidth\",\n"
           "                         \"thumbnailHeight\", \"orientation\", for a PDF \"page\"\n"
           "                         and \"labelLength\" (in 0.01 mm), for a PNG \"width\",\n"
           "                         \"height\", \"clientWidth\", \"fitScale\", \"previewScale\",\n"
           "                         \"labelLength\", \"rulerScale\"}\n"
           "                      A photo that cannot be used is said and left out; a file\n"
           "                      is written whole or not at all, and none when no label\n"
           "                      could be made.\n"
           "  --print PHOTO...    Prints the labels on the default printer, or the queue\n"
           "                      --printer NAME names, as the window's first print does,\n"
           "                      --copies N times (1 to 999): one job, a page per label\n"
           "                      in order, each as long as its label, nothing between\n"
           "                      them. Prints one JSON line per label:\n"
           "                        {\"printer\", \"jobId\", \"photo\", \"page\", \"copies\",\n"
           "                         \"labelLength\"}\n"
           "                      A photo that cannot be used is said and left out; with\n"
           "                      none usable nothing is sent.\n"
           "                      Paper that is not 18 mm tape, or a printer that does not\n"
           "                      print the whole 18 mm, is said on standard error. Without\n"
           "                      the queue or a print scheduler nothing is sent.\n"
           "  --help              Prints this text.\n"
           "  --version           Prints the program's name and version.\n"
           "\n"
           "Options (after the mode, in any order):\n"
           "  --settings FILE     Uses the profile FILE instead of the default one. The\n"
           "                      command-line modes only read it; when FILE cannot be read\n"
           "                      they say so and use the default settings.\n"
           "  --series LABELS.csv (--export) In place of the photos: a UTF-8 table with the\n"
           "                      header photo,title,author,lens, one label per row (paths\n"
           "                      are taken from the table's folder).\n"
           "  --title T           The label's title (at most 50 characters).\n"
           "  --author A          The photographer, instead of the profile's.\n"
           "  --lens NAME         The lens name, instead of the photo's (\"Exif\" or an empty\n"
           "                      name keeps the photo's lens).\n"
           "  --zoom 1.0|1.2|1.4  The preview's zoom step for a PNG.\n"
           "  --printer NAME      (--print) The queue to print on, instead of the default.\n"
           "  --copies N          (--print) How many copies, 1 to 999.\n"
           "  --                  Every argument after it is a photo.\n"
           "\n"
           "Exit status: 0 when every photo could be used (also one without shooting data);\n"
           "1 when a photo could not be used or writing or printing failed (the reason goes\n"
           "to standard error); 2 for a wrong invocation; 3 when the window cannot start\n"
           "because there is no display. The command-line modes need no display.\n"
           "\n"
           "The profile is quillet.ini in the user's configuration folder\n"
           "($XDG_CONFIG_HOME or ~/.config, in \"Mirolo Quillet\"), or beside the program\n"
           "when a quillet.ini is already there. See quillet(1) for more."
        << Qt::endl;
}

QString VersionText()
{
    return LoadResString(Ids::kAppTitle) + u' ' + ProgramVersion();
}

QString FileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("no such file");
    case EACCES:
    case EPERM: return QStringLiteral("permission denied");
    case EISDIR: return QStringLiteral("is a folder");
    case ENODEV: return QStringLiteral("not a regular file");
    default: return QString::fromLocal8Bit(std::strerror(errorNumber)).toLower();
    }
}

AppSettings LoadCommandLineSettings(const CommandLineOptions& options, QTextStream& err)
{
    if (!options.settingsPath.isEmpty()) {
        // The window creates a named profile that is not there yet; a command-line mode
        // writes nothing, so a mistyped name would quietly give the defaults.
        const int error = RegularFileError(ToFileSystemPath(options.settingsPath));
        if (error != 0)
            err << "quillet: " << options.settingsPath << ": " << FileErrorText(error) << "; using the default settings"
                << Qt::endl;
    }
    AppSettings settings;
    LoadSettings(settings, ResolveProfilePath(options.settingsPath));
    // What is said from here on is said in the language the profile chose.
    SetLanguage(LanguageForChoice(settings.language));
    return settings;
}

QString UnusablePhotoReason(const QString& path, bool* fileError, int loadResult)
{
    const int error = RegularFileError(ToFileSystemPath(path));
    if (fileError)
        *fileError = error != 0;
    if (error != 0)
        return FileErrorText(error);
    if (loadResult == LoadResult::kPhotoTooLarge)
        return QStringLiteral("the photo has more pixels than any camera takes (at most %1 million)")
            .arg(kMaxPhotoPixels / 1'000'000);
    // The message's first line; the rest explains the window's open dialog.
    return LoadResString(UnusablePhotoMessage(loadResult)).replace(u'\r', u'\n').split(u'\n').first();
}

QString ReportUnusablePhoto(const QString& path, QTextStream& err, int loadResult)
{
    bool fileError = false;
    const QString reason = UnusablePhotoReason(path, &fileError, loadResult);
    err << "quillet: " << path << ": " << reason << Qt::endl;
    return fileError ? reason : QString();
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

int RunCommandMode(const QStringList& arguments, int& qtArgc, char** qtArgv)
{
    const QString mode = arguments.value(0);
    if (mode == u"--info") {
        QCoreApplication app(qtArgc, qtArgv);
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
    err << "quillet: unknown mode " << mode << Qt::endl;
    PrintUsage(err);
    return kExitUsage;
}

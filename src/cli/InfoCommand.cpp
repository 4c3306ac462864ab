/*
 * Loads the named photos as one batch and prints a JSON object for each, with the label lines
 * composed from it. The small helpers turn a metadata field into a nested object that holds a
 * known flag beside the value, and ShootingInfoJson gathers them. RunInfoCommand does its work in
 * one callback: it judges the load, reports trouble on err, builds the object and hands the
 * outcome to a Label. The callback shares the exit status with the function around it, so one
 * unusable photo marks the whole run.
 */
#include "cli/InfoCommand.h"

#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "label/Label.h"
#include "loader/PhotoBatchLoader.h"
#include "metadata/PhotoMetadataReader.h"
#include "platform/PathBytes.h"
#include "platform/ScreenDpi.h"
#include "res/StringTable.h"
#include "settings/AppSettings.h"
#include "shootinginfo/InfoComposer.h"

namespace {

constexpr int kCommandLinePixelsPerInch = kFallbackDpi; // no screen to ask

// Any nonzero flag counts as known.
QString Known(std::int32_t flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// valueJson goes in unescaped, so it must already be finished JSON: Number passes bare digits,
// Text a quoted literal.
QString Value(std::int32_t flag, const QString& valueJson)
{
    return JsonObjectText()
        .AddRaw(QStringLiteral("known"), Known(flag))
        .AddRaw(QStringLiteral("value"), valueJson)
        .Text();
}

QString Number(std::int32_t flag, std::int64_t value)
{
    return Value(flag, QString::number(value));
}

QString Text(std::int32_t flag, const QString& value)
{
    return Value(flag, JsonQuoted(value));
}

// The two stored numbers are written without dividing them, so 1/250 stays exact (numerator 1,
// denominator 250) and a zero denominator passes through unchanged.
template <typename Rational>
QString Fraction(std::int32_t flag, const Rational& value)
{
    return JsonObjectText()
        .AddRaw(QStringLiteral("known"), Known(flag))
        .Add(QStringLiteral("numerator"), static_cast<std::int64_t>(value.numerator))
        .Add(QStringLiteral("denominator"), static_cast<std::int64_t>(value.denominator))
        .Text();
}

// Unknown fields are written too, with known false and whatever value the struct holds, so the
// object has the same members in the same order for every photo.
QString ShootingInfoJson(const ShootingInfo& s)
{
    return JsonObjectText()
        .AddRaw(QStringLiteral("orientation"), Number(s.orientationKnown, s.orientation))
        .AddRaw(QStringLiteral("make"), Text(s.makeKnown, s.make))
        .AddRaw(QStringLiteral("model"), Text(s.modelKnown, s.model))
        .AddRaw(QStringLiteral("lensMake"), Text(s.lensMakeKnown, s.lensMake))
        .AddRaw(QStringLiteral("lensModel"), Text(s.lensModelKnown, s.lensModel))
        .AddRaw(QStringLiteral("focalLength"), Fraction(s.focalLengthKnown, s.focalLength))
        .AddRaw(QStringLiteral("focalLength35"), Number(s.focalLength35Known, s.focalLength35))
        .AddRaw(QStringLiteral("fNumber"), Fraction(s.fNumberKnown, s.fNumber))
        .AddRaw(QStringLiteral("exposureTime"), Fraction(s.exposureTimeKnown, s.exposureTime))
        .AddRaw(QStringLiteral("iso"), Number(s.isoKnown, s.iso))
        .AddRaw(QStringLiteral("biasValue"), Fraction(s.biasValueKnown, s.biasValue))
        .AddRaw(QStringLiteral("exposureMode"), Number(s.exposureModeKnown, s.exposureMode))
        .AddRaw(QStringLiteral("exposureProgram"), Number(s.exposureProgramKnown, s.exposureProgram))
        .AddRaw(QStringLiteral("meteringMode"), Number(s.meteringModeKnown, s.meteringMode))
        .AddRaw(QStringLiteral("whiteBalance"), Number(s.whiteBalanceKnown, s.whiteBalance))
        .AddRaw(QStringLiteral("dateTime"), Text(s.dateTimeKnown, s.dateTime))
        .Text();
}

} // namespace

int RunInfoCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    CommandLineOptions options;
    if (!ParseCommandLineOptions(arguments, {}, 1, options, err, kAnyNumber))
        return kExitUsage;
    const AppSettings settings = LoadCommandLineSettings(options, err);

    // The photos load on a few threads; each line is written as soon as its photo and every
    // one before it are done, so a long batch shows its lines as it goes.
    int status = kExitOk;
    // TakePhoto receives the outcome as an rvalue near the end, so whatever the JSON needs from it
    // has to be read before that call. The callback returns true for an unusable photo as well, so
    // a bad file does not end the batch.
    const auto deliver = [&](std::size_t index, PhotoLoadOutcome&& outcome) {
        // index counts in the list that was given to LoadPhotoBatch, which is this same list.
        const QString& path = options.positional[static_cast<qsizetype>(index)];
        const LoadVerdict verdict = JudgeLoadResult(outcome.loadResult);
        // The reason goes to standard error before the line is written, so that a reader
        // of both streams sees it next to its photo's line.
        int fileError = 0;
        // status is set here and never set back, so a usable photo later in the batch cannot hide
        // this one. Running out of memory is reported too but leaves the status alone.
        if (verdict == LoadVerdict::Unusable) {
            fileError = ReportUnusablePhoto(path, err, outcome.loadResult);
            status = kExitUnusable;
        } else if (verdict == LoadVerdict::OutOfMemoryThenRefresh) {
            err << "quillet: " << path << ": " << LoadResString(Ids::kOutOfMemory) << Qt::endl;
        }

        JsonObjectText json;
        const QString shownPath = PathForDisplay(path);
        json.Add(QStringLiteral("path"), shownPath);
        // A name that is not UTF-8 cannot be printed as it is; its bytes can.
        const QByteArray pathBytes = PathToBytes(path);
        // The name is compared after a round trip through UTF-8; if the bytes differ, the display
        // text has lost something. The slashes stay readable and other special bytes are escaped:
        // a name with the single byte E9 in "caf?.jpg" is written as "caf%E9.jpg".
        if (shownPath.toUtf8() != pathBytes)
            json.Add(QStringLiteral("pathBytes"), QString::fromLatin1(pathBytes.toPercentEncoding("/")));
        json            .Add(QStringLiteral("metadataResult"), static_cast<std::int64_t>(outcome.metadataResult))
            .Add(QStringLiteral("metadataResultName"), QString::fromLatin1(MetadataResultName(outcome.metadataResult)));
        // imageResult may hold no value; both members are then written as null instead of being
        // dropped, so a reader finds the same keys.
        if (outcome.imageResult) {
            json.Add(QStringLiteral("imageResult"), static_cast<std::int64_t>(*outcome.imageResult))
                .Add(QStringLiteral("imageResultName"), QString::fromStdString(HResultName(*outcome.imageResult)));
        } else {
            json.AddNull(QStringLiteral("imageResult")).AddNull(QStringLiteral("imageResultName"));
        }
        json.Add(QStringLiteral("thumbnailWidth"), static_cast<std::int64_t>(outcome.thumbnail.thumbnailWidth))
            .Add(QStringLiteral("thumbnailHeight"), static_cast<std::int64_t>(outcome.thumbnail.thumbnailHeight))
            .AddRaw(QStringLiteral("shootingInfo"), ShootingInfoJson(outcome.shootingInfo));
        // The lines of the label the window would make of the photo.
        Label label = Label::FromSettings(settings);
        // A new Label for each photo keeps one photo's data out of the next one's lines. An
        // unusable photo gets null, which differs from an empty list of lines.
        if (label.TakePhoto(path, std::move(outcome)) == LoadVerdict::Unusable) {
            json.AddNull(QStringLiteral("infoLines"));
        } else {
            const InfoLines lines = label.ComposeInfoLines();
            json.Add(QStringLiteral("infoLines"), QStringList(lines.begin(), lines.end()));
        }
        // Names for programs, the same in every language.
        if (fileError != 0) {
            const QString name = FileErrorName(fileError);
            json.Add(QStringLiteral("error"), name);
            // The name "other" does not tell errors apart, so the number goes along with it.
            if (name == u"other")
                json.Add(QStringLiteral("errno"), static_cast<std::int64_t>(fileError));
        }
        // Qt::endl also flushes, so a program reading through a pipe gets each line at once.
        out << json.Text() << Qt::endl;
        return true;
    };
    LoadPhotoBatch(options.positional, kCommandLinePixelsPerInch, deliver);
    return status;
}

#include "cli/InfoCommand.h"

#include "settings/AppSettings.h"
#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "loader/PhotoLoader.h"
#include "settings/SettingsStore.h"
#include "res/StringTable.h"
#include "shootinginfo/InfoComposer.h"

namespace {

constexpr int kCommandLinePixelsPerInch = 96; // no screen to ask

QString Known(std::int32_t flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QString Value(std::int32_t flag, const QString& valueJson)
{
    return JsonObjectText().AddRaw(QStringLiteral("known"), Known(flag)).AddRaw(QStringLiteral("value"), valueJson).Text();
}

QString Number(std::int32_t flag, std::int64_t value)
{
    return Value(flag, QString::number(value));
}

QString Text(std::int32_t flag, const QString& value)
{
    return Value(flag, JsonQuoted(value));
}

template <typename Rational>
QString Fraction(std::int32_t flag, const Rational& value)
{
    return JsonObjectText()
        .AddRaw(QStringLiteral("known"), Known(flag))
        .Add(QStringLiteral("numerator"), static_cast<std::int64_t>(value.numerator))
        .Add(QStringLiteral("denominator"), static_cast<std::int64_t>(value.denominator))
        .Text();
}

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
    if (!ParseCommandLineOptions(arguments, {}, 1, options, err))
        return kExitUsage;
    const QString& path = options.positional.front();

    AppSettings settings;
    LoadSettings(settings, ResolveProfilePath(options.settingsPath));

    const PhotoLoadOutcome outcome = RunPhotoLoad(path, kCommandLinePixelsPerInch);
    const LoadVerdict verdict = JudgeLoadResult(outcome.loadResult);

    JsonObjectText json;
    json.Add(QStringLiteral("path"), path)
        .Add(QStringLiteral("metadataResult"), static_cast<std::int64_t>(outcome.metadataResult));
    if (outcome.imageResult)
        json.Add(QStringLiteral("imageResult"), static_cast<std::int64_t>(*outcome.imageResult));
    else
        json.AddNull(QStringLiteral("imageResult"));
    json.Add(QStringLiteral("thumbnailWidth"), static_cast<std::int64_t>(outcome.thumbnail.thumbnailWidth))
        .Add(QStringLiteral("thumbnailHeight"), static_cast<std::int64_t>(outcome.thumbnail.thumbnailHeight))
        .AddRaw(QStringLiteral("shootingInfo"), ShootingInfoJson(outcome.shootingInfo));
    if (verdict == LoadVerdict::Unusable) {
        json.AddNull(QStringLiteral("infoLines"));
    } else {
        const auto lines = ComposeInfoLines(outcome.shootingInfo, settings, path);
        json.Add(QStringLiteral("infoLines"), QStringList(lines.begin(), lines.end()));
    }
    out << json.Text() << Qt::endl;

    switch (verdict) {
    case LoadVerdict::Refresh:
        return kExitOk;
    case LoadVerdict::OutOfMemoryThenRefresh:
        err << LoadResString(Ids::kOutOfMemory) << Qt::endl;
        return kExitOk;
    case LoadVerdict::Unusable:
        break;
    }
    err << LoadResString(Ids::kUnusableFile) << Qt::endl;
    return kExitUnusable;
}

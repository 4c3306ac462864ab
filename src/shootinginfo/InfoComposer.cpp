#include "shootinginfo/InfoComposer.h"

#include "res/StringTable.h"
#include "shootinginfo/FractionText.h"
#include "text/OneDecimal.h"
#include "text/TextRules.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace {

// Makers whose Exif text is a company name ("NIKON CORPORATION") and who write their
// name again at the start of the model ("NIKON D750"): the short name replaces the
// maker, and the maker disappears altogether when the model already begins with it.
struct MakerName
{
    const char16_t* key; // lower case, found anywhere in the maker text
    const char16_t* displayName;
};

constexpr MakerName kMakersDroppedBeforeModel[] = {
    {u"canon", u"Canon"},   {u"hasselblad", u"HASSELBLAD"}, {u"kodak", u"KODAK"},   {u"leica", u"Leica"},
    {u"mamiya", u"Mamiya"}, {u"nikon", u"Nikon"},           {u"pentax", u"PENTAX"}, {u"ricoh", u"RICOH"},
    {u"sigma", u"SIGMA"},   {u"sinar", u"sinar"},
};

// Makers that only get their usual spelling: their maker name stays even when the model
// repeats it.
constexpr MakerName kMakersAlwaysShown[] = {
    {u"casio", u"CASIO"},         {u"orvane", u"ORVANE"},      {u"fujifilm", u"FUJIFILM"}, {u"olympus", u"OLYMPUS"},
    {u"panasonic", u"Panasonic"}, {u"phase one", u"PHASEONE"}, {u"sony", u"SONY"},         {u"samsung", u"SAMSUNG"},
};

// Only A to Z are folded: the keys are plain ASCII, and a full Unicode lower-casing
// could turn other letters into ASCII ones (U+212A KELVIN SIGN into 'k').
QString AsciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

// Every row is tried in order and a later match overrides an earlier one, so that
// "PENTAX RICOH IMAGING" ends as RICOH although the pentax row emptied it. Matching looks
// at the texts as they came, never at a replacement.
QString ShortenMakerName(const QString& maker, const QString& model)
{
    const QString lowerMaker = AsciiLower(maker);
    const QString lowerModel = AsciiLower(model);
    QString result = maker;
    for (const MakerName& row : kMakersDroppedBeforeModel) {
        const QStringView key(row.key);
        if (lowerMaker.contains(key))
            result = lowerModel.startsWith(key) ? QString() : QString::fromUtf16(row.displayName);
    }
    for (const MakerName& row : kMakersAlwaysShown) {
        if (lowerMaker.contains(QStringView(row.key)))
            result = QString::fromUtf16(row.displayName);
    }
    return result;
}

// Exif values of the enumerated fields and the string holding each one's name.
struct ValueName
{
    std::uint16_t value;
    Ids stringId;
};

constexpr ValueName kExposureModeNames[] = {{2, Ids::kExposureAutoBracket}}; // auto and manual say nothing
constexpr ValueName kExposureProgramNames[] = {
    {0, Ids::kProgramUndefined},        {1, Ids::kProgramManual},          {2, Ids::kProgramNormal},
    {3, Ids::kProgramAperturePriority}, {4, Ids::kProgramShutterPriority}, {5, Ids::kProgramCreative},
    {6, Ids::kProgramAction},           {7, Ids::kProgramPortrait},        {8, Ids::kProgramLandscape},
};
constexpr ValueName kMeteringModeNames[] = {
    {0, Ids::kMeteringUnknown}, {1, Ids::kMeteringAverage},   {2, Ids::kMeteringCenterWeighted},
    {3, Ids::kMeteringSpot},    {4, Ids::kMeteringMultiSpot}, {5, Ids::kMeteringPattern},
    {6, Ids::kMeteringPartial}, {255, Ids::kMeteringOther},
};
constexpr ValueName kWhiteBalanceNames[] = {{0, Ids::kWhiteBalanceAuto}, {1, Ids::kWhiteBalanceManual}};

QString NameOf(std::span<const ValueName> names, std::uint16_t value)
{
    for (const ValueName& name : names) {
        if (name.value == value)
            return LoadResString(name.stringId);
    }
    return QString();
}

bool IsOn(std::int32_t flag)
{
    return flag == 1;
}

// The photo's rational words are read as signed 32-bit numbers.
ExifSRational AsSigned(const ExifRational& r)
{
    return ExifSRational{static_cast<std::int32_t>(r.numerator), static_cast<std::int32_t>(r.denominator)};
}

// A denominator of 0 has no value to show, so the item stays empty as if the photo had
// not given it.
std::optional<double> Quotient(const ExifSRational& r)
{
    if (r.denominator == 0)
        return std::nullopt;
    return static_cast<double>(r.numerator) / static_cast<double>(r.denominator);
}

QString FocalLengthText(const ExifSRational& r)
{
    if (r.denominator == 0)
        return QString();
    // Divided in single precision on purpose: the float quotient decides the tenths, so
    // 445/100 (4.4499998 as a float) shows as 4.4 mm.
    const float value = static_cast<float>(r.numerator) / static_cast<float>(r.denominator);
    return FormatOneDecimal(static_cast<double>(value)) + QStringLiteral(" mm");
}

QString FNumberText(const ExifSRational& r)
{
    const std::optional<double> x = Quotient(r);
    return x ? QStringLiteral("F/") + FormatOneDecimal(*x) : QString();
}

QString ExposureTimeText(const ExifSRational& r)
{
    const std::optional<double> x = Quotient(r);
    // Times of 1/100000 s and shorter, and negative ones, have no fraction text; a lone
    // "s" would mean nothing.
    const QString time = x ? FormatFraction(*x, 0) : QString();
    return time.isEmpty() ? QString() : time + u's';
}

// Whole EV and the rest as a fraction: "1 1/3", "-1 2/3", "2/3", "1"; no plus sign and no
// unit. A rest too small for a fraction with denominator 100 ("0") is left out.
QString BiasText(const ExifSRational& r)
{
    const std::optional<double> x = Quotient(r);
    if (!x)
        return QString();
    const QString zero = QStringLiteral("+/-0");
    if (*x == 0.0)
        return zero;
    // -2147483648 / -1 does not fit a 32-bit whole part; 64 bits hold every quotient.
    const auto whole = static_cast<std::int64_t>(std::trunc(*x));
    if (whole == 0) {
        const QString fraction = FormatFraction(*x, 100);
        return fraction == u"0" ? zero : fraction;
    }
    const QString wholeText = QString::number(whole);
    const double rest = std::fabs(*x) - std::fabs(static_cast<double>(whole));
    if (rest == 0.0)
        return wholeText;
    const QString fraction = FormatFraction(rest, 100);
    return fraction == u"0" ? wholeText : wholeText + u' ' + fraction;
}

// Control characters are removed item by item before joining, so that an item made only
// of them vanishes with its separator instead of leaving one dangling.
QString JoinItems(std::initializer_list<QString> items, QStringView separator)
{
    QString line;
    for (const QString& item : items) {
        const QString text = StripControlChars(item);
        if (text.isEmpty())
            continue;
        if (!line.isEmpty())
            line += separator;
        line += text;
    }
    return line;
}

} // namespace

ShownFields ShownFieldsOf(const AppSettings& settings)
{
    return settings;
}

InfoLines ComposeInfoLines(const ShootingInfo& info, const AppSettings& settings, const QString& photoPath)
{
    return ComposeInfoLines(info, ShownFieldsOf(settings), settings.currentLensName, photoPath);
}

InfoLines ComposeInfoLines(const ShootingInfo& info, const ShownFields& settings, const QString& lensName,
                           const QString& photoPath)
{
    const auto shown = [](std::int32_t showFlag, std::int32_t knownFlag) { return IsOn(showFlag) && IsOn(knownFlag); };

    QString maker = shown(settings.showMake, info.makeKnown) ? info.make : QString();
    const QString model = shown(settings.showModel, info.modelKnown) ? info.model : QString();
    const QString lensMaker = shown(settings.showLensMake, info.lensMakeKnown) ? info.lensMake : QString();
    QString lens;
    if (IsOn(settings.showLensModel) && !photoPath.isEmpty()) {
        if (lensName != kExifLens)
            lens = lensName;
        else if (IsOn(info.lensModelKnown))
            lens = info.lensModel;
    }
    maker = ShortenMakerName(maker, model);

    const QString focalLength = shown(settings.showFocalLength, info.focalLengthKnown)
                                    ? FocalLengthText(AsSigned(info.focalLength))
                                    : QString();
    const QString focalLength35 = shown(settings.showFocalLength35, info.focalLength35Known)
                                      ? QStringLiteral("( ") + QString::number(info.focalLength35) +
                                            QStringLiteral(" mm )")
                                      : QString();
    const QString fNumber = shown(settings.showFNumber, info.fNumberKnown) ? FNumberText(AsSigned(info.fNumber))
                                                                           : QString();
    const QString exposureTime = shown(settings.showExposureTime, info.exposureTimeKnown)
                                     ? ExposureTimeText(AsSigned(info.exposureTime))
                                     : QString();
    const QString iso = shown(settings.showIso, info.isoKnown) ? QStringLiteral("ISO") + QString::number(info.iso)
                                                               : QString();
    const QString bias = shown(settings.showBiasValue, info.biasValueKnown) ? BiasText(info.biasValue) : QString();

    const QString exposureMode = shown(settings.showExposureMode, info.exposureModeKnown)
                                     ? NameOf(kExposureModeNames, info.exposureMode)
                                     : QString();
    const QString exposureProgram = shown(settings.showExposureProgram, info.exposureProgramKnown)
                                        ? NameOf(kExposureProgramNames, info.exposureProgram)
                                        : QString();
    const QString metering = shown(settings.showMetering, info.meteringModeKnown)
                                 ? NameOf(kMeteringModeNames, info.meteringMode)
                                 : QString();

    const QString whiteBalance = shown(settings.showWhiteBalance, info.whiteBalanceKnown)
                                     ? NameOf(kWhiteBalanceNames, info.whiteBalance)
                                     : QString();
    const QString dateTime = shown(settings.showDateTime, info.dateTimeKnown) ? info.dateTime : QString();
    const QString fileName = IsOn(settings.showFileName) ? FileNameOf(photoPath) : QString();

    // One joined line per label line: a line added to the label is composed here.
    static_assert(kInfoLineCount == 4);
    return {
        JoinItems({maker, model, lensMaker, lens}, u". "),
        JoinItems({focalLength, focalLength35, fNumber, exposureTime, iso, bias}, u" "),
        JoinItems({exposureMode, exposureProgram, metering}, u". "),
        JoinItems({whiteBalance, dateTime, fileName}, u" "),
    };
}

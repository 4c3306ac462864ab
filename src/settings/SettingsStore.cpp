#include "settings/SettingsStore.h"

#include "platform/PathBytes.h"
#include "platform/ProgramFile.h"
#include "res/StringTable.h"
#include "settings/ProfileFile.h"
#include "text/OneDecimal.h"
#include "text/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr QStringView kLensAuthorSection = u"LENS_AUTHOR_DATA";
constexpr QStringView kZoomSection = u"ZOOM_DATA";
constexpr QStringView kWindowSection = u"WINDOWPOSITION_DATA";
constexpr QStringView kBoxSection = u"EXIF_PREFERENCE_BOX_DATA";
constexpr QStringView kFontSection = u"EXIF_PREFERENCE_FONT_DATA";
constexpr QStringView kLanguageSection = u"LANGUAGE_DATA";
constexpr QStringView kPrinterSection = u"PRINTER_DATA";
// One slot per queue: QUEUEn its name, FITn TRUE (scaled to the tape) or FALSE.
constexpr QStringView kFitTapeSection = u"TAPE_FIT_DATA";
// The print scheduler's names are at most 127 characters.
constexpr qsizetype kMaxPrinterNameLength = 127;
// A screen's name as the display server gives it ("HDMI-1", "eDP-1").
constexpr qsizetype kMaxScreenNameLength = 127;

constexpr QStringView kDefaultFamily = u"ＭＳ ゴシック";
constexpr std::int32_t kRegularWeight = 400;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::int32_t kItalicOn = 255;

struct ShowFlagKey
{
    QStringView key;
    std::int32_t AppSettings::*field;
    bool shownByDefault;
};

// The Preferences check boxes, in the order they are read and written.
constexpr ShowFlagKey kShowFlags[] = {
    {u"MAKE", &AppSettings::showMake, true},
    {u"MODEL", &AppSettings::showModel, true},
    {u"LENSMAKE", &AppSettings::showLensMake, false},
    {u"LENSMODEL", &AppSettings::showLensModel, true},
    {u"FOCALLENGTH", &AppSettings::showFocalLength, true},
    {u"FOCALLENGTH35", &AppSettings::showFocalLength35, false},
    {u"FNUMBER", &AppSettings::showFNumber, true},
    {u"EXPOSURETIME", &AppSettings::showExposureTime, true},
    {u"ISO", &AppSettings::showIso, true},
    {u"BIASVALUE", &AppSettings::showBiasValue, false},
    {u"EXPOSUREMODE", &AppSettings::showExposureMode, false},
    {u"EXPOSUREPROGRAM", &AppSettings::showExposureProgram, false},
    {u"METERING", &AppSettings::showMetering, false},
    {u"WHITEBALANCE", &AppSettings::showWhiteBalance, false},
    {u"DATETIME", &AppSettings::showDateTime, true},
    {u"FILENAME", &AppSettings::showFileName, true},
};

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString LensKey(int slot)
{
    return QStringLiteral("SELF_LENSNAME") + QString::number(slot);
}

// A user text from the file: no control characters, at most `maxLength` characters.
QString CleanText(const QString& text, qsizetype maxLength)
{
    return StripControlChars(text).left(maxLength);
}

// The leading decimal number of the text, as a C library's string-to-double reads it
// with a point as the separator (whatever the user's locale); 0 when there is none.
double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsWideSpace(text[i].unicode()))
        ++i;
    std::string ascii;
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        ascii.push_back(static_cast<char>(text[i].unicode()));
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-'))
            return 0.0; // from_chars would take a second sign, the C library does not
    }
    double value = 0.0;
    if (std::from_chars(begin, end, value).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

float ReadZoom(const ProfileFile& profile)
{
    const auto zoom = static_cast<float>(
        LeadingNumber(profile.GetProfileString(kZoomSection, u"ZOOM", QStringLiteral("1.0"))));
    for (const float step : kZoomSteps) {
        if (zoom == step)
            return zoom;
    }
    return 1.0f;
}

} // namespace

void LoadSettingsFrom(AppSettings& settings, const ProfileFile& profile)
{
    settings.photographerName = CleanText(profile.GetProfileString(kLensAuthorSection, u"AUTHOR",
                                                                   LoadResString(Ids::kPhotographerDefault)),
                                          kMaxPhotographerLength);

    // "Exif" always comes first; the stored names follow without gaps or repeats. The
    // stored "Exif" of a saved file is one of those repeats.
    QStringList lenses{kExifLens};
    for (int slot = 0; slot < kLensSlotCount; ++slot) {
        const QString name = CleanText(profile.GetProfileString(kLensAuthorSection, LensKey(slot), QString()),
                                       kMaxLensNameLength);
        if (!name.isEmpty() && !lenses.contains(name, Qt::CaseSensitive))
            lenses.append(name);
    }
    // Nineteen stored names besides "Exif" do not all fit; the last one is dropped here,
    // and the chosen lens below is checked against what is kept, so that it always names
    // an entry of the lens box.
    for (int slot = 0; slot < kLensSlotCount; ++slot)
        settings.lensNames[static_cast<std::size_t>(slot)] = slot < lenses.size() ? lenses[slot] : QString();

    const QString chosen = CleanText(profile.GetProfileString(kLensAuthorSection, u"SELECT_LENSNAME", kExifLens),
                                     kMaxLensNameLength);
    const bool chosenIsListed = std::find(settings.lensNames.begin(), settings.lensNames.end(), chosen) !=
                                settings.lensNames.end();
    settings.currentLensName = !chosen.isEmpty() && chosenIsListed ? chosen : kExifLens;

    settings.zoomFactor = ReadZoom(profile);

    settings.windowLeft = profile.GetProfileInt(kWindowSection, u"X_POS", -1);
    settings.windowTop = profile.GetProfileInt(kWindowSection, u"Y_POS", -1);
    settings.windowScreen = CleanText(profile.GetProfileString(kWindowSection, u"SCREEN", QString()), kMaxScreenNameLength);

    // Only the exact opposite of the default text changes a flag.
    for (const ShowFlagKey& flag : kShowFlags) {
        const QString stored = profile.GetProfileString(kBoxSection, flag.key, TrueFalse(flag.shownByDefault));
        const bool shown = flag.shownByDefault ? stored != u"FALSE" : stored == u"TRUE";
        settings.*flag.field = shown ? 1 : 0;
    }

    const bool inch = profile.GetProfileString(kBoxSection, u"UNIT", QStringLiteral("MM")) == u"INCH";
    settings.unitMm = inch ? 0 : 1;
    settings.unitInch = inch ? 1 : 0;

    const std::int32_t weight = profile.GetProfileInt(kFontSection, u"WEIGHT", kRegularWeight);
    settings.fontWeight = weight == kBoldWeight ? kBoldWeight : kRegularWeight;
    const std::int32_t italic = profile.GetProfileInt(kFontSection, u"ITALIC", 0);
    settings.fontItalic = italic == kItalicOn ? kItalicOn : 0;
    const QString family = profile.GetProfileString(kFontSection, u"FAMILY", kDefaultFamily.toString());
    settings.fontFaceName = family.isEmpty() ? kDefaultFamily.toString() : family;

    // Only the two languages the program speaks are a choice; anything else follows the locale.
    const QString language = profile.GetProfileString(kLanguageSection, u"LANGUAGE", QString()).trimmed().toLower();
    settings.language = language == u"ja" || language == u"en" ? language : QString();
    settings.printerName = CleanText(profile.GetProfileString(kPrinterSection, u"QUEUE", QString()), kMaxPrinterNameLength);
    settings.fitTapeByQueue.clear();
    for (int slot = 1; slot <= kMaxFitTapeQueues; ++slot) {
        const QString number = QString::number(slot);
        const QString queue =
            CleanText(profile.GetProfileString(kFitTapeSection, QStringLiteral("QUEUE") + number, QString()),
                      kMaxPrinterNameLength);
        const QString fit = profile.GetProfileString(kFitTapeSection, QStringLiteral("FIT") + number, QString());
        if (!queue.isEmpty() && (fit == u"TRUE" || fit == u"FALSE"))
            settings.fitTapeByQueue.insert(queue, fit == u"TRUE");
    }
}

void LoadSettings(AppSettings& settings, const QString& profilePath)
{
    LoadSettingsFrom(settings, ProfileFile::FromFile(profilePath));
}

ProfileFile SettingsProfile(const AppSettings& settings)
{
    // Written into an empty profile, so sections and keys come out in this order.
    ProfileFile profile;
    profile.WriteProfileString(kLensAuthorSection, u"AUTHOR", settings.photographerName);
    profile.WriteProfileString(kLensAuthorSection, u"SELECT_LENSNAME", settings.currentLensName);
    for (int slot = 0; slot < kLensSlotCount; ++slot)
        profile.WriteProfileString(kLensAuthorSection, LensKey(slot),
                                   settings.lensNames[static_cast<std::size_t>(slot)]);

    profile.WriteProfileString(kZoomSection, u"ZOOM", FormatOneDecimal(static_cast<double>(settings.zoomFactor)));

    profile.WriteProfileInt(kWindowSection, u"X_POS", settings.windowLeft);
    profile.WriteProfileInt(kWindowSection, u"Y_POS", settings.windowTop);
    if (!settings.windowScreen.isEmpty())
        profile.WriteProfileString(kWindowSection, u"SCREEN", settings.windowScreen);

    for (const ShowFlagKey& flag : kShowFlags)
        profile.WriteProfileString(kBoxSection, flag.key, TrueFalse(settings.*flag.field == 1));
    // Both flags set: the second write replaces the first, so "INCH" wins. Neither set:
    // no key, and the next load takes millimetres.
    if (settings.unitMm != 0)
        profile.WriteProfileString(kBoxSection, u"UNIT", u"MM");
    if (settings.unitInch != 0)
        profile.WriteProfileString(kBoxSection, u"UNIT", u"INCH");

    profile.WriteProfileInt(kFontSection, u"WEIGHT", settings.fontWeight);
    profile.WriteProfileInt(kFontSection, u"ITALIC", settings.fontItalic);
    profile.WriteProfileString(kFontSection, u"FAMILY", settings.fontFaceName);
    // A profile without a choice keeps following the locale, and stays as it was.
    if (!settings.language.isEmpty())
        profile.WriteProfileString(kLanguageSection, u"LANGUAGE", settings.language);
    if (!settings.printerName.isEmpty())
        profile.WriteProfileString(kPrinterSection, u"QUEUE", settings.printerName);
    int slot = 0;
    for (auto choice = settings.fitTapeByQueue.cbegin();
         choice != settings.fitTapeByQueue.cend() && slot < kMaxFitTapeQueues; ++choice) {
        if (choice.key().isEmpty())
            continue;
        const QString number = QString::number(++slot);
        profile.WriteProfileString(kFitTapeSection, QStringLiteral("QUEUE") + number, choice.key());
        profile.WriteProfileString(kFitTapeSection, QStringLiteral("FIT") + number, TrueFalse(choice.value()));
    }
    return profile;
}

bool SaveSettings(const AppSettings& settings, const QString& profilePath, FileWriteResult* failure)
{
    return SettingsProfile(settings).SaveToFile(profilePath, failure);
}

QString ProfilePathFor(const QString& programFilePath, const QString& configFolder)
{
    const QFileInfo program(programFilePath);
    const QString name = program.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString fileName = (dot > 0 ? name.first(dot) : name) + QStringLiteral(".ini");
    // The user's configuration folder keeps the settings through a rebuild, a new
    // version and a read-only installation; only a portable copy, which brought its
    // profile along, keeps it beside the program.
    const QFileInfo portable(QDir(program.absolutePath()).filePath(fileName));
    const bool besideProgram = configFolder.isEmpty() || portable.isFile();
    return besideProgram ? portable.filePath() : QDir(configFolder).filePath(fileName);
}

QString DefaultProfilePath()
{
    // The command-line modes run without an application object, so the program's file is
    // asked of the system, not of the toolkit.
    return ProfilePathFor(PathFromBytes(ProgramFile().native()),
                          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString ResolveProfilePath(const QString& settingsOption)
{
    return settingsOption.isEmpty() ? DefaultProfilePath() : settingsOption;
}

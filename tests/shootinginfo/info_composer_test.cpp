#include "shootinginfo/InfoComposer.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

// The settings of a first run: maker, model, lens, focal length, F-number, exposure
// time, ISO, date-time and file name shown, the lens box on "Exif".
AppSettings DefaultSettings()
{
    AppSettings s;
    s.currentLensName = QStringLiteral("Exif");
    s.showMake = s.showModel = s.showLensModel = 1;
    s.showFocalLength = s.showFNumber = s.showExposureTime = s.showIso = 1;
    s.showDateTime = s.showFileName = 1;
    return s;
}

template <typename T>
void Give(T& value, std::int32_t& known, T given)
{
    value = given;
    known = 1;
}

void Give(QString& value, std::int32_t& known, const char16_t* given)
{
    Give(value, known, QString::fromUtf16(given));
}

struct Inputs
{
    ShootingInfo info;
    AppSettings settings = DefaultSettings();
    QString path = QStringLiteral("/home/me/Photos/DSC_0001.JPG");
};

TEST(InfoComposer, composesTheNikonExampleLineForLine)
{
    Inputs in;
    Give(in.info.make, in.info.makeKnown, u"NIKON CORPORATION");
    Give(in.info.model, in.info.modelKnown, u"NIKON D750");
    Give(in.info.lensModel, in.info.lensModelKnown, u"24.0-120.0 mm f/4.0");
    Give(in.info.focalLength, in.info.focalLengthKnown, ExifRational{50, 1});
    Give(in.info.fNumber, in.info.fNumberKnown, ExifRational{40, 10});
    Give(in.info.exposureTime, in.info.exposureTimeKnown, ExifRational{1, 250});
    Give(in.info.iso, in.info.isoKnown, std::uint16_t{100});
    Give(in.info.dateTime, in.info.dateTimeKnown, u"2014:05:06 12:34:56");
    // Known values the default flags hide must stay off the label.
    Give(in.info.lensMake, in.info.lensMakeKnown, u"Nikon");
    Give(in.info.biasValue, in.info.biasValueKnown, ExifSRational{-1, 3});
    Give(in.info.whiteBalance, in.info.whiteBalanceKnown, std::uint16_t{0});

    const auto lines = ComposeInfoLines(in.info, in.settings, in.path);
    EXPECT_EQ(lines[0].toStdString(), "NIKON D750. 24.0-120.0 mm f/4.0");
    EXPECT_EQ(lines[1].toStdString(), "50.0 mm F/4.0 1/250s ISO100");
    EXPECT_EQ(lines[2].toStdString(), "");
    EXPECT_EQ(lines[3].toStdString(), "2014:05:06 12:34:56 DSC_0001.JPG");

    // Every flag off: nothing at all, whatever the photo holds.
    AppSettings allOff;
    allOff.currentLensName = QStringLiteral("Tele 300");
    for (const QString& line : ComposeInfoLines(in.info, allOff, in.path))
        EXPECT_TRUE(line.isEmpty()) << line.toStdString();
}

struct ComposerCase
{
    const char* name;
    void (*setUp)(Inputs&);
    int line; // 1 to 4
    const char16_t* expected;
};

std::ostream& operator<<(std::ostream& os, const ComposerCase& c)
{
    return os << c.name;
}

class InfoComposerLine : public testing::TestWithParam<ComposerCase>
{
};

TEST_P(InfoComposerLine, buildsTheLineFromTheShownItems)
{
    const ScopedLanguage japanese(Language::kJapanese);
    Inputs in;
    GetParam().setUp(in);
    const auto lines = ComposeInfoLines(in.info, in.settings, in.path);
    EXPECT_EQ(lines[static_cast<std::size_t>(GetParam().line - 1)].toStdString(),
              QString::fromUtf16(GetParam().expected).toStdString());
}

void MakeModel(Inputs& in, const char16_t* make, const char16_t* model)
{
    Give(in.info.make, in.info.makeKnown, make);
    Give(in.info.model, in.info.modelKnown, model);
}

void Bias(Inputs& in, std::int32_t numerator, std::int32_t denominator)
{
    in.settings.showBiasValue = 1;
    Give(in.info.biasValue, in.info.biasValueKnown, ExifSRational{numerator, denominator});
}

void Line3(Inputs& in, std::uint16_t mode, std::uint16_t program, std::uint16_t metering)
{
    in.settings.showExposureMode = in.settings.showExposureProgram = in.settings.showMetering = 1;
    Give(in.info.exposureMode, in.info.exposureModeKnown, mode);
    Give(in.info.exposureProgram, in.info.exposureProgramKnown, program);
    Give(in.info.meteringMode, in.info.meteringModeKnown, metering);
}

void DateTime(Inputs& in)
{
    Give(in.info.dateTime, in.info.dateTimeKnown, u"2014:05:06 12:34:56");
}

constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

const ComposerCase kCases[] = {
    // The maker tables: table A drops a maker the model begins with, table B never does,
    // later rows override earlier ones, and unknown makers stay as they are.
    {"CanonDroppedBeforeModel", [](Inputs& in) { MakeModel(in, u"Canon", u"Canon EOS 5D Mark III"); }, 1,
     u"Canon EOS 5D Mark III"},
    {"CanonWithModelHidden",
     [](Inputs& in) {
         MakeModel(in, u"Canon", u"Canon EOS 5D Mark III");
         in.settings.showModel = 0;
     },
     1, u"Canon"},
    {"NikonWithModelUnknown", [](Inputs& in) { Give(in.info.make, in.info.makeKnown, u"NIKON CORPORATION"); }, 1,
     u"Nikon"},
    {"RicohBeforePentaxModel", [](Inputs& in) { MakeModel(in, u"RICOH IMAGING COMPANY, LTD.", u"PENTAX K-1"); }, 1,
     u"RICOH. PENTAX K-1"},
    {"LaterRowOverridesDrop", [](Inputs& in) { MakeModel(in, u"PENTAX RICOH IMAGING", u"PENTAX K-3"); }, 1,
     u"RICOH. PENTAX K-3"},
    {"TableBNeverDropped", [](Inputs& in) { MakeModel(in, u"SAMSUNG", u"SAMSUNG NX300"); }, 1,
     u"SAMSUNG. SAMSUNG NX300"},
    {"PhaseOneWithoutSpace", [](Inputs& in) { MakeModel(in, u"Phase One", u"IQ3 100MP"); }, 1, u"PHASEONE. IQ3 100MP"},
    {"SinarInLowerCase", [](Inputs& in) { MakeModel(in, u"Sinar AG", u"p3"); }, 1, u"sinar. p3"},
    {"OlympusCompanyName", [](Inputs& in) { MakeModel(in, u"OLYMPUS IMAGING CORP.", u"E-M5"); }, 1, u"OLYMPUS. E-M5"},
    {"ModelMustBeginWithMaker", [](Inputs& in) { MakeModel(in, u"Canon Inc.", u"PowerShot by Canon"); }, 1,
     u"Canon. PowerShot by Canon"},
    {"UnknownMakerKept", [](Inputs& in) { MakeModel(in, u"Apple", u"iPhone 12"); }, 1, u"Apple. iPhone 12"},
    {"OnlyAsciiLettersFolded", [](Inputs& in) { MakeModel(in, u"\u212AODAK", u"DC290"); }, 1, u"\u212AODAK. DC290"},
    {"MakerHiddenModelShown",
     [](Inputs& in) {
         MakeModel(in, u"Canon", u"EOS R5");
         in.settings.showMake = 0;
     },
     1, u"EOS R5"},
    {"LensMakerNotShortened",
     [](Inputs& in) {
         MakeModel(in, u"Canon", u"Canon EOS R5");
         in.settings.showLensMake = 1;
         Give(in.info.lensMake, in.info.lensMakeKnown, u"CANON");
         Give(in.info.lensModel, in.info.lensModelKnown, u"RF24-105mm F4 L IS USM");
     },
     1, u"Canon EOS R5. CANON. RF24-105mm F4 L IS USM"},

    // The lens item: a registered name wins over the photo, no photo means no lens.
    {"RegisteredLensName",
     [](Inputs& in) {
         MakeModel(in, u"NIKON", u"NIKON D750");
         Give(in.info.lensModel, in.info.lensModelKnown, u"24.0-120.0 mm f/4.0");
         in.settings.currentLensName = QStringLiteral("Tele 300");
     },
     1, u"NIKON D750. Tele 300"},
    {"NoPhotoNoLens",
     [](Inputs& in) {
         MakeModel(in, u"NIKON", u"NIKON D750");
         in.settings.currentLensName = QStringLiteral("Tele 300");
         in.path.clear();
     },
     1, u"NIKON D750"},
    {"ExifLensMissing", [](Inputs& in) { MakeModel(in, u"NIKON", u"NIKON D750"); }, 1, u"NIKON D750"},
    {"ExifLensFlagDecides",
     [](Inputs& in) {
         MakeModel(in, u"NIKON", u"NIKON D750");
         in.info.lensModel = QStringLiteral("stale");
     },
     1, u"NIKON D750"},

    // Control characters go, and an item made only of them takes its separator along.
    {"TabInModel", [](Inputs& in) { MakeModel(in, u"Apple", u"iPhone\t12\n"); }, 1, u"Apple. iPhone12"},
    {"ControlOnlyModel", [](Inputs& in) { MakeModel(in, u"Apple", u"\u0001"); }, 1, u"Apple"},
    {"DelKept", [](Inputs& in) { MakeModel(in, u"Apple", u"i\u007F"); }, 1, u"Apple. i\u007F"},

    // Line 2: numbers in photographers' notation; unusable values leave their item out.
    {"OnlyFNumber",
     [](Inputs& in) {
         Give(in.info.fNumber, in.info.fNumberKnown, ExifRational{28, 10});
     },
     2, u"F/2.8"},
    {"FocalLengthInSinglePrecision",
     [](Inputs& in) {
         Give(in.info.focalLength, in.info.focalLengthKnown, ExifRational{445, 100});
     },
     2, u"4.4 mm"},
    {"FocalLengthRoundsDown",
     [](Inputs& in) {
         Give(in.info.focalLength, in.info.focalLengthKnown, ExifRational{235, 100});
     },
     2, u"2.3 mm"},
    {"FocalLength35Zero",
     [](Inputs& in) {
         in.settings.showFocalLength35 = 1;
         Give(in.info.focalLength35, in.info.focalLength35Known, std::uint16_t{0});
     },
     2, u"( 0 mm )"},
    {"FullLine2",
     [](Inputs& in) {
         in.settings.showFocalLength35 = 1;
         Give(in.info.focalLength, in.info.focalLengthKnown, ExifRational{50, 1});
         Give(in.info.focalLength35, in.info.focalLength35Known, std::uint16_t{75});
         Give(in.info.fNumber, in.info.fNumberKnown, ExifRational{40, 10});
         Give(in.info.exposureTime, in.info.exposureTimeKnown, ExifRational{10, 2500});
         Give(in.info.iso, in.info.isoKnown, std::uint16_t{65535});
         Bias(in, -4, 3);
     },
     2, u"50.0 mm ( 75 mm ) F/4.0 1/250s ISO65535 -1 1/3"},
    {"LongExposure",
     [](Inputs& in) {
         Give(in.info.exposureTime, in.info.exposureTimeKnown, ExifRational{25, 10});
     },
     2, u"2.5s"},
    {"ExposureTooShort",
     [](Inputs& in) {
         Give(in.info.exposureTime, in.info.exposureTimeKnown, ExifRational{1, 100000});
         Give(in.info.iso, in.info.isoKnown, std::uint16_t{100});
     },
     2, u"ISO100"},
    {"ExposureNegative",
     [](Inputs& in) {
         Give(in.info.exposureTime, in.info.exposureTimeKnown, ExifRational{0xFFFFFFFF, 1000});
     },
     2, u""},
    {"ZeroDenominators",
     [](Inputs& in) {
         Give(in.info.focalLength, in.info.focalLengthKnown, ExifRational{50, 0});
         Give(in.info.fNumber, in.info.fNumberKnown, ExifRational{0, 0});
         Give(in.info.exposureTime, in.info.exposureTimeKnown, ExifRational{1, 0});
         Give(in.info.iso, in.info.isoKnown, std::uint16_t{200});
         Bias(in, 0, 0);
     },
     2, u"ISO200"},
    {"WordsReadAsSigned",
     [](Inputs& in) {
         Give(in.info.focalLength, in.info.focalLengthKnown, ExifRational{0xFFFFFF9C, 10});
         Give(in.info.fNumber, in.info.fNumberKnown, ExifRational{28, 0xFFFFFFF6});
     },
     2, u"-10.0 mm F/-2.8"},
    {"KnownFlagDecides",
     [](Inputs& in) {
         in.info.fNumber = ExifRational{28, 10};
         Give(in.info.iso, in.info.isoKnown, std::uint16_t{200});
     },
     2, u"ISO200"},

    // The exposure bias.
    {"BiasZero", [](Inputs& in) { Bias(in, 0, 1); }, 2, u"+/-0"},
    {"BiasTwoThirds", [](Inputs& in) { Bias(in, 2, 3); }, 2, u"2/3"},
    {"BiasMinusOneThird", [](Inputs& in) { Bias(in, -1, 3); }, 2, u"-1/3"},
    {"BiasMinusFourThirds", [](Inputs& in) { Bias(in, -4, 3); }, 2, u"-1 1/3"},
    {"BiasFiveThirds", [](Inputs& in) { Bias(in, 5, 3); }, 2, u"1 2/3"},
    {"BiasOne", [](Inputs& in) { Bias(in, 1, 1); }, 2, u"1"},
    {"BiasMinusTwo", [](Inputs& in) { Bias(in, -6, 3); }, 2, u"-2"},
    {"BiasHalfUnreduced", [](Inputs& in) { Bias(in, 5, 10); }, 2, u"1/2"},
    {"BiasHundredths", [](Inputs& in) { Bias(in, 33, 100); }, 2, u"33/100"},
    {"BiasTooSmallForFraction", [](Inputs& in) { Bias(in, 1, 1000); }, 2, u"+/-0"},
    {"BiasRestTooSmall", [](Inputs& in) { Bias(in, -1001, 1000); }, 2, u"-1"},
    {"BiasBeyond32Bits", [](Inputs& in) { Bias(in, kMinInt, -1); }, 2, u"2147483648"},
    {"BiasMinimum", [](Inputs& in) { Bias(in, kMinInt, 1); }, 2, u"-2147483648"},

    // Line 3: value names from the string table; values without a name vanish.
    {"NamedValues", [](Inputs& in) { Line3(in, 2, 3, 5); }, 3, u"オートブラケット. 絞り優先. 分割測光"},
    {"UnnamedValues", [](Inputs& in) { Line3(in, 0, 9, 7); }, 3, u""},
    {"FirstAndLastNames", [](Inputs& in) { Line3(in, 1, 0, 255); }, 3, u"未定義. その他測光"},
    {"ManualAndSpot", [](Inputs& in) { Line3(in, 3, 1, 3); }, 3, u"マニュアル. スポット"},

    // Line 4: white balance, date-time and the file name after the last '/'.
    {"ManualWhiteBalance",
     [](Inputs& in) {
         in.settings.showWhiteBalance = 1;
         Give(in.info.whiteBalance, in.info.whiteBalanceKnown, std::uint16_t{1});
         DateTime(in);
     },
     4, u"Manual W.B. 2014:05:06 12:34:56 DSC_0001.JPG"},
    {"UnnamedWhiteBalance",
     [](Inputs& in) {
         in.settings.showWhiteBalance = 1;
         Give(in.info.whiteBalance, in.info.whiteBalanceKnown, std::uint16_t{2});
     },
     4, u"DSC_0001.JPG"},
    {"PathWithoutSeparator",
     [](Inputs& in) {
         in.path = QStringLiteral("DSC_0001.JPG");
         DateTime(in);
     },
     4, u"2014:05:06 12:34:56 DSC_0001.JPG"},
    {"PathEndingInSeparator",
     [](Inputs& in) {
         in.path = QStringLiteral("/home/me/");
         DateTime(in);
     },
     4, u"2014:05:06 12:34:56"},
    {"BackslashIsAFileNameCharacter", [](Inputs& in) { in.path = QStringLiteral("/tmp/C:\\Photos\\a.jpg"); }, 4,
     u"C:\\Photos\\a.jpg"},
    {"FileNameHidden",
     [](Inputs& in) {
         in.settings.showFileName = 0;
         DateTime(in);
     },
     4, u"2014:05:06 12:34:56"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InfoComposerLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ComposerCase>& row) { return std::string(row.param.name); });

} // namespace

// The value names speak the interface's language; numbers and units stay as they are.
TEST(InfoComposerLanguage, namesTheValuesInEnglishForAnEnglishUser)
{
    const ScopedLanguage english(Language::kEnglish);
    const struct
    {
        std::uint16_t mode, program, metering;
        const char16_t* expected;
    } cases[] = {
        {2, 3, 5, u"Auto bracket. Aperture priority. Pattern"},
        {1, 0, 255, u"Not defined. Other metering"},
        {3, 1, 3, u"Manual. Spot"},
    };
    for (const auto& c : cases) {
        Inputs in;
        Line3(in, c.mode, c.program, c.metering);
        in.info.fNumber = ExifRational{28, 10};
        in.info.fNumberKnown = 1;
        const auto lines = ComposeInfoLines(in.info, in.settings, in.path);
        EXPECT_EQ(lines[2].toStdString(), QString::fromUtf16(c.expected).toStdString());
        EXPECT_EQ(lines[1].toStdString(), "F/2.8");
    }
}

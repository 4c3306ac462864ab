/*
 * Checks the way from an AppSettings to a profile file and back, together with failing writes and
 * the choice of the file's place. LoadSettings and SaveSettings work on a path, while
 * SettingsProfile and LoadSettingsFrom do the same without a disk, which suits the tests of single
 * values. Loading accepts damaged or odd input and corrects it field by field, so many tests load
 * hand-made profiles and compare the fields, often turned into text. The tests that need a file
 * share a fixture with a fresh temporary folder and one path in it.
 */
#include "platform/PathBytes.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

#include "profile_bytes.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a caller has to
// compare with content it knows.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing empties an existing file first, and the file is closed on return, before a
// caller loads it.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text of a file as the program saves it, behind its two-byte mark.
QString ProfileText(const QByteArray& bytes)
{
    // The bytes have to hold at least the mark, since sliced(2) may not go past the end.
    return QStringDecoder(QStringDecoder::Utf16LE)(QByteArrayView(bytes).sliced(2));
}

QString SavedText(const AppSettings& settings)
{
    return ProfileText(SettingsProfile(settings).ToBytes());
}

// The nineteen lens slots joined by "|", so that a gap or a missing slot shows.
QString Slots(std::initializer_list<QString> names)
{
    // Nineteen slots give eighteen bars, so a list with one name is that name and eighteen bars,
    // the same text Lenses makes from the settings.
    QStringList all(names);
    while (all.size() < kLensSlotCount)
        all.append(QString());
    return all.join(u'|');
}

QString Lenses(const AppSettings& s)
{
    return QStringList(s.lensNames.begin(), s.lensNames.end()).join(u'|');
}

// The steps are compared as floats because their digits would not do: 1.2f printed with nine
// digits is 1.20000005. Another value falls through to those nine digits, enough to tell it from
// its neighbours in a failure.
QString Zoom(const AppSettings& s)
{
    for (const auto& [step, text] : {std::pair{1.0f, "1.0"}, {1.2f, "1.2"}, {1.4f, "1.4"}}) {
        if (s.zoomFactor == step)
            return QString::fromLatin1(text);
    }
    return QString::number(static_cast<double>(s.zoomFactor), 'g', 9);
}

// Both flags are shown, since two separate integers can both be set, or neither.
QString Unit(const AppSettings& s)
{
    return QStringLiteral("mm=%1 inch=%2").arg(s.unitMm).arg(s.unitInch);
}

class SettingsFileTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    // Made from dir, so dir has to stay declared above it.
    const QString path = dir.filePath(u"quillet.ini"_s);
};

// Compares the whole file, so the order of sections and keys counts as well as the values. The
// sections for the language and the tape are missing because neither has been chosen.
TEST_F(SettingsFileTest, firstRunLoadsDefaultsAndSavesTheFullKeySet)
{
    AppSettings s;
    LoadSettings(s, path); // no file yet
    EXPECT_EQ(s.photographerName, u"Photographer");
    EXPECT_EQ(Lenses(s), Slots({u"Exif"_s}));
    EXPECT_EQ(s.currentLensName, u"Exif");
    EXPECT_EQ(s.zoomFactor, 1.0f);
    EXPECT_EQ(s.windowLeft, -1);
    EXPECT_EQ(s.windowTop, -1);
    EXPECT_EQ(s.unitMm, 1);
    EXPECT_EQ(s.unitInch, 0);
    EXPECT_EQ(s.fontWeight, 400);
    EXPECT_EQ(s.fontItalic, 0);
    EXPECT_EQ(s.fontFaceName, u"ＭＳ ゴシック");

    ASSERT_TRUE(SaveSettings(s, path));
    QString expected = uR"([LENS_AUTHOR_DATA]
AUTHOR=Photographer
SELECT_LENSNAME=Exif
SELF_LENSNAME0=Exif
SELF_LENSNAME1=
SELF_LENSNAME2=
SELF_LENSNAME3=
SELF_LENSNAME4=
SELF_LENSNAME5=
SELF_LENSNAME6=
SELF_LENSNAME7=
SELF_LENSNAME8=
SELF_LENSNAME9=
SELF_LENSNAME10=
SELF_LENSNAME11=
SELF_LENSNAME12=
SELF_LENSNAME13=
SELF_LENSNAME14=
SELF_LENSNAME15=
SELF_LENSNAME16=
SELF_LENSNAME17=
SELF_LENSNAME18=
[ZOOM_DATA]
ZOOM=1.0
[WINDOWPOSITION_DATA]
X_POS=-1
Y_POS=-1
[EXIF_PREFERENCE_BOX_DATA]
MAKE=TRUE
MODEL=TRUE
LENSMAKE=FALSE
LENSMODEL=TRUE
FOCALLENGTH=TRUE
FOCALLENGTH35=FALSE
FNUMBER=TRUE
EXPOSURETIME=TRUE
ISO=TRUE
BIASVALUE=FALSE
EXPOSUREMODE=FALSE
EXPOSUREPROGRAM=FALSE
METERING=FALSE
WHITEBALANCE=FALSE
DATETIME=TRUE
FILENAME=TRUE
UNIT=MM
[EXIF_PREFERENCE_FONT_DATA]
WEIGHT=400
ITALIC=0
FAMILY=ＭＳ ゴシック
)"_s;
    // The raw string holds plain line feeds, the saved file CR LF.
    expected.replace(u"\n"_s, u"\r\n"_s);
    EXPECT_EQ(ReadAll(path), Utf16LeProfile(expected));
}

struct Correction
{
    const char* what;
    QString profile;
    // Picks the one field a case is about and gives it as text, so numbers, flags and names fit
    // one table.
    QString (*field)(const AppSettings&);
    QString expected;
};

QString Author(const AppSettings& s)
{
    return s.photographerName;
}
QString Current(const AppSettings& s)
{
    return s.currentLensName;
}
QString Left(const AppSettings& s)
{
    return QString::number(s.windowLeft);
}
QString Make(const AppSettings& s)
{
    return QString::number(s.showMake);
}
QString LensMake(const AppSettings& s)
{
    return QString::number(s.showLensMake);
}
QString FileName(const AppSettings& s)
{
    return QString::number(s.showFileName);
}
QString Font(const AppSettings& s)
{
    return QStringLiteral("%1 %2 %3").arg(s.fontWeight).arg(s.fontItalic).arg(s.fontFaceName);
}
QString LanguageChoice(const AppSettings& s)
{
    return s.language;
}

TEST(LoadSettings, correctsWhatItCannotUse)
{
    // Ten characters over the sixty that a lens name may keep.
    const QString lens70 = QString(70, u'L');
    // With Exif, which loading puts first, n0 to n18 make twenty names for nineteen slots. So n18
    // falls out, and as it is also the chosen lens, the choice falls back to Exif.
    QString nineteen = u"[LENS_AUTHOR_DATA]\r\nSELECT_LENSNAME=n18\r\n"_s;
    for (int i = 0; i < 19; ++i)
        nineteen += QStringLiteral("SELF_LENSNAME%1=n%1\r\n").arg(i);
    // A flag leaves its default just for the exact word, so MAKE=false stays shown and
    // LENSMAKE=true stays hidden. A zoom that is not one of the three steps becomes 1.0, not the
    // nearest step: 1.5 gives 1.0, and so does 1,4. Weight 500 and slant 1 fall back to 400 and 0.
    // The literal with \x1f is broken off before its c, which would otherwise be read as another
    // hexadecimal digit.
    const Correction cases[] = {
        {"stored Exif, a gap and a repeat close up",
         u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME0=Exif\r\nSELF_LENSNAME1=\r\nSELF_LENSNAME2=50mm F1.4\r\nSELF_LENSNAME3=50mm F1.4\r\n"_s,
         Lenses, Slots({u"Exif"_s, u"50mm F1.4"_s})},
        {"slots keep their order across gaps",
         u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME7=広角 16-35mm\r\nSELF_LENSNAME2=望遠\r\n"_s, Lenses,
         Slots({u"Exif"_s, u"望遠"_s, u"広角 16-35mm"_s})},
        {"names differing in case are two names",
         u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME1=Macro\r\nSELF_LENSNAME2=MACRO\r\nSELF_LENSNAME3=exif\r\n"_s, Lenses,
         Slots({u"Exif"_s, u"Macro"_s, u"MACRO"_s, u"exif"_s})},
        {"long names are cut, control characters removed first",
         u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME1="_s + lens70 +
             u"\r\nSELF_LENSNAME2=a\tb\x1f"
             "c\r\n"_s,
         Lenses, Slots({u"Exif"_s, lens70.first(60), u"abc"_s})},
        {"a twentieth name does not fit", nineteen, Lenses,
         Slots({u"Exif"_s, u"n0"_s, u"n1"_s, u"n2"_s, u"n3"_s, u"n4"_s, u"n5"_s, u"n6"_s, u"n7"_s, u"n8"_s, u"n9"_s,
                u"n10"_s, u"n11"_s, u"n12"_s, u"n13"_s, u"n14"_s, u"n15"_s, u"n16"_s, u"n17"_s})},
        {"the chosen lens must be in the kept list", nineteen, Current, u"Exif"_s},
        {"a listed chosen lens is kept", u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME1=望遠\r\nSELECT_LENSNAME=望遠\r\n"_s,
         Current, u"望遠"_s},
        {"an unlisted chosen lens gives Exif",
         u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME1=望遠\r\nSELECT_LENSNAME=広角\r\n"_s, Current, u"Exif"_s},
        {"an empty chosen lens gives Exif", u"[LENS_AUTHOR_DATA]\r\nSELECT_LENSNAME=\r\n"_s, Current, u"Exif"_s},
        {"the chosen lens is cleaned like the list",
         u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME1=ab\r\nSELECT_LENSNAME=a\tb\r\n"_s, Current, u"ab"_s},
        {"an empty photographer stays empty", u"[LENS_AUTHOR_DATA]\r\nAUTHOR=\r\n"_s, Author, QString()},
        {"a photographer is cut to 50 after cleaning", u"[LENS_AUTHOR_DATA]\r\nAUTHOR=\t"_s + QString(60, u'山'),
         Author, QString(50, u'山')},
        {"zoom 1.4", u"[ZOOM_DATA]\r\nZOOM=1.4\r\n"_s, Zoom, u"1.4"_s},
        {"zoom 1.20", u"[ZOOM_DATA]\r\nZOOM=1.20\r\n"_s, Zoom, u"1.2"_s},
        {"zoom digits stop at a letter", u"[ZOOM_DATA]\r\nZOOM=1.2x\r\n"_s, Zoom, u"1.2"_s},
        {"zoom with a sign and an exponent", u"[ZOOM_DATA]\r\nZOOM=+14e-1\r\n"_s, Zoom, u"1.4"_s},
        {"zoom 1.5", u"[ZOOM_DATA]\r\nZOOM=1.5\r\n"_s, Zoom, u"1.0"_s},
        {"zoom 2", u"[ZOOM_DATA]\r\nZOOM=2\r\n"_s, Zoom, u"1.0"_s},
        {"zoom -1.2", u"[ZOOM_DATA]\r\nZOOM=-1.2\r\n"_s, Zoom, u"1.0"_s},
        {"zoom in letters", u"[ZOOM_DATA]\r\nZOOM=big\r\n"_s, Zoom, u"1.0"_s},
        {"zoom empty", u"[ZOOM_DATA]\r\nZOOM=\r\n"_s, Zoom, u"1.0"_s},
        {"zoom nan", u"[ZOOM_DATA]\r\nZOOM=nan\r\n"_s, Zoom, u"1.0"_s},
        {"zoom with a comma", u"[ZOOM_DATA]\r\nZOOM=1,4\r\n"_s, Zoom, u"1.0"_s},
        {"a position left of the screen is kept", u"[WINDOWPOSITION_DATA]\r\nX_POS=-5\r\n"_s, Left, u"-5"_s},
        {"a position in letters is 0", u"[WINDOWPOSITION_DATA]\r\nX_POS=left\r\n"_s, Left, u"0"_s},
        {"an empty position is the default", u"[WINDOWPOSITION_DATA]\r\nX_POS=\r\n"_s, Left, u"-1"_s},
        {"shown by default: lower case stays shown", u"[EXIF_PREFERENCE_BOX_DATA]\r\nMAKE=false\r\n"_s, Make, u"1"_s},
        {"shown by default: empty stays shown", u"[EXIF_PREFERENCE_BOX_DATA]\r\nMAKE=\r\n"_s, Make, u"1"_s},
        {"shown by default: FALSE hides", u"[EXIF_PREFERENCE_BOX_DATA]\r\nFILENAME=FALSE\r\n"_s, FileName, u"0"_s},
        {"hidden by default: lower case stays hidden", u"[EXIF_PREFERENCE_BOX_DATA]\r\nLENSMAKE=true\r\n"_s, LensMake,
         u"0"_s},
        {"hidden by default: TRUE shows", u"[EXIF_PREFERENCE_BOX_DATA]\r\nLENSMAKE=TRUE\r\n"_s, LensMake, u"1"_s},
        {"unit INCH", u"[EXIF_PREFERENCE_BOX_DATA]\r\nUNIT=INCH\r\n"_s, Unit, u"mm=0 inch=1"_s},
        {"unit in lower case is millimetres", u"[EXIF_PREFERENCE_BOX_DATA]\r\nUNIT=inch\r\n"_s, Unit, u"mm=1 inch=0"_s},
        {"unit empty is millimetres", u"[EXIF_PREFERENCE_BOX_DATA]\r\nUNIT=\r\n"_s, Unit, u"mm=1 inch=0"_s},
        {"bold italic", u"[EXIF_PREFERENCE_FONT_DATA]\r\nWEIGHT=700\r\nITALIC=255\r\nFAMILY=IPAGothic\r\n"_s, Font,
         u"700 255 IPAGothic"_s},
        {"other weights and slants fall back", u"[EXIF_PREFERENCE_FONT_DATA]\r\nWEIGHT=500\r\nITALIC=1\r\n"_s, Font,
         u"400 0 ＭＳ ゴシック"_s},
        {"an empty family is the default", u"[EXIF_PREFERENCE_FONT_DATA]\r\nFAMILY=\r\n"_s, Font,
         u"400 0 ＭＳ ゴシック"_s},
        {"a family is taken as stored", u"[EXIF_PREFERENCE_FONT_DATA]\r\nFAMILY=a\x01z"_s + QString(70, u'f'), Font,
         u"400 0 a\x01z"_s + QString(70, u'f')},
        {"no language chosen follows the locale", u"[ZOOM_DATA]\r\nZOOM=1.0\r\n"_s, LanguageChoice, QString()},
        {"Japanese chosen", u"[LANGUAGE_DATA]\r\nLANGUAGE=ja\r\n"_s, LanguageChoice, u"ja"_s},
        {"English chosen in capitals", u"[LANGUAGE_DATA]\r\nLANGUAGE=EN\r\n"_s, LanguageChoice, u"en"_s},
        {"a language the program does not speak follows the locale", u"[LANGUAGE_DATA]\r\nLANGUAGE=de\r\n"_s,
         LanguageChoice, QString()},
    };
    for (const Correction& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so nothing left by the case before can pass for a loaded value.
        AppSettings s;
        LoadSettingsFrom(s, ProfileFile::FromBytes(Utf16LeProfile(c.profile)));
        EXPECT_EQ(c.field(s), c.expected);
    }
}

TEST_F(SettingsFileTest, damagedFilesLoadWhatCanBeRead)
{
    const QString good = u"[LENS_AUTHOR_DATA]\r\nAUTHOR=山田\r\n[WINDOWPOSITION_DATA]\r\nX_POS=12\r\n"_s;
    QByteArray bigEndian("\xFE\xFF", 2);
    for (const QChar c : good)
        bigEndian.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    QByteArray binary;
    // The bytes follow from the index, so the noise is the same in each run; it begins with 00 8A,
    // which is no byte order mark.
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 7919) % 251));
    const QByteArray littleEndian = Utf16LeProfile(good);

    // Without a mark the bytes are not taken for UTF-16, so a UTF-16 file that lost its mark loads
    // as defaults, while UTF-8 is read. Damage stays local: an odd last byte is ignored, and
    // chopping one byte spoils the final line feed, when the carriage return has already ended
    // X_POS=12. The 1 MB name is read and then cut to fifty characters, and the section after it
    // is still found.
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString author;
        std::int32_t left;
    } cases[] = {
        {"empty file", QByteArray(), u"Photographer"_s, -1},
        {"only the mark", QByteArray("\xFF\xFE", 2), u"Photographer"_s, -1},
        {"a single byte", QByteArray("\xFF", 1), u"Photographer"_s, -1},
        {"no mark: UTF-8", good.toUtf8(), u"山田"_s, 12},
        {"UTF-8 mark", "\xEF\xBB\xBF" + good.toUtf8(), u"山田"_s, 12},
        {"big-endian mark", bigEndian, u"山田"_s, 12},
        {"no mark, UTF-16 is not guessed", littleEndian.sliced(2), u"Photographer"_s, -1},
        {"malformed UTF-8 line", "\xC3\x28\xFF=\xE2\x82\r\n" + good.toUtf8(), u"山田"_s, 12},
        {"odd byte count", littleEndian + 'A', u"山田"_s, 12},
        {"cut inside the last code unit", littleEndian.chopped(1), u"山田"_s, 12},
        {"lone surrogate",
         Utf16LeProfile(u"[LENS_AUTHOR_DATA]\r\nAUTHOR=\xD800山田\r\n[WINDOWPOSITION_DATA]\r\nX_POS=12\r\n"_s),
         QChar(0xD800) + u"山田"_s, 12},
        {"NUL in a value",
         Utf16LeProfile(u"[LENS_AUTHOR_DATA]\r\nAUTHOR=山"_s + QChar(u'\0') +
                        u"田\r\n[WINDOWPOSITION_DATA]\r\nX_POS=12\r\n"_s),
         u"山"_s, 12},
        {"a line of NULs", Utf16LeProfile(QString(8, QChar(u'\0')) + u"\r\n"_s + good), u"山田"_s, 12},
        {"CR-only line ends", Utf16LeProfile(QString(good).replace(u"\r\n"_s, u"\r"_s)), u"山田"_s, 12},
        {"a 1 MB value",
         Utf16LeProfile(u"[LENS_AUTHOR_DATA]\r\nAUTHOR="_s + QString(1 << 20, u'a') +
                        u"\r\n[WINDOWPOSITION_DATA]\r\nX_POS=12\r\n"_s),
         QString(50, u'a'), 12},
        {"a 1 MB line of no key", Utf16LeProfile(QString(1 << 20, u'[') + u"\r\n"_s + good), u"山田"_s, 12},
        {"binary noise", binary, u"Photographer"_s, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(path, c.bytes));
        AppSettings s;
        LoadSettings(s, path);
        EXPECT_EQ(s.photographerName, c.author);
        EXPECT_EQ(s.windowLeft, c.left);
        EXPECT_EQ(s.fontFaceName, u"ＭＳ ゴシック"); // the keys the file lacks keep their defaults
    }
}

TEST_F(SettingsFileTest, whatIsNotAFileLoadsAsDefaults)
{
    const QString fifo = dir.filePath(u"pipe.ini"_s);
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here, so a load that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& notAFile : {dir.path(), fifo}) {
        SCOPED_TRACE(notAFile.toStdString());
        AppSettings s;
        LoadSettings(s, notAFile); // a pipe without a writer must not block the start
        EXPECT_EQ(s.photographerName, u"Photographer");
    }
}

// These values have to be ones that a load leaves alone, or the round trip would compare them with
// corrected ones. So Exif comes first in a list without gaps or repeats, the chosen lens is in
// that list, the zoom is one of the three steps, and weight and slant are 700 and 255.
AppSettings ChangedSettings()
{
    AppSettings s;
    s.photographerName = u"山田 太郎"_s;
    s.lensNames = {u"Exif"_s, u"ＸＦ23mm F1.4"_s, u"広角 16-35mm"_s, u"Macro 60mm"_s};
    s.currentLensName = u"広角 16-35mm"_s;
    s.zoomFactor = 1.4f;
    s.windowLeft = 1920;
    s.windowTop = -8;
    s.showMake = 0;
    s.showLensMake = 1;
    s.showFocalLength35 = 1;
    s.showDateTime = 0;
    // The round trip needs unitMm to be 0 beside this, as UNIT=INCH loads as mm=0 inch=1.
    s.unitInch = 1;
    s.fontWeight = 700;
    s.fontItalic = 255;
    s.fontFaceName = u"IPAゴシック"_s;
    return s;
}

// A new field that is saved has to be added here, or the round trip does not notice its loss. The
// language and the tape choices are left out and have tests of their own.
auto Persisted(const AppSettings& s)
{
    return std::tuple(s.photographerName, s.currentLensName, s.lensNames, s.zoomFactor, s.windowLeft, s.windowTop,
                      s.showMake, s.showModel, s.showLensMake, s.showLensModel, s.showFocalLength, s.showFocalLength35,
                      s.showFNumber, s.showExposureTime, s.showIso, s.showBiasValue, s.showExposureMode,
                      s.showExposureProgram, s.showMetering, s.showWhiteBalance, s.showDateTime, s.showFileName,
                      s.unitMm, s.unitInch, s.fontWeight, s.fontItalic, s.fontFaceName);
}

TEST_F(SettingsFileTest, japaneseSettingsSurviveARoundTrip)
{
    const AppSettings saved = ChangedSettings();
    ASSERT_TRUE(SaveSettings(saved, path));
    const QByteArray firstFile = ReadAll(path);

    AppSettings loaded;
    LoadSettings(loaded, path);
    EXPECT_TRUE(Persisted(loaded) == Persisted(saved)) << SavedText(loaded).toStdString();

    // A load and a save without changes writes the same file again.
    ASSERT_TRUE(SaveSettings(loaded, path));
    EXPECT_EQ(ReadAll(path), firstFile);
}

TEST_F(SettingsFileTest, aLanguageChoiceIsSavedAndNoChoiceLeavesTheProfileWithoutOne)
{
    for (const QString& choice : {u"ja"_s, u"en"_s, QString()}) {
        SCOPED_TRACE(choice.toStdString());
        AppSettings saved = ChangedSettings();
        saved.language = choice;
        ASSERT_TRUE(SaveSettings(saved, path));
        AppSettings loaded;
        LoadSettings(loaded, path);
        EXPECT_EQ(loaded.language, choice);
        // No choice is stored as no section at all, rather than as an empty LANGUAGE key.
        EXPECT_EQ(SavedText(loaded).contains(u"[LANGUAGE_DATA]"), !choice.isEmpty());
    }
}

TEST_F(SettingsFileTest, theChoiceToFitTheTapeIsKeptPerQueue)
{
    AppSettings saved = ChangedSettings();
    // False is a choice of its own, different from a queue without an entry, so QuilletTape24 has
    // to come back too.
    saved.fitTapeByQueue = {{u"QuilletTape18Narrow"_s, true}, {u"QuilletTape24"_s, false}, {u"テープ"_s, true}};
    ASSERT_TRUE(SaveSettings(saved, path));
    AppSettings loaded;
    LoadSettings(loaded, path);
    EXPECT_EQ(loaded.fitTapeByQueue, saved.fitTapeByQueue) << SavedText(loaded).toStdString();

    // A slot without a queue, or whose choice is neither, is left out; the others are kept.
    ASSERT_TRUE(WriteAll(path, Utf16LeProfile(u"[TAPE_FIT_DATA]\r\nQUEUE1=A\r\nFIT1=TRUE\r\nQUEUE2=B\r\nFIT2=maybe\r\n"
                                              u"FIT3=TRUE\r\nQUEUE4=C\r\nFIT4=FALSE\r\n"_s)));
    // The object still holds the three queues from above, so the comparison passes just when
    // loading replaces the map instead of adding to it. A and C remain; B goes for its FIT2=maybe,
    // and slot 3 for its missing queue.
    LoadSettings(loaded, path);
    EXPECT_EQ(loaded.fitTapeByQueue, (QMap<QString, bool>{{u"A"_s, true}, {u"C"_s, false}}));
    // Without a choice the profile has no such section.
    EXPECT_FALSE(SavedText(AppSettings()).contains(u"TAPE_FIT_DATA"_s));
}

TEST_F(SettingsFileTest, aProfileWhoseNameIsNotUtf8IsSavedAndReadByItsBytes)
{
    // "réglages.ini" written under Latin-1, as a command line would hand it over.
    const QByteArray folder = PathToBytes(dir.path());
    // The byte E9 followed by g is no valid UTF-8, so an ordinary conversion to QString and back
    // would lose it.
    const QString latin1 = PathFromBytes(folder + "/r\xE9glages.ini");
    const AppSettings saved = ChangedSettings();
    ASSERT_TRUE(SaveSettings(saved, latin1));
    struct stat info
    {
    };
    // Asks the system directly with the raw bytes: a save and a load through the same wrong
    // conversion would agree with each other and hide the mistake.
    EXPECT_EQ(::stat((folder + "/r\xE9glages.ini").constData(), &info), 0) << "the file has the very bytes";
    AppSettings loaded;
    LoadSettings(loaded, latin1);
    EXPECT_TRUE(Persisted(loaded) == Persisted(saved));
}

// The names in slots 0, 2, 3 and 9 close up into 0, 1 and 2: their order stays, and the second 望遠
// goes.
TEST_F(SettingsFileTest, aLoadAndSaveTidiesTheLensList)
{
    ASSERT_TRUE(
        WriteAll(path, Utf16LeProfile(u"[LENS_AUTHOR_DATA]\r\nSELF_LENSNAME0=Exif\r\nSELF_LENSNAME2=望遠\r\n"
                                      u"SELF_LENSNAME3=Macro\r\nSELF_LENSNAME9=望遠\r\nSELECT_LENSNAME=Macro\r\n"_s)));
    AppSettings s;
    LoadSettings(s, path);
    ASSERT_TRUE(SaveSettings(s, path));

    const QString text = ProfileText(ReadAll(path));
    EXPECT_TRUE(
        text.startsWith(u"[LENS_AUTHOR_DATA]\r\nAUTHOR=Photographer\r\nSELECT_LENSNAME=Macro\r\n"
                        u"SELF_LENSNAME0=Exif\r\nSELF_LENSNAME1=望遠\r\nSELF_LENSNAME2=Macro\r\nSELF_LENSNAME3=\r\n"_s))
        << text.first(200).toStdString();
    // Unused slots are still written as empty keys, up to the last, number 18.
    EXPECT_TRUE(text.contains(u"\r\nSELF_LENSNAME18=\r\n[ZOOM_DATA]\r\n"_s));
}

TEST(SaveSettings, writesFlagsAndTheUnitByTheirRules)
{
    // Inch wins when both flags are set. With neither set no UNIT line is written, and loading
    // then falls back to millimetres, so neither of these two states comes back as it was.
    const struct
    {
        std::int32_t unitMm;
        std::int32_t unitInch;
        const char* unitLine; // null: no UNIT key
        const char* loadedUnit;
    } cases[] = {
        {1, 0, "UNIT=MM", "mm=1 inch=0"},
        {0, 1, "UNIT=INCH", "mm=0 inch=1"},
        {1, 1, "UNIT=INCH", "mm=0 inch=1"},
        {0, 0, nullptr, "mm=1 inch=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unitMm << c.unitInch);
        // This one has not been through a load, so the file name flag is off and FILENAME comes
        // out as FALSE; the TRUE of a first run is set by LoadSettings.
        AppSettings s;
        s.showMake = 2; // only exactly 1 is set
        s.showModel = 1;
        s.unitMm = c.unitMm;
        s.unitInch = c.unitInch;
        const QString text = SavedText(s);
        EXPECT_TRUE(text.contains(u"\r\nMAKE=FALSE\r\nMODEL=TRUE\r\n"_s));
        // The key stays in its place after FILENAME, written once.
        EXPECT_EQ(text.count(u"UNIT="_s), c.unitLine ? 1 : 0);
        if (c.unitLine) {
            EXPECT_TRUE(text.contains(u"FILENAME=FALSE\r\n"_s + QString::fromLatin1(c.unitLine) +
                                      u"\r\n[EXIF_PREFERENCE_FONT_DATA]"_s));
        }

        AppSettings loaded;
        LoadSettingsFrom(loaded, SettingsProfile(s));
        EXPECT_EQ(Unit(loaded), QString::fromLatin1(c.loadedUnit));
    }
}

TEST_F(SettingsFileTest, aFailedWriteKeepsThePreviousFile)
{
    ASSERT_TRUE(SaveSettings(ChangedSettings(), path));
    const QByteArray previous = ReadAll(path);

    // A full disk, as the process sees it: no file may grow beyond 64 bytes.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    // Just the soft limit is lowered, so the process may raise it again afterwards.
    tiny.rlim_cur = 64;
    // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
    // the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept and checked after the limit and the handler are restored, so that a
    // failing check cannot leave the tests that follow with the tiny limit.
    const bool written = SaveSettings(AppSettings{}, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The old content must be whole, so a save may not empty or overwrite the file before the new
    // one is complete.
    EXPECT_EQ(ReadAll(path), previous);
    // QDir::Hidden makes a leftover whose name begins with a dot show too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"quillet.ini"_s})
        << "no temporary file left";
}

TEST_F(SettingsFileTest, savesIntoMissingFoldersButNotUnderAFile)
{
    EXPECT_TRUE(SaveSettings(AppSettings{}, dir.filePath(u"config/quillet/quillet.ini"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"config/quillet/quillet.ini"_s)));

    // A file stands where the path needs a folder, so none can be made there and the save has to
    // report failure.
    ASSERT_TRUE(WriteAll(dir.filePath(u"plain"_s), "x"));
    EXPECT_FALSE(SaveSettings(AppSettings{}, dir.filePath(u"plain/quillet.ini"_s)));
}

TEST(ProfilePath, inTheConfigurationFolderUnlessAPortableProfileIsBesideTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"bin.d"_s));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"portable"_s));
    ASSERT_TRUE(WriteAll(dir.filePath(u"portable/quillet.ini"_s), "\xFF\xFE"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"odd/quillet.ini"_s)); // a folder of that name is no profile
    const QString config = dir.filePath(u"config"_s);
    // The profile takes the program's name without a final .bin, so mirolo.quillet.bin gives
    // mirolo.quillet.ini, and the dot in the folder name bin.d must not be taken for an ending. A
    // profile beside the program is chosen when a file of that name already lies there. The test
    // creates none of the programs; their paths are enough.
    const struct
    {
        QString program;
        QString expected;
    } cases[] = {
        // A writable program folder is no reason to keep the settings there: a build
        // folder is deleted, and the superuser may write into any folder.
        {u"bin.d/quillet"_s, u"config/quillet.ini"_s},
        {u"bin.d/quillet.bin"_s, u"config/quillet.ini"_s},
        {u"bin.d/mirolo.quillet.bin"_s, u"config/mirolo.quillet.ini"_s},
        {u"missing/quillet"_s, u"config/quillet.ini"_s},
        {u"portable/quillet"_s, u"portable/quillet.ini"_s},
        {u"portable/quillet.bin"_s, u"portable/quillet.ini"_s},
        {u"portable/other"_s, u"config/other.ini"_s}, // the copy's profile goes by its own name
        {u"odd/quillet"_s, u"config/quillet.ini"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(ProfilePathFor(dir.filePath(c.program), config), dir.filePath(c.expected));
    }
    // A path handed in is returned as it stands, with no folder put in front.
    EXPECT_EQ(ResolveProfilePath(u"my.ini"_s), u"my.ini");
}

} // namespace

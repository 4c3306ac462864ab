// From raw directories to the label fields: which entry feeds which member, when a
// value counts as known, text decoding and trimming, and the date-time form.

#include "metadata/PhotoMetadataReader.h"
#include "shootinginfo/ExifText.h"
#include "shootinginfo/ShootingInfo.h"
#include "support/ExifFixtures.h"
#include "text/TextRules.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

using namespace fixture;

namespace {

// Takes a built TIFF through the reader and the filler together, so the tests check the two as one
// path. The result check is an EXPECT, so a failed read still goes on to the fill, with nullptr
// standing for the absent list.
ShootingInfo Fill(const TiffBuilder& builder)
{
    const PhotoMetadata m = ReadPhotoMetadata(builder.Build());
    EXPECT_EQ(m.result, MetadataResult::kOk);
    ShootingInfo info;
    FillShootingInfo(info, m.directories ? &*m.directories : nullptr);
    return info;
}

// The length comes from the view and not from a terminator, so a zero inside the text reaches the
// code under test. QChar holds one UTF-16 unit, which is what lets the cast reread the char16_t
// data. QString makes its own copy.
QString FromUtf16(std::u16string_view s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Each numeric member gets a value of its own, so two swapped entries would show up as a
// difference. Both byte orders must give the same result from the same builder calls.
TEST(FillShootingInfo, takesEveryMemberFromItsOwnDirectory)
{
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const ShootingInfo info = Fill(TiffBuilder(order)
                                           .Ascii(Ifd::Zero, 0x010F, "Canon")
                                           .Ascii(Ifd::Zero, 0x0110, "Canon EOS 5D")
                                           .Shorts(Ifd::Zero, 0x0112, {6})
                                           .Ascii(Ifd::Zero, 0x0132, "2020:01:02 03:04:05")
                                           .Ascii(Ifd::Exif, 0xA433, "Canon")
                                           .Ascii(Ifd::Exif, 0xA434, "EF50mm f/1.8 II")
                                           .Rationals(Ifd::Exif, 0x920A, {{500, 10}})
                                           .Shorts(Ifd::Exif, 0xA405, {80})
                                           .Rationals(Ifd::Exif, 0x829D, {{28, 10}})
                                           .Rationals(Ifd::Exif, 0x829A, {{1, 250}})
                                           .Shorts(Ifd::Exif, 0x8827, {400})
                                           .Rationals(Ifd::Exif, 0x9204, {{0xFFFFFFFFu, 3}}, kTypeSRational)
                                           .Shorts(Ifd::Exif, 0xA402, {1})
                                           .Shorts(Ifd::Exif, 0x8822, {3})
                                           .Shorts(Ifd::Exif, 0x9207, {5})
                                           .Shorts(Ifd::Exif, 0xA403, {0})
                                           .Ascii(Ifd::Exif, 0x9003, "2014:05:06 12:34:56"));
        ShootingInfo expected;
        expected.orientation = 6;
        expected.make = QStringLiteral("Canon");
        expected.model = QStringLiteral("Canon EOS 5D");
        expected.lensMake = QStringLiteral("Canon");
        expected.lensModel = QStringLiteral("EF50mm f/1.8 II");
        expected.focalLength = {500, 10};
        expected.focalLength35 = 80;
        expected.fNumber = {28, 10};
        expected.exposureTime = {1, 250};
        expected.iso = 400;
        // The stored numerator word 0xFFFFFFFF is -1 when read as a signed 32-bit number, which
        // the SRATIONAL type calls for.
        expected.biasValue = {-1, 3};
        expected.exposureMode = 1;
        expected.exposureProgram = 3;
        expected.meteringMode = 5;
        expected.whiteBalance = 0; // a known zero
        // IFD0 also holds 2020:01:02 03:04:05 under 0x0132. The expected text shows that 0x9003 in
        // the Exif directory wins over it.
        expected.dateTime = QStringLiteral("2014:05:06 12:34:56");
        // The known flags are separate integers beside the values, so they are set here through a
        // list of pointers. A member added to the structure needs its value above, its flag in
        // this list and an entry in the builder.
        for (std::int32_t* flag :
             {&expected.orientationKnown, &expected.makeKnown, &expected.modelKnown, &expected.lensMakeKnown,
              &expected.lensModelKnown, &expected.focalLengthKnown, &expected.focalLength35Known,
              &expected.fNumberKnown, &expected.exposureTimeKnown, &expected.isoKnown, &expected.biasValueKnown,
              &expected.exposureModeKnown, &expected.exposureProgramKnown, &expected.meteringModeKnown,
              &expected.whiteBalanceKnown, &expected.dateTimeKnown})
            *flag = 1;
        EXPECT_EQ(info, expected);
    }
}

// Covers a structure that is used again: values from an earlier photo must not survive, whether
// the next photo has no directory list or has one with other entries.
TEST(FillShootingInfo, clearsEverythingFirstAndStopsThereWithoutAList)
{
    ShootingInfo info = Fill(TiffBuilder().Ascii(Ifd::Zero, 0x010F, "Old").Shorts(Ifd::Exif, 0x8827, {100}));
    // Without this the comparison below could pass on a structure that had been empty from the
    // start.
    ASSERT_EQ(info.makeKnown, 1);
    FillShootingInfo(info, nullptr);
    EXPECT_EQ(info, ShootingInfo{});

    // The call above emptied info, so it is filled again to give the second half old values to
    // lose.
    info = Fill(TiffBuilder().Ascii(Ifd::Zero, 0x010F, "Old").Shorts(Ifd::Exif, 0x8827, {100}));
    // The copy starts with Make "Old" and ISO 100, and the second photo holds only orientation 3.
    // Had the filler merely overwritten what it finds, the old Make and ISO would still be there
    // in the result.
    const ShootingInfo next = [&] {
        ShootingInfo reused = info;
        const PhotoMetadata m = ReadPhotoMetadata(TiffBuilder().Shorts(Ifd::Zero, 0x0112, {3}).Build());
        FillShootingInfo(reused, &*m.directories);
        return reused;
    }();
    ShootingInfo expected;
    expected.orientation = 3;
    expected.orientationKnown = 1;
    EXPECT_EQ(next, expected);
}

// Numbers are not converted between types: an entry with the right tag but another type counts as
// absent, leaving the value and its flag at 0.
TEST(FillShootingInfo, needsTheExactTypeForNumbersAndTakesTheLastValue)
{
    struct Row
    {
        const char* what;
        TiffBuilder builder;
        std::int32_t known;
        std::uint16_t iso;
    };
    // Two SHORTs fill the four-byte value field, while three take six bytes and go out of line, so
    // both ways of storing are read. Within one entry the last value wins, 1600 out of {100, 200,
    // 1600}, but between two entries with the same tag the first wins, 320 and not 640. Four
    // SHORTs need eight bytes, so 0xFFFFFF00 is taken as an offset, far behind the end of the
    // data.
    Row rows[] = {
        {"two values, last wins", TiffBuilder().Shorts(Ifd::Exif, 0x8827, {100, 200}), 1, 200},
        {"three values out of line", TiffBuilder().Shorts(Ifd::Exif, 0x8827, {100, 200, 1600}), 1, 1600},
        {"LONG instead of SHORT", TiffBuilder().Longs(Ifd::Exif, 0x8827, {100}), 0, 0},
        {"SSHORT instead of SHORT", TiffBuilder().Shorts(Ifd::Exif, 0x8827, {100}, kTypeSShort), 0, 0},
        {"count 0", TiffBuilder().Raw(Ifd::Exif, 0x8827, kTypeShort, 0, 0), 0, 0},
        {"values past the end", TiffBuilder().Raw(Ifd::Exif, 0x8827, kTypeShort, 4, 0xFFFFFF00u), 0, 0},
        {"in IFD0 instead", TiffBuilder().Shorts(Ifd::Zero, 0x8827, {100}), 0, 0},
        {"first of two entries", TiffBuilder().Shorts(Ifd::Exif, 0x8827, {320}).Shorts(Ifd::Exif, 0x8827, {640}), 1,
         320},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ShootingInfo info = Fill(row.builder);
        EXPECT_EQ(info.isoKnown, row.known);
        EXPECT_EQ(info.iso, row.iso);
    }

    // These types are near misses that could pass unnoticed: signed for unsigned, unsigned for
    // signed, and a LONG whose value 1 would fit a SHORT.
    const ShootingInfo wrongTypes = Fill(
        TiffBuilder()
            .Shorts(Ifd::Exif, 0x920A, {50})                          // SHORT focal length
            .Rationals(Ifd::Exif, 0x829D, {{28, 10}}, kTypeSRational) // SRATIONAL F-number
            .Rationals(Ifd::Exif, 0x9204, {{1, 3}})                   // RATIONAL bias
            .Longs(Ifd::Zero, 0x0112, {1}));                          // LONG orientation
    EXPECT_EQ(wrongTypes, ShootingInfo{});

    // The last-value rule counts whole pairs here, so {10, 40} is taken and {1, 8} dropped. It
    // stays 10/40 and does not become 1/4.
    const ShootingInfo rationals = Fill(TiffBuilder().Rationals(Ifd::Exif, 0x829A, {{1, 8}, {10, 40}}));
    EXPECT_EQ(rationals.exposureTime, (ExifRational{10, 40})); // not reduced, last pair
    EXPECT_EQ(rationals.exposureTimeKnown, 1);
}

// The text is cut at the first zero and trimmed at both ends. Being known is a separate matter: an
// entry with stored bytes is known even when its text comes out empty, as with only spaces or a
// numeric type, and just the entry with count 0 is unknown.
TEST(FillShootingInfo, decodesTextsAsUtf8AndTrimsWideSpace)
{
    struct Row
    {
        const char* what;
        Bytes stored;
        std::uint16_t type;
        QString make;
        std::int32_t known;
    };
    // Texts with a zero inside are built with an explicit length, because a std::string made from
    // the bare literal would end at that zero. "Fuji\0FILM\0" is 4 + 1 + 4 + 1 = 10 bytes.
    const Row rows[] = {
        {"spaces around", Text(std::string("  Canon  \0", 10)), kTypeAscii, QStringLiteral("Canon"), 1},
        {"only spaces", Text(std::string("   \0", 4)), kTypeAscii, QString(), 1},
        {"inner spaces stay", Text(std::string("NIKON  CORPORATION\0", 19)), kTypeAscii,
         QStringLiteral("NIKON  CORPORATION"), 1},
        {"Japanese in UTF-8", Text("\xE3\x83\x8B\xE3\x82\xB3\xE3\x83\xB3"), kTypeAscii, FromUtf16(u"ニコン"), 1},
        {"ideographic space trimmed", Text("\xE3\x80\x80Pentax\xE3\x80\x80"), kTypeAscii, QStringLiteral("Pentax"), 1},
        {"tabs and line feeds trimmed", Text("\t\nLeica\r\n"), kTypeAscii, QStringLiteral("Leica"), 1},
        {"no terminator", Text("Sony"), kTypeAscii, QStringLiteral("Sony"), 1},
        {"stops at the first zero", Text(std::string("Fuji\0FILM\0", 10)), kTypeAscii, QStringLiteral("Fuji"), 1},
        {"undefined type", Text("Ricoh"), kTypeUndefined, QStringLiteral("Ricoh"), 1},
        {"numeric type gives empty text", Bytes{1, 2, 3}, kTypeByte, QString(), 1},
        {"malformed UTF-8", Text("Ca\xFFnon"), kTypeAscii, FromUtf16(u"Ca\uFFFDnon"), 1},
        {"count 0", {}, kTypeAscii, QString(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // ByteValues takes the count from the number of bytes, so the empty row becomes an entry
        // with count 0.
        const ShootingInfo info = Fill(TiffBuilder().ByteValues(Ifd::Zero, 0x010F, row.type, row.stored));
        EXPECT_EQ(info.make, row.make);
        EXPECT_EQ(info.makeKnown, row.known);
    }

    // A Make in the Exif directory and a LensModel in IFD0 are in the wrong place.
    const ShootingInfo misplaced = Fill(
        TiffBuilder().Ascii(Ifd::Exif, 0x010F, "Canon").Ascii(Ifd::Zero, 0xA434, "Lens"));
    EXPECT_EQ(misplaced, ShootingInfo{});
}

// The sources are tried in the order 0x9003, 0x9004, 0x0132, and a text that lacks the date-time
// form is passed over as if it were absent.
TEST(FillShootingInfo, takesTheFirstValidDateTimeInSourceOrder)
{
    // Blanks between the colons make this text present and not empty, so only the check of its
    // form can reject it.
    const std::string unknownDate = "    :  :     :  :  ";
    struct Row
    {
        const char* what;
        TiffBuilder builder;
        QString dateTime;
    };
    // The first row stores its entries in the reverse of the expected order, which shows that the
    // choice follows the tag and not the position in the file. In the last row the byte 0xB9 is a
    // superscript one in Latin-1, which must not pass for the digit 1.
    Row rows[] = {
        {"original first",
         TiffBuilder()
             .Ascii(Ifd::Zero, 0x0132, "2003:01:01 00:00:03")
             .Ascii(Ifd::Exif, 0x9004, "2002:01:01 00:00:02")
             .Ascii(Ifd::Exif, 0x9003, "2001:01:01 00:00:01"),
         QStringLiteral("2001:01:01 00:00:01")},
        {"unknown original, then digitized",
         TiffBuilder()
             .Ascii(Ifd::Exif, 0x9003, unknownDate)
             .Ascii(Ifd::Exif, 0x9004, "2002:01:01 00:00:02")
             .Ascii(Ifd::Zero, 0x0132, "2003:01:01 00:00:03"),
         QStringLiteral("2002:01:01 00:00:02")},
        {"empty original and digitized, then IFD0",
         TiffBuilder()
             .Raw(Ifd::Exif, 0x9003, kTypeAscii, 0, 0)
             .Ascii(Ifd::Exif, 0x9004, unknownDate)
             .Ascii(Ifd::Zero, 0x0132, "2003:01:01 00:00:03"),
         QStringLiteral("2003:01:01 00:00:03")},
        {"numeric original is not a date", TiffBuilder().Shorts(Ifd::Exif, 0x9003, {2014}), QString()},
        {"IFD0 date in the Exif directory is not looked at",
         TiffBuilder().Ascii(Ifd::Exif, 0x0132, "2003:01:01 00:00:03"), QString()},
        {"no terminator", TiffBuilder().Ascii(Ifd::Exif, 0x9003, "2014:5:6 7:8:9", false),
         QStringLiteral("2014:5:6 7:8:9")},
        {"Latin-1 bytes are not digits", TiffBuilder().Ascii(Ifd::Exif, 0x9003, "2014:05:06 12:34:5\xB9"), QString()},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ShootingInfo info = Fill(row.builder);
        EXPECT_EQ(info.dateTime, row.dateTime);
        // An empty expected text also means unknown here. That differs from Make, where an empty
        // text can be known, because an empty date never has the valid form.
        EXPECT_EQ(info.dateTimeKnown, row.dateTime.isEmpty() ? 0 : 1);
    }
}

// Only the form is checked, not the calendar: 9999:99:99 99:99:99 passes. The year needs exactly
// four digits, the other parts one or two, and nothing may come before or after.
TEST(IsExifDateTime, matchesTheWholeTextOnly)
{
    struct Row
    {
        std::u16string_view text;
        bool accepted;
    };
    // The last text is 19 characters and a zero, hence the length 20. A view made from the bare
    // literal would stop at the zero and turn this row into a valid date.
    const Row rows[] = {
        {u"2014:05:06 12:34:56", true},
        {u"2014:5:6 7:8:9", true},
        {u"0000:00:00 00:00:00", true},
        {u"9999:99:99 99:99:99", true},
        {u"2014:05:06 12:34:56 ", false},
        {u" 2014:05:06 12:34:56", false},
        {u"2014-05-06 12:34:56", false},
        {u"2014:05:06T12:34:56", false},
        {u"2014:05:06  12:34:56", false},
        {u"2014:05:06\t12:34:56", false},
        {u"14:05:06 12:34:56", false},
        {u"20140:05:06 12:34:56", false},
        {u"2014:005:06 12:34:56", false},
        {u"2014:05:06 12:34:567", false},
        {u"2014:05:06 12:34", false},
        {u"2014:05:06 12:34:", false},
        {u"    :  :     :  :  ", false},
        {u"", false},
        {u"２０１４:05:06 12:34:56", false},                        // full-width digits are not \d
        {u"2014:05:06 12:34:5\u0663", false},                       // nor are Arabic-Indic ones
        {std::u16string_view(u"2014:05:06 12:34:56\0", 20), false}, // a zero inside the text
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsExifDateTime(FromUtf16(row.text)), row.accepted) << FromUtf16(row.text).toStdString();
}

TEST(IsExifDateTime, agreesWithTheRegularExpression)
{
    // The ECMAScript pattern over random texts near the form, as an independent oracle.
    const std::regex pattern(R"(\d{4}:\d{1,2}:\d{1,2}\x20\d{1,2}:\d{1,2}:\d{1,2})", std::regex::ECMAScript);
    // Of the 17 characters ten are digits, three colons and two spaces, so many edits keep the
    // text close to the form or even valid. The letter and the hyphen never are.
    const std::string alphabet = "0123456789::  :a-";
    // The fixed seed makes a failure repeatable. The C++ standard fixes the output of mt19937 but
    // not that of its distributions, which is why the draws below use a plain remainder.
    std::mt19937 random(20240506);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "2014:05:06 12:34:56";
        // Between 0 and 3 edits. About a quarter of the texts get none and stay valid.
        const int edits = static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length. An insertion then appends, while the other two
            // edits have no character to work on and are skipped.
            const std::size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: text.insert(at, 1, c); break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
                break;
            }
        }
        // regex_match must cover the whole text, so the pattern does without anchors.
        const bool expected = std::regex_match(text, pattern);
        accepted += expected ? 1 : 0;
        // ASSERT ends the test at the first disagreement and prints the text, instead of repeating
        // one mistake thousands of times. The alphabet is plain ASCII, so fromLatin1 loses
        // nothing.
        ASSERT_EQ(IsExifDateTime(QString::fromLatin1(text)), expected) << text;
    }
    // Unedited texts alone should give some 5000 matches out of 20000. The upper bound makes sure
    // that more than 1000 texts were rejected as well.
    EXPECT_GT(accepted, 1000); // both outcomes were exercised
    EXPECT_LT(accepted, 19000);
}

// A broken sequence costs one U+FFFD for the longest start that could still have become valid, and
// decoding resumes at the byte that broke it. The number of replacement characters therefore
// matters as much as their position.
TEST(ExifText, replacesEachMaximalIllFormedSubpartOnce)
{
    struct Row
    {
        const char* what;
        std::string bytes;
        std::u16string_view expected;
    };
    // E3 81 could begin a valid character, so it gives one U+FFFD. E0 80 could not, because E0
    // needs A0 to BF next, so E0 80 AF gives three. Some literals are split in two because a hex
    // escape takes in all hex digits that follow, and "\xBFb" would be read as one escape.
    const Row rows[] = {
        {"ASCII", "Nikon", u"Nikon"},
        {"two-byte", "\xC3\xA9", u"é"},
        {"three-byte", "\xE6\x97\xA5", u"日"},
        {"four-byte to a surrogate pair", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"stray continuation bytes",
         "a\x80\xBF"
         "b",
         u"a\uFFFD\uFFFDb"},
        {"truncated three-byte at the end", "\xE3\x81", u"\uFFFD"},
        {"truncated four-byte at the end", "\xF0\x9F\x98", u"\uFFFD"},
        {"truncated sequence before ASCII",
         "\xE3\x81"
         "A",
         u"\uFFFDA"},
        {"truncated sequence before a lead byte", "\xE3\xE3\x81\x82", u"\uFFFDあ"},
        {"overlong two-byte", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"FE and FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
        {"last three-byte before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes bytes(row.bytes.begin(), row.bytes.end());
        EXPECT_EQ(DecodeExifUtf8(bytes), FromUtf16(row.expected));
    }
}

TEST(ExifText, trimsTheWideSpaceClassOnly)
{
    // The class reaches beyond ASCII and includes the no-break spaces U+00A0, U+2007 and U+202F.
    for (const char16_t space : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u0085', u'\u00A0', u'\u1680', u'\u2000',
                                 u'\u2007', u'\u200A', u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000'}) {
        EXPECT_TRUE(IsWideSpace(space)) << int(space);
        // The space between x and y must stay, so trimming is shown to work on the ends alone.
        const QString padded = QString(QChar(space)) + QStringLiteral("x y") + QString(QChar(space));
        EXPECT_EQ(TrimWideSpace(padded), QStringLiteral("x y"));
    }
    // Characters that are easily taken for space but are kept: the separators U+001C and U+001F,
    // the zero-width U+200B and U+FEFF, and U+180E. The zero is not space either.
    for (const char16_t other : {u'\0', u'\x1C', u'\x1F', u'a', u'\u200B', u'\u180E', u'\uFEFF', u'\uFFFD'})
        EXPECT_FALSE(IsWideSpace(other)) << int(other);
    // Latin-1 maps a byte to the code point of the same number, so 0xE9 becomes U+00E9.
    // DecodeExifUtf8 would give replacement characters for the same two bytes.
    EXPECT_EQ(DecodeExifLatin1(Bytes{'A', 0xE9, 0xFF}), FromUtf16(u"A\u00E9\u00FF"));
}

TEST(TextRules, stripsOnlyTheControlCharactersAndKnowsBlankTexts)
{
    struct StripRow
    {
        std::u16string_view text;
        std::u16string_view stripped;
    };
    // Control characters are dropped and not replaced by a space, so words on both sides of a line
    // break join: "a\tb\nc\rd" becomes "abcd". A surrogate pair next to a removed tab must stay
    // whole.
    const StripRow strips[] = {
        {u"a\tb\nc\rd", u"abcd"},
        {u"\u0001x\u001Fy\u001B", u"xy"},
        // Only U+0001 to U+001F go: the zero, DEL, the C1 controls and the rest stay, in order.
        {std::u16string_view(u"\0a\u007F\u0080\u0085\u3000", 6),
         std::u16string_view(u"\0a\u007F\u0080\u0085\u3000", 6)},
        {u"\U0001F4F7\t\u5199", u"\U0001F4F7\u5199"},
        {u"", u""},
    };
    for (const StripRow& row : strips)
        EXPECT_EQ(StripControlChars(FromUtf16(row.text)), FromUtf16(row.stripped)) << FromUtf16(row.text).toStdString();

    struct BlankRow
    {
        std::u16string_view text;
        bool blank;
    };
    // Blank means empty or made up of wide space only, so U+200B and a lone zero are not blank, in
    // line with IsWideSpace above. The zero needs a view of length 1, as the bare literal would
    // give an empty text.
    const BlankRow blanks[] = {
        {u"", true},
        {u" \t\r\n", true},
        {u"\u3000\u3000", true},
        {u"\u00A0 \u202F", true},
        {u" a ", false},
        {u"\u200B", false},
        {std::u16string_view(u"\0", 1), false},
    };
    for (const BlankRow& row : blanks)
        EXPECT_EQ(IsBlankText(FromUtf16(row.text)), row.blank) << FromUtf16(row.text).toStdString();
}

} // namespace

/*
 * Checks how ProfileFile reads and writes a profile of sections and keys, all in memory. The
 * reading tests encode hand-written lines with Utf16LeProfile, parse them with FromBytes and ask
 * for one key. The writing tests fill an empty profile and compare the bytes from ToBytes, or feed
 * them back into FromBytes. Between them they hold the two directions together: names that would
 * not read back are refused, and values lose the characters that would break their line.
 */
#include "settings/ProfileFile.h"

#include "profile_bytes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// No case stores this text, so falling back to the default can be told from a key that is present
// but empty.
const QString kDefault = QStringLiteral("<default>");

struct StringCase
{
    const char* what;
    QString text; // the file's lines
    QString section;
    QString key;
    QString expected;
};

TEST(ProfileFileRead, valuesFollowTheProfileRules)
{
    const QString longValue(5000, u'x');
    // Values are trimmed, then one matching pair of quotes goes, then the length is cut to 4095.
    // The last case fixes that order: if the cut came first, the text would lose its closing quote
    // and keep the opening one. A broken header such as [T is skipped as a line, so the keys after
    // it still belong to the section before.
    const StringCase cases[] = {
        {"a stored value", u"[S]\r\nK=v\r\n"_s, u"S"_s, u"K"_s, u"v"_s},
        {"missing key gives the default", u"[S]\r\nOTHER=v\r\n"_s, u"S"_s, u"K"_s, kDefault},
        {"missing section gives the default", u"[T]\r\nK=v\r\n"_s, u"S"_s, u"K"_s, kDefault},
        {"present empty value is empty", u"[S]\r\nK=\r\n"_s, u"S"_s, u"K"_s, QString()},
        {"names ignore letter case", u"[lens_Author_data]\r\naUtHoR=x\r\n"_s, u"LENS_AUTHOR_DATA"_s, u"AUTHOR"_s,
         u"x"_s},
        {"blanks around key and value", u"[S]\r\n \t K  =  a b \t \r\n"_s, u"S"_s, u"K"_s, u"a b"_s},
        {"ideographic spaces are blanks", u"[S]\r\nK=\u3000山田\u3000\r\n"_s, u"S"_s, u"K"_s, u"山田"_s},
        {"double quotes dropped", u"[S]\r\nK=\"  x  \"\r\n"_s, u"S"_s, u"K"_s, u"  x  "_s},
        {"single quotes dropped", u"[S]\r\nK='x'\r\n"_s, u"S"_s, u"K"_s, u"x"_s},
        {"only a pair is dropped", u"[S]\r\nK=\"x'\r\n"_s, u"S"_s, u"K"_s, u"\"x'"_s},
        {"a lone quote stays", u"[S]\r\nK=\"\r\n"_s, u"S"_s, u"K"_s, u"\""_s},
        {"empty quotes are empty", u"[S]\r\nK=\"\"\r\n"_s, u"S"_s, u"K"_s, QString()},
        {"the first equals sign splits", u"[S]\r\nK=a=b\r\n"_s, u"S"_s, u"K"_s, u"a=b"_s},
        {"a line without equals sign is no value", u"[S]\r\nK\r\n"_s, u"S"_s, u"K"_s, kDefault},
        {"keys before the first header belong to no section", u"K=1\r\n[S]\r\n"_s, u"S"_s, u"K"_s, kDefault},
        {"the first of two equal keys wins", u"[S]\r\nK=1\r\nk=2\r\n"_s, u"S"_s, u"K"_s, u"1"_s},
        {"a section named twice reads as one", u"[S]\r\nA=1\r\n[T]\r\nK=0\r\n[s]\r\nK=2\r\n"_s, u"S"_s, u"K"_s, u"2"_s},
        {"a header without its bracket opens nothing", u"[S]\r\nA=1\r\n[T\r\nK=2\r\n"_s, u"S"_s, u"K"_s, u"2"_s},
        {"text after the bracket is ignored", u"[S] ; note\r\nK=1\r\n"_s, u"S"_s, u"K"_s, u"1"_s},
        {"a NUL ends the value", QStringLiteral("[S]\r\nK=ab") + QChar(u'\0') + u"cd\r\nL=1\r\n"_s, u"S"_s, u"K"_s,
         u"ab"_s},
        {"line feeds alone end lines", u"[S]\nA=0\nK=1\n"_s, u"S"_s, u"K"_s, u"1"_s},
        {"carriage returns alone end lines", u"[S]\rA=0\rK=1\r"_s, u"S"_s, u"K"_s, u"1"_s},
        {"no line break at the end", u"[S]\r\nK=1"_s, u"S"_s, u"K"_s, u"1"_s},
        {"long values are cut", u"[S]\r\nK="_s + longValue, u"S"_s, u"K"_s, longValue.first(4095)},
        {"quotes go before the cut", u"[S]\r\nK=\""_s + longValue + u"\""_s, u"S"_s, u"K"_s, longValue.first(4095)},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileFile profile = ProfileFile::FromBytes(Utf16LeProfile(c.text));
        EXPECT_EQ(profile.GetProfileString(c.section, c.key, kDefault), c.expected);
    }
}

TEST(ProfileFileRead, integersAreSignedDecimalWithDefaults)
{
    constexpr std::int32_t kDefaultInt = 7;
    // A missing or empty value gives the default, but text without leading digits gives 0. Reading
    // stops at the first character that is no digit, so 12px is 12 and 0x10 is 0, and numbers out
    // of range end at the nearest limit.
    const struct
    {
        QString line; // empty: no key at all
        std::int32_t expected;
    } cases[] = {
        {QString(), kDefaultInt},
        {u"N="_s, kDefaultInt},
        {u"N=\"\""_s, kDefaultInt},
        {u"N=412"_s, 412},
        {u"N=-5"_s, -5},
        {u"N=+8"_s, 8},
        {u"N=\" 12\""_s, 12},
        {u"N=12px"_s, 12},
        {u"N=px"_s, 0},
        {u"N=-"_s, 0},
        {u"N=0x10"_s, 0},
        {u"N=2147483647"_s, std::numeric_limits<std::int32_t>::max()},
        {u"N=-2147483648"_s, std::numeric_limits<std::int32_t>::min()},
        {u"N=99999999999999999999"_s, std::numeric_limits<std::int32_t>::max()},
        {u"N=-99999999999999999999"_s, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const ProfileFile profile = ProfileFile::FromBytes(Utf16LeProfile(u"[S]\r\n"_s + c.line + u"\r\n"_s));
        EXPECT_EQ(profile.GetProfileInt(u"S", u"N", kDefaultInt), c.expected);
    }
}

// Section and key names match without regard to case, so First adds to FIRST, and writing a
// changes the value of A where it stands. An empty value is stored as E= and does not remove the
// key.
TEST(ProfileFileWrite, buildsLinesInTheOrderOfFirstWrites)
{
    ProfileFile profile;
    EXPECT_TRUE(profile.WriteProfileString(u"FIRST", u"A", u"1"));
    EXPECT_TRUE(profile.WriteProfileString(u"SECOND", u"B", u"x y"));
    EXPECT_TRUE(profile.WriteProfileString(u"First", u"C", u"写真家"));
    EXPECT_TRUE(profile.WriteProfileString(u"first", u"a", u"2")); // replaces in place, keeps the stored name
    EXPECT_TRUE(profile.WriteProfileInt(u"SECOND", u"N", -5));
    EXPECT_TRUE(profile.WriteProfileString(u"SECOND", u"E", u""));

    EXPECT_EQ(profile.ToBytes(),
              Utf16LeProfile(u"[FIRST]\r\nA=2\r\nC=写真家\r\n[SECOND]\r\nB=x y\r\nN=-5\r\nE=\r\n"_s));
}

TEST(ProfileFileWrite, valuesReadBackAsWritten)
{
    // Half of a surrogate pair is no valid text, but the profile stores code units and must give
    // it back as it was.
    const QString loneSurrogate = QString(QChar(0xD800)) + u"x"_s;
    const QString values[] = {u"ＭＳ ゴシック"_s, u"𝄞 outside the basic plane"_s, loneSurrogate, u"=;[]#"_s, QString()};
    ProfileFile written;
    for (int i = 0; i < std::ssize(values); ++i)
        ASSERT_TRUE(written.WriteProfileString(u"S", QString::number(i), values[i]));

    const ProfileFile read = ProfileFile::FromBytes(written.ToBytes());
    for (int i = 0; i < std::ssize(values); ++i)
        EXPECT_EQ(read.GetProfileString(u"S", QString::number(i), kDefault), values[i]) << i;
    EXPECT_EQ(read.ToBytes(), written.ToBytes());
}

// Line breaks are taken out and the text ends at the NUL, so the would-be header and key stay part
// of K's value.
TEST(ProfileFileWrite, aValueCannotBreakIntoOtherLines)
{
    ProfileFile profile;
    ASSERT_TRUE(profile.WriteProfileString(u"S", u"K", QStringLiteral("a\r\n[T]\r\nX=1") + QChar(u'\0') + u"tail"_s));
    EXPECT_EQ(profile.ToBytes(), Utf16LeProfile(u"[S]\r\nK=a[T]X=1\r\n"_s));
}

TEST(ProfileFileWrite, refusesNamesThatWouldNotReadBack)
{
    // These would not come back as written: K=V splits at its equals sign, a leading blank is
    // trimmed, [K] looks like a header, and a line break ends the line.
    const struct
    {
        QString section;
        QString key;
    } cases[] = {
        {QString(), u"K"_s}, {u"S"_s, QString()}, {u"S\r\nX"_s, u"K"_s}, {u"S"_s, u"K=V"_s},
        {u"S"_s, u" K"_s},   {u"S"_s, u"[K]"_s},  {u"S"_s, u"K\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.section + u'|' + c.key).toStdString());
        ProfileFile profile;
        EXPECT_FALSE(profile.WriteProfileString(c.section, c.key, u"v"));
        // A refused write leaves no empty section behind; the two-byte mark is all there is.
        EXPECT_EQ(profile.ToBytes(), QByteArray("\xFF\xFE", 2));
    }
}

} // namespace

// Paths kept as the bytes they came as: every byte string goes to a path and back to the
// same bytes, valid UTF-8 reads as its text, the rest shows as U+FFFD.

#include "platform/PathBytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Sends byte strings to a QString path and back and compares three results: the returned bytes,
// the native file system path and the text for display. Each row carries its bytes and its shown
// text apart, since the two differ where the bytes are not valid UTF-8. A second test starts from
// URLs instead and checks what path comes out of them.
struct PathCase
{
    const char* name;
    std::string bytes;
    QString shown;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathBytes : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathBytes, goBackToTheSameBytesAndShowAsText)
{
    const PathCase& c = GetParam();
    const QByteArray bytes(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()));
    const QString path = PathFromBytes(bytes);
    EXPECT_EQ(PathToBytes(path), bytes);
    EXPECT_EQ(ToFileSystemPath(path).native(), c.bytes);
    EXPECT_EQ(PathForDisplay(path), c.shown);
}

// Broken input shows one U+FFFD for each byte, not one for each broken sequence: cutSequence ends
// in E5 86, the start of a three-byte character, and shows two marks; pastUnicode has four bad
// bytes and shows four.
INSTANTIATE_TEST_SUITE_P(
    Names, PathBytes,
    ::testing::Values(PathCase{"ascii", "/photos/a.jpg", QStringLiteral("/photos/a.jpg")},
                      PathCase{"utf8", "/写真/café.jpg", QStringLiteral("/写真/café.jpg")},
                      PathCase{"fourByteUtf8", "/\xF0\x9F\x93\xB7.jpg", QStringLiteral("/\U0001F4F7.jpg")},
                      PathCase{"latin1", "/photos/caf\xE9.jpg", QStringLiteral("/photos/caf\uFFFD.jpg")},
                      PathCase{"overlongSlash",
                               "/a\xC0\xAF"
                               "b",
                               QStringLiteral("/a\uFFFD\uFFFDb")},
                      PathCase{"encodedSurrogate", "/\xED\xB3\xA9", QStringLiteral("/\uFFFD\uFFFD\uFFFD")},
                      PathCase{"cutSequence", "/x\xE5\x86", QStringLiteral("/x\uFFFD\uFFFD")},
                      PathCase{"pastUnicode", "/\xF4\x90\x80\x80", QStringLiteral("/\uFFFD\uFFFD\uFFFD\uFFFD")},
                      PathCase{"everyHighByte", std::string("\x80\xBF\xC2\xFF\xFE"),
                               QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")}),
    [](const ::testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

TEST(PathFromUrl, keepsTheBytesTheUrlHolds)
{
    // The escape %E9 stands for the single byte E9, which is not UTF-8 on its own, so decoding the
    // URL to text first would lose it.
    EXPECT_EQ(PathToBytes(PathFromUrl(QUrl(QStringLiteral("file:///photos/caf%E9.jpg")))),
              QByteArray("/photos/caf\xE9.jpg"));
    EXPECT_EQ(PathFromUrl(QUrl::fromLocalFile(QStringLiteral("/写真/a b.jpg"))), QStringLiteral("/写真/a b.jpg"));
    EXPECT_TRUE(PathFromUrl(QUrl(QStringLiteral("https://example.org/a.jpg"))).isEmpty());
}

} // namespace

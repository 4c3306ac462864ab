// Decoding directory entries by type, the limits on counts and lengths, and the rules
// for following the Exif pointer; every case in both byte orders.

#include "metadata/ExifDirectoryParser.h"
#include "metadata/PhotoMetadataReader.h"
#include "support/ExifFixtures.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace fixture;

namespace {

// Builds small TIFFs with chosen entries, reads them through ReadPhotoMetadata and checks which
// entries are kept, what they hold and when the Exif directory is followed. Tests start from
// Builder, which carries the byte order of the current run, pass the built bytes to Read, and use
// Only where a directory should keep a single entry. With tags set only in the Exif directory,
// that entry is at index 1, since IFD0 then holds the pointer. The last test stands apart from the
// fixture and spells out its bytes by hand.
class ExifDirectories : public ::testing::TestWithParam<ByteOrder>
{
protected:
    TiffBuilder Builder() const { return TiffBuilder(GetParam()); }

    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failure the caller gets an empty list.
    static ExifDirectoryList Read(const Bytes& tiff)
    {
        PhotoMetadata m = ReadPhotoMetadata(tiff);
        EXPECT_EQ(m.result, MetadataResult::kOk);
        return m.directories.value_or(ExifDirectoryList{});
    }

    // The only kept entry of a directory.
    static ExifEntry Only(const ExifDirectoryList& list, std::size_t directory = 0)
    {
        // A failed EXPECT does not stop the function, so the size is tested again before indexing.
        // The caller then gets a default entry and its own checks fail.
        EXPECT_GT(list.size(), directory);
        if (list.size() <= directory)
            return {};
        EXPECT_EQ(list[directory].entries.size(), 1u);
        return list[directory].entries.empty() ? ExifEntry{} : list[directory].entries.front();
    }
};

using Words = std::vector<std::uint32_t>;

TEST_P(ExifDirectories, takesShortValuesFromTheValueFieldAndLongerOnesFromTheOffset)
{
    // Four bytes are the most the value field holds: "Abc" with its NUL fits, while "Abcd" with
    // its NUL takes 5 and is reached through an offset.
    const ExifEntry make4 = Only(Read(Builder().Ascii(Ifd::Zero, 0x010F, "Abc").Build()));
    EXPECT_EQ(make4.count, 4u);
    // The explicit length keeps the NUL, at which a string made from the bare literal would stop.
    EXPECT_EQ(make4.bytes, Text(std::string("Abc\0", 4)));

    const ExifEntry make5 = Only(Read(Builder().Ascii(Ifd::Zero, 0x010F, "Abcd").Build()));
    EXPECT_EQ(make5.bytes, Text(std::string("Abcd\0", 5)));

    // Two shorts fill the 4-byte field exactly, and three need 6 bytes elsewhere. Both forms must
    // give the same kind of list.
    const auto list2 = Read(Builder().Shorts(Ifd::Exif, 0x8827, {100, 200}).Build());
    EXPECT_EQ(Only(list2, 1).values, (Words{100, 200}));
    const auto list3 = Read(Builder().Shorts(Ifd::Exif, 0x8827, {100, 200, 400}).Build());
    EXPECT_EQ(Only(list3, 1).values, (Words{100, 200, 400}));
    EXPECT_EQ(Only(list3, 1).count, 3u);

    // A lone short occupies the first two bytes of the field. Read as one 4-byte number in
    // big-endian order, 6 would come out as 0x00060000.
    const ExifEntry orientation = Only(Read(Builder().Shorts(Ifd::Zero, 0x0112, {6}).Build()));
    EXPECT_EQ(orientation.values, Words{6});

    const ExifEntry bytes = Only(Read(Builder().ByteValues(Ifd::Zero, 0x9000, 1, {1, 2, 3}).Build()));
    EXPECT_EQ(bytes.values, (Words{1, 2, 3}));
    const ExifEntry longs = Only(Read(Builder().Longs(Ifd::Zero, 0xA002, {0x12345678}).Build()));
    EXPECT_EQ(longs.values, Words{0x12345678});
    // Type 7 lands in bytes and leaves values empty, unlike type 1 above, whose bytes become one
    // number each.
    const ExifEntry undefined = Only(Read(Builder().ByteValues(Ifd::Zero, 0x9000, 7, Text("0230")).Build()));
    EXPECT_EQ(undefined.bytes, Text("0230"));
    EXPECT_TRUE(undefined.values.empty());
}

TEST_P(ExifDirectories, keepsSignedValuesAsTheirStoredPatterns)
{
    // One tag is used four times with different types, so this also relies on repeated tags being
    // kept in file order.
    const auto list = Read(Builder()
                               .Shorts(Ifd::Exif, 0x9204, {0xFFFF}, kTypeSShort)
                               .Rationals(Ifd::Exif, 0x9204, {{0xFFFFFFFFu, 3}}, kTypeSRational)
                               .ByteValues(Ifd::Exif, 0x9204, kTypeSByte, {0xFE})
                               .Longs(Ifd::Exif, 0x9204, {0x80000000u}, kTypeSLong)
                               .Build());
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[1].entries.size(), 4u);
    // The pattern is widened without its sign: 0xFFFF stays 65535 and does not become 0xFFFFFFFF.
    // Whoever uses the value has to apply the sign by the entry's type.
    EXPECT_EQ(list[1].entries[0].values, Words{65535});
    EXPECT_EQ(list[1].entries[1].values, (Words{0xFFFFFFFFu, 3}));
    EXPECT_EQ(list[1].entries[2].values, Words{0xFE});
    EXPECT_EQ(list[1].entries[3].values, Words{0x80000000u});
}

TEST_P(ExifDirectories, cutsValuesAtTheirLimits)
{
    // count is the number of values the entry reports after the cut, and held is the length of the
    // vector that stores them. They differ for rationals, which take two words each.
    struct Row
    {
        const char* what;
        TiffBuilder builder;
        std::uint32_t count;
        std::size_t held;
    };
    const std::string longText(10000, 'x');
    // The numeric limits all come to 8192 bytes: 4096 shorts of 2, 2048 longs of 4, 1024 rationals
    // of 8. Text and undefined data may hold exactly 8192 bytes, but anything longer is cut to
    // 8191. The false argument leaves off the closing NUL, which would push the 8192 row over the
    // limit.
    std::vector<Row> rows = {
        {"text of 10000", Builder().Ascii(Ifd::Zero, 0x0131, longText, false), 8191, 8191},
        {"text of 8192", Builder().Ascii(Ifd::Zero, 0x0131, longText.substr(0, 8192), false), 8192, 8192},
        {"undefined of 9000", Builder().ByteValues(Ifd::Zero, 0x0131, 7, Bytes(9000, 1)), 8191, 8191},
        {"bytes of 10000", Builder().ByteValues(Ifd::Zero, 0x0131, 1, Bytes(10000, 1)), 8192, 8192},
        {"shorts of 5000", Builder().Shorts(Ifd::Zero, 0x0131, std::vector<std::uint16_t>(5000, 2)), 4096, 4096},
        {"longs of 3000", Builder().Longs(Ifd::Zero, 0x0131, std::vector<std::uint32_t>(3000, 3)), 2048, 2048},
        {"rationals of 1500",
         Builder().Rationals(Ifd::Zero, 0x0131, std::vector<std::pair<std::uint32_t, std::uint32_t>>(1500, {1, 2})),
         1024, 2048},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ExifEntry e = Only(Read(row.builder.Build()));
        EXPECT_FALSE(e.noData);
        EXPECT_EQ(e.count, row.count);
        // An entry fills either bytes or values, so the larger size is the one in use.
        EXPECT_EQ(std::max(e.bytes.size(), e.values.size()), row.held);
    }
    // The text keeps its first bytes.
    Bytes numbered(10000);
    // The counter wraps from 255 to 0, so neighbouring bytes differ and a copy begun at a slightly
    // wrong place would not match.
    std::iota(numbered.begin(), numbered.end(), std::uint8_t{1});
    const ExifEntry text = Only(Read(Builder().ByteValues(Ifd::Zero, 0x0131, 2, numbered).Build()));
    EXPECT_TRUE(std::equal(text.bytes.begin(), text.bytes.end(), numbered.begin()));
}

TEST_P(ExifDirectories, marksValuesThatCannotBeReadAsNoData)
{
    struct Row
    {
        const char* what;
        std::uint16_t type;
        std::uint32_t count;
        std::uint32_t valueField;
        std::size_t padding; // bytes after the structure, so that the file is long enough
    };
    // Several rows are chosen to look valid if sums are kept in 32 bits. An offset of 0xFFFFFFF8
    // plus 16 bytes wraps to 8, and 0x20000001 rationals of 8 bytes wrap to a size of 8, which
    // would fit at offset 8. A count of 0 is also treated as no data, even where the offset lies
    // inside the file.
    const Row rows[] = {
        {"rational past the end", kTypeRational, 1, 0x10000, 0},
        {"rational wrapping 32 bits", kTypeRational, 2, 0xFFFFFFF8u, 0},
        {"rational count overflowing 32 bits", kTypeSRational, 0x20000001u, 8, 0},
        {"rational partly past the end", kTypeRational, 100, 8, 0},
        // Only the first 1024 values would be read, and they lie inside the file; the array
        // declared runs on past its end.
        {"rationals running past the end beyond what is read", kTypeRational, 0x10000, 8, 9000},
        {"text past the end", kTypeAscii, 20, 0xFFFFFFF0u, 0},
        {"shorts past the end", kTypeShort, 3, 0xFFFFFFFFu, 0},
        {"huge long array", kTypeLong, 0xFFFFFFFFu, 0x40000000u, 0},
        {"empty text", kTypeAscii, 0, 0, 0},
        {"empty shorts", kTypeShort, 0, 0, 0},
        {"empty rationals", kTypeRational, 0, 8, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes file = Builder().Raw(Ifd::Zero, 0x0131, row.type, row.count, row.valueField).Build();
        file.resize(file.size() + row.padding, 0x11);
        // The entry itself survives with its tag, so an unreadable value can be told from a tag
        // that is absent.
        const ExifEntry e = Only(Read(file));
        EXPECT_TRUE(e.noData);
        EXPECT_TRUE(e.values.empty());
        EXPECT_TRUE(e.bytes.empty());
        EXPECT_EQ(e.tag, 0x0131);
    }
}

TEST_P(ExifDirectories, keepsOnlyWantedTagsOfKeptTypesInFileOrder)
{
    // The three 0x829A entries fail on their type alone. The two Make entries are both kept, as
    // this level does not choose between duplicates.
    const auto list = Read(Builder()
                               .Ascii(Ifd::Zero, 0x010E, "description") // not wanted
                               .Raw(Ifd::Zero, 0x829A, 12, 1, 8)        // DOUBLE
                               .Raw(Ifd::Zero, 0x829A, 11, 1, 0)        // FLOAT
                               .Raw(Ifd::Zero, 0x829A, 99, 1, 0)        // unknown type
                               .Ascii(Ifd::Zero, 0x010F, "First")
                               .Ascii(Ifd::Zero, 0x010F, "Second")
                               .Ascii(Ifd::Exif, 0x010F, "InExif")
                               .Build());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, ExifDirectoryKind::Ifd0);
    // entryCount is what the directory declares, whereas entries holds only what was kept, here 3
    // of 7.
    EXPECT_EQ(list[0].entryCount, 7u); // six and the Exif pointer
    ASSERT_EQ(list[0].entries.size(), 3u);
    EXPECT_EQ(list[0].entries[0].bytes, Text(std::string("First\0", 6)));
    EXPECT_EQ(list[0].entries[1].bytes, Text(std::string("Second\0", 7)));
    EXPECT_EQ(list[0].entries[2].tag, ExifTag::kExifPointer);
    EXPECT_EQ(list[1].kind, ExifDirectoryKind::ExifIfd);
    // Wanted tags are not tied to a directory at this level: Make is kept inside the Exif
    // directory as well.
    EXPECT_EQ(Only(list, 1).bytes, Text(std::string("InExif\0", 7)));
}

TEST_P(ExifDirectories, followsOnlyAUsableExifPointer)
{
    struct Row
    {
        const char* what;
        TiffBuilder builder;
        std::size_t directories;
    };
    // An unusable pointer or Exif directory leaves one directory and a successful read. This is
    // milder than for IFD0, where the same faults fail the file. An Exif directory with no entries
    // still counts as a directory.
    Row rows[] = {
        {"LONG pointer", Builder().Shorts(Ifd::Exif, 0x8827, {100}), 2},
        // Writers often give the pointer the IFD type; it is read like LONG.
        {"IFD pointer", Builder().Shorts(Ifd::Exif, 0x8827, {100}).ExifPointerType(kTypeIfd), 2},
        {"pointer of 0", Builder().Shorts(Ifd::Exif, 0x8827, {100}).ExifPointerValue(0), 1},
        {"ASCII pointer", Builder().Shorts(Ifd::Exif, 0x8827, {100}).ExifPointerType(kTypeAscii), 1},
        {"DOUBLE pointer", Builder().Shorts(Ifd::Exif, 0x8827, {100}).ExifPointerType(12), 1},
        {"pointer past the end", Builder().Shorts(Ifd::Exif, 0x8827, {100}).ExifPointerValue(0xFFFFFFF0u), 1},
        {"Exif declares 257", Builder().Shorts(Ifd::Exif, 0x8827, {100}).DeclaredCount(Ifd::Exif, 257), 1},
        {"Exif declares more than it holds", Builder().Shorts(Ifd::Exif, 0x8827, {100}).DeclaredCount(Ifd::Exif, 200),
         1},
        {"empty Exif directory", Builder().WithExifDirectory(), 2},
    };
    // The reference is not const because adding Make changes the row's builder. Make still comes
    // first in IFD0, ahead of the pointer.
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto list = Read(row.builder.Ascii(Ifd::Zero, 0x010F, "Make").Build());
        ASSERT_EQ(list.size(), row.directories);
        EXPECT_EQ(list[0].entries.front().bytes, Text(std::string("Make\0", 5)));
    }
}

TEST_P(ExifDirectories, acceptsTwoHundredFiftySixEntries)
{
    // 255 orientations and one Make reach the limit of 256. No Exif tag is set, since its pointer
    // would be entry 257 and the directory would be refused.
    TiffBuilder builder = Builder();
    for (int i = 0; i < 255; ++i)
        builder.Shorts(Ifd::Zero, 0x0112, {static_cast<std::uint16_t>(i)});
    const auto list = Read(builder.Ascii(Ifd::Zero, 0x010F, "Last").Build());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].entryCount, 256u);
    EXPECT_EQ(list[0].entries.size(), 256u);
    EXPECT_EQ(list[0].entries.back().bytes, Text(std::string("Last\0", 5)));
}

TEST_P(ExifDirectories, loseTheExifDirectoryWhenTheFileIsCutInsideIt)
{
    TiffBuilder builder =
        Builder().Ascii(Ifd::Zero, 0x010F, "Make").Shorts(Ifd::Exif, 0x8827, {100}).Shorts(Ifd::Exif, 0xA402, {1});
    Bytes tiff = builder.Build();
    // The cut keeps the 2-byte count, the whole first entry of 12 bytes and half of the second.
    // The intact first entry is still dropped, because a directory is read whole or not at all.
    tiff.resize(builder.ExifDirectoryOffset() + 2 + 12 + 6); // inside the second entry
    const auto list = Read(tiff);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].entries.front().bytes, Text(std::string("Make\0", 5)));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifDirectories, ::testing::Values(ByteOrder::Little, ByteOrder::Big),
                         [](const ::testing::TestParamInfo<ByteOrder>& p) {
                             // The suffix becomes part of the test name, so it must be unique and
                             // made of letters, digits or underscores.
                             return p.param == ByteOrder::Little ? std::string("II") : std::string("MM");
                         });

TEST(ExifDirectoryParser, readsTheByteOrderOfTheHeaderNotOfTheHost)
{
    // Orientation 6 big-endian is 00 06; read little-endian it would be 1536.
    const Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    // The header puts IFD0 at offset 8, where one entry follows: tag 0x0112, type 3, count 1, with
    // the value in the first two bytes of its field.
    const PhotoMetadata m = ReadPhotoMetadata(tiff);
    ASSERT_EQ(m.result, MetadataResult::kOk);
    EXPECT_EQ(m.directories->at(0).entries.at(0).values, Words{6});
}

} // namespace

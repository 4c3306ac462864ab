// Damaged files: every cut of good files, and hostile offsets. Each must end in a clean
// result code, with a list exactly when the code is success, read the same from a file
// as from memory.

#include "metadata/PhotoMetadataReader.h"
#include "support/ExifFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace fixture;
namespace R = MetadataResult;

namespace {

// Builds a small TIFF, JPEG and PSD that read well, then reads every shorter prefix of each and
// checks the outcome against the one position where IFD0 becomes complete. RichTiff supplies the
// shared content, GoodFiles wraps it and works out that position, and the first test reads each
// prefix from memory and again through one temporary file. The second test feeds small files with
// chosen offsets and counts from memory alone. A code outside this set fails the first test, so a
// code newly returned for a cut file has to be added here.
const std::set<int> kKnownCodes = {R::kOk,
                                   R::kReadFailed,
                                   R::kPsdNoResources,
                                   R::kBadTiffHeader,
                                   R::kPsdBadHeader,
                                   R::kPsdBadChannels,
                                   R::kPsdBadSize,
                                   R::kPsdBadDepth,
                                   R::kPsdBadColorMode,
                                   R::kPsdBadColorTable,
                                   R::kPsdNoExifResource,
                                   R::kJpegNoSoi,
                                   R::kJpegNoExifSegment,
                                   R::kJpegEndOfFile};

// Four IFD0 tags are set here and the Exif pointer joins them, which makes the 5 entries that
// GoodFiles multiplies by 12; a new Ifd::Zero tag must raise that 5. Texts and rationals exceed 4
// bytes and so lie outside their entries, where a cut can remove the value but leave the entry.
Bytes RichTiff(ByteOrder order)
{
    return TiffBuilder(order)
        .Ascii(Ifd::Zero, 0x010F, "Maker Co.")
        .Ascii(Ifd::Zero, 0x0110, "Model 7")
        .Shorts(Ifd::Zero, 0x0112, {1})
        .Ascii(Ifd::Zero, 0x0132, "2014:05:06 12:34:56")
        .Rationals(Ifd::Exif, 0x829A, {{1, 250}})
        .Rationals(Ifd::Exif, 0x829D, {{28, 10}})
        .Shorts(Ifd::Exif, 0x8827, {100, 200})
        .Rationals(Ifd::Exif, 0x9204, {{0xFFFFFFFFu, 3}}, kTypeSRational)
        .Rationals(Ifd::Exif, 0x920A, {{500, 10}})
        .Ascii(Ifd::Exif, 0xA434, "Lens 50mm F1.8")
        .Build();
}

struct GoodFile
{
    const char* name;
    Bytes bytes;
    // A cut at or past this size still leaves IFD0 readable.
    std::size_t ifd0End;
};

std::vector<GoodFile> GoodFiles()
{
    const Bytes tiff = RichTiff(ByteOrder::Big);
    // The sum is 8 + 2 + 60 = 70, so the plain TIFF must read when cut to 70 bytes and fail when
    // cut to 69.
    const std::size_t ifd0 = 8 + 2 + 12 * 5; // header and IFD0's entries (the link behind is not read)
    // Only the size of this prefix is used, so its Exif segment length can stay 0. It comes to 2 +
    // 18 + 4 + 6 = 30 bytes, which puts the JPEG threshold at 100.
    const Bytes jpegHead = Concat(
        {JpegSoi(), JpegSegment(0xFFE0, Bytes(14, 0)), Bytes{0xFF, 0xE1, 0, 0}, Text("Exif"), Bytes{0, 0}});
    // Bytes 0x04 0x22 are resource id 1058, matching the file built below. The zero lengths take
    // the same room as real ones.
    const Bytes psdHead = Concat({PsdHeaderBytes({}), Bytes(4, 0), Bytes(4, 0), PsdResource(1005, Bytes(6, 1)),
                                  Text("8BIM"), Bytes{0x04, 0x22, 0, 0}, Bytes(4, 0)});
    return {
        {"tiff", RichTiff(ByteOrder::Little), ifd0},
        {"jpeg", Jpeg({JpegSegment(0xFFE0, Bytes(14, 0)), JpegExifSegment(tiff)}), jpegHead.size() + ifd0},
        {"psd", Psd({}, {}, {PsdResource(1005, Bytes(6, 1)), PsdResource(1058, tiff)}), psdHead.size() + ifd0},
    };
}

TEST(DamagedFiles, everyCutOfAGoodFileEndsInACleanResult)
{
    const std::filesystem::path path = fixture::TempPath("quillet_damaged_file_test.bin");
    for (const GoodFile& good : GoodFiles()) {
        const PhotoMetadata whole = ReadPhotoMetadata(good.bytes);
        ASSERT_EQ(whole.result, R::kOk) << good.name;
        // Both directories must be there at full length, or the comparisons below would rest on a
        // poor reference.
        ASSERT_EQ(whole.directories->size(), 2u) << good.name;
        for (std::size_t cut = 0; cut < good.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(good.name) + " cut at " + std::to_string(cut));
            const Bytes part(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            const PhotoMetadata m = ReadPhotoMetadata(part);
            EXPECT_TRUE(kKnownCodes.count(m.result));
            EXPECT_EQ(m.directories.has_value(), m.result == R::kOk);
            // IFD0 is read whole or not at all.
            EXPECT_EQ(m.result == R::kOk, cut >= good.ifd0End);
            if (m.directories) {
                // The count holds even when a cut removes the values, because an entry whose value
                // cannot be read is kept and marked as having no data.
                EXPECT_EQ(m.directories->front().entries.size(), whole.directories->front().entries.size());
            }

            {
                // The inner block closes the stream, so all bytes are written before the reader
                // opens the path. Truncating matters when the next good file starts again at cut
                // 0.
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(part.data()), static_cast<std::streamsize>(part.size()));
            }
            const PhotoMetadata fromFile = ReadPhotoMetadata(path);
            EXPECT_EQ(fromFile.result, m.result);
            EXPECT_EQ(fromFile.directories.has_value(), m.directories.has_value());
            if (fromFile.directories && m.directories) {
                EXPECT_EQ(fromFile.directories->size(), m.directories->size());
            }
        }
    }
    std::filesystem::remove(path);
}

TEST(DamagedFiles, hostileOffsetsNeverReachOutsideTheFile)
{
    struct Row
    {
        const char* what;
        Bytes file;
        int expected;
        std::size_t directories;
    };
    const Bytes header = {'I', 'I', 42, 0};
    // The offsets sit where 32-bit sums go wrong: 0xFFFFFFFF plus the 2-byte count wraps to 1,
    // which would look like a position inside the file. A bad IFD0 fails the whole read, while a
    // bad Exif pointer costs only the second directory. A pointer back at IFD0 is read once more
    // as the Exif directory and goes no further, hence 2.
    const Row rows[] = {
        {"IFD0 at 0xFFFFFFF8", Concat({header, Bytes{0xF8, 0xFF, 0xFF, 0xFF}}), R::kReadFailed, 0},
        {"IFD0 at 0xFFFFFFFF", Concat({header, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}), R::kReadFailed, 0},
        {"IFD0 count at the last byte", Concat({header, Bytes{8, 0, 0, 0, 1}}), R::kReadFailed, 0},
        {"IFD0 declares 0xFFFF entries", Concat({header, Bytes{8, 0, 0, 0, 0xFF, 0xFF}}), R::kReadFailed, 0},
        {"IFD0 declares more than it holds", Concat({header, Bytes{8, 0, 0, 0, 3, 0}, Bytes(12, 0)}), R::kReadFailed,
         0},
        {"Exif pointer back at IFD0",
         TiffBuilder().Ascii(Ifd::Zero, 0x010F, "M").WithExifDirectory().ExifPointerValue(8).Build(), R::kOk, 2},
        // Read from offset 1, the count is "I*" = 10825 entries: too many.
        {"Exif pointer into the header",
         TiffBuilder().Ascii(Ifd::Zero, 0x010F, "M").WithExifDirectory().ExifPointerValue(1).Build(), R::kOk, 1},
        {"JPEG Exif near the end with IFD0 past it",
         Concat({JpegSoi(),
                 JpegSegment(0xFFE1, Concat({Text("Exif"), Bytes{0, 0}, header, Bytes{0xF8, 0xFF, 0xFF, 0xFF}}))}),
         R::kReadFailed, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PhotoMetadata m = ReadPhotoMetadata(row.file);
        EXPECT_EQ(m.result, row.expected);
        // A missing list counts as 0, so failing rows can state a number too.
        EXPECT_EQ(m.directories ? m.directories->size() : 0u, row.directories);
    }
}

} // namespace

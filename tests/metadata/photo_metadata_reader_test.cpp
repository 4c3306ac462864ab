// Container detection, the JPEG and PSD walks and the TIFF header: each row a small
// file and the result code it must give.

#include "metadata/PhotoMetadataReader.h"
#include "support/ExifFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace fixture;
namespace R = MetadataResult;

namespace {

// Wraps one small TIFF in JPEG and PSD containers, sound or broken in a single respect, and checks
// the result code each gives. The payload holds a Make in IFD0 and an F-number in the Exif
// directory, so a successful row can prove that offsets were counted from the right start.
// ContainerWalk runs the table from memory. The two tests after it cover reading by path,
// including paths that are not regular files, and reading on several threads at once.
Bytes GoodTiff(ByteOrder order = ByteOrder::Little)
{
    return TiffBuilder(order).Ascii(Ifd::Zero, 0x010F, "Canon").Rationals(Ifd::Exif, 0x829D, {{28, 10}}).Build();
}

// An application segment with no Exif data, which the walk has to step over by its length to reach
// the next marker.
Bytes App0()
{
    return JpegSegment(0xFFE0, Concat({Text("JFIF"), Bytes{0, 1, 1, 0, 0, 1, 0, 1, 0, 0}}));
}

// XMP uses the same marker as Exif, 0xFFE1, so only the identifier at the start of the segment
// tells them apart. The walk must go on past this one.
Bytes Xmp()
{
    return JpegSegment(0xFFE1, Text("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"));
}

// The payload is big-endian in every PSD row. The id, name and signature vary because each affects
// whether the resource is recognised or where its data begins.
Bytes ExifResource(std::uint16_t id = 1058, const std::string& name = "", const std::string& sig = "8BIM")
{
    return PsdResource(id, GoodTiff(ByteOrder::Big), name, sig);
}

// Starts from a header that passes all checks and lets the caller spoil chosen fields, so the
// expected code can come only from those. The parameter is a plain function pointer, which means
// the lambdas passed in cannot capture anything.
PsdHeader Header(void (*change)(PsdHeader&))
{
    PsdHeader h;
    change(h);
    return h;
}

// The name doubles as the test's suffix, so it has to be unique and free of spaces and
// punctuation. The file bytes are built once and shared by reference during the test.
struct ContainerCase
{
    std::string name;
    Bytes file;
    int expected;
};

// GoogleTest uses this to print a parameter, and a failing row then shows its name in place of a
// dump of the struct.
std::ostream& operator<<(std::ostream& os, const ContainerCase& c)
{
    return os << c.name;
}

class ContainerWalk : public ::testing::TestWithParam<ContainerCase>
{
};

TEST_P(ContainerWalk, givesItsResultCode)
{
    const ContainerCase& c = GetParam();
    const PhotoMetadata m = ReadPhotoMetadata(c.file);
    EXPECT_EQ(m.result, c.expected);
    // The list must be present exactly on success. ASSERT stops here so that a row with the wrong
    // outcome is not examined further.
    ASSERT_EQ(m.directories.has_value(), c.expected == R::kOk);
    if (m.directories) {
        // The TIFF structure was found at the right place: IFD0's Make and the Exif
        // directory's F-number both arrive.
        ASSERT_EQ(m.directories->size(), 2u);
        // The closing NUL belongs to the stored text, so 6 bytes are expected for a 5-letter name.
        EXPECT_EQ(m.directories->at(0).entries.at(0).bytes, Text(std::string("Canon\0", 6)));
        EXPECT_EQ(m.directories->at(1).entries.at(0).values, (std::vector<std::uint32_t>{28, 10}));
    }
}

// An indexed PSD has a colour table of 256 entries of 3 bytes, 768 in all. The fill value plays no
// part in the result.
const Bytes kTable768(768, 7);

// JPEG rows show that application segments are skipped and any other marker ends the search, even
// with Exif data behind it. A file ending right after a marker has its own code, unlike one ending
// where a marker should start. PSD rows sit on both sides of each limit: 1 to 56 channels, sides
// of 1 to 30000, a colour table of 0 or 768 bytes for indexed mode. Names of 0, 1 and 2 characters
// take 2, 2 and 4 bytes with length byte and padding, and a wrong step there would miss the data.
INSTANTIATE_TEST_SUITE_P(
    Files, ContainerWalk,
    ::testing::Values(
        ContainerCase{"tiffLittleEndian", GoodTiff(ByteOrder::Little), R::kOk},
        ContainerCase{"tiffBigEndian", GoodTiff(ByteOrder::Big), R::kOk},
        ContainerCase{"empty", {}, R::kReadFailed},
        ContainerCase{"oneByte", {0xFF}, R::kReadFailed},
        ContainerCase{"gifSignature", Text("GIF89a\1\0\1\0"), R::kReadFailed},
        ContainerCase{"jpegExifFirst", Jpeg({JpegExifSegment(GoodTiff())}), R::kOk},
        ContainerCase{"jpegBigEndianExif", Jpeg({JpegExifSegment(GoodTiff(ByteOrder::Big))}), R::kOk},
        ContainerCase{"jpegApp0BeforeExif", Jpeg({App0(), JpegExifSegment(GoodTiff())}), R::kOk},
        ContainerCase{"jpegXmpBeforeExif", Jpeg({Xmp(), JpegExifSegment(GoodTiff())}), R::kOk},
        ContainerCase{"jpegApp15BeforeExif", Jpeg({JpegSegment(0xFFEF, Bytes(3, 0)), JpegExifSegment(GoodTiff())}),
                      R::kOk},
        ContainerCase{"jpegSixthIdByteIgnored",
                      Jpeg({JpegSegment(0xFFE1, Concat({Text("Exif"), Bytes{0, 0x7A}, GoodTiff()}))}), R::kOk},
        ContainerCase{"jpegNonZeroFifthIdByte",
                      Jpeg({JpegSegment(0xFFE1, Concat({Text("Exif"), Bytes{1, 0}, GoodTiff()}))}),
                      R::kJpegNoExifSegment},
        ContainerCase{"jpegCommentFirst",
                      Jpeg({JpegSegment(0xFFFE, Text("hello")), JpegExifSegment(GoodTiff())}),
                      R::kJpegNoExifSegment},
        ContainerCase{"jpegQuantTableFirst", Jpeg({}), R::kJpegNoExifSegment},
        ContainerCase{"jpegMarkerAsLastTwoBytes", Concat({JpegSoi(), App0(), Bytes{0xFF, 0xE2}}),
                      R::kJpegEndOfFile},
        ContainerCase{"jpegEndsAfterSegment", Concat({JpegSoi(), App0()}), R::kReadFailed},
        ContainerCase{"jpegSoiOnly", JpegSoi(), R::kReadFailed},
        ContainerCase{"jpegSegmentLengthPastEnd", Concat({JpegSoi(), Bytes{0xFF, 0xE0, 0xFF, 0xF0}, Bytes(20, 0)}),
                      R::kReadFailed},
        ContainerCase{"jpegExifIdCutShort", Concat({JpegSoi(), Bytes{0xFF, 0xE1, 0x00, 0x20}, Text("Exi")}),
                      R::kReadFailed},
        ContainerCase{"jpegBadTiffHeader",
                      Jpeg({JpegExifSegment(Concat({Text("XX"), Bytes{42, 0, 8, 0, 0, 0}}))}), R::kBadTiffHeader},
        ContainerCase{"jpegTiffHeaderCutShort", Concat({JpegSoi(), JpegSegment(0xFFE1, Concat({Text("Exif"), Bytes{0, 0}, Text("II*")}))}),
                      R::kBadTiffHeader},
        ContainerCase{"bigTiffMagic", Concat({Text("II"), Bytes{43, 0, 8, 0, 0, 0, 0, 0}}), R::kBadTiffHeader},
        ContainerCase{"tiffWrongMagicOrder", Concat({Text("MM"), Bytes{42, 0, 0, 0, 0, 8}}), R::kBadTiffHeader},
        ContainerCase{"tiffIfd0PastEnd", Concat({Text("II"), Bytes{42, 0, 0xF8, 0xFF, 0xFF, 0xFF}}),
                      R::kReadFailed},
        ContainerCase{"tiffIfd0Declares257", TiffBuilder().Ascii(Ifd::Zero, 0x010F, "x").DeclaredCount(Ifd::Zero, 257).Build(),
                      R::kReadFailed},
        ContainerCase{"psd1058", Psd({}, {}, {ExifResource(1058)}), R::kOk},
        ContainerCase{"psd1059", Psd({}, {}, {ExifResource(1059)}), R::kOk},
        ContainerCase{"psdAfterOtherResources",
                      Psd({}, {}, {PsdResource(1005, Bytes(16, 1)), PsdResource(1036, Bytes(5, 2), "t"),
                                   ExifResource()}),
                      R::kOk},
        ContainerCase{"psdEmptyName", Psd({}, {}, {ExifResource(1058, "")}), R::kOk},
        ContainerCase{"psdOneCharName", Psd({}, {}, {ExifResource(1058, "a")}), R::kOk},
        ContainerCase{"psdTwoCharName", Psd({}, {}, {ExifResource(1058, "ab")}), R::kOk},
        ContainerCase{"psdOddColorData", Psd({}, Bytes(5, 9), {ExifResource()}), R::kOk},
        ContainerCase{"psdIndexed768", Psd(Header([](PsdHeader& h) { h.colorMode = 2; }), kTable768, {ExifResource()}),
                      R::kOk},
        ContainerCase{"psdIndexedNoTable", Psd(Header([](PsdHeader& h) { h.colorMode = 2; }), {}, {ExifResource()}),
                      R::kOk},
        ContainerCase{"psdIndexed767", Psd(Header([](PsdHeader& h) { h.colorMode = 2; }), Bytes(767, 7), {ExifResource()}),
                      R::kPsdBadColorTable},
        ContainerCase{"psd30000Square",
                      Psd(Header([](PsdHeader& h) { h.height = h.width = 30000; }), {}, {ExifResource()}), R::kOk},
        ContainerCase{"psdHeight30001", Psd(Header([](PsdHeader& h) { h.height = 30001; }), {}, {ExifResource()}),
                      R::kPsdBadSize},
        ContainerCase{"psdWidth30001", Psd(Header([](PsdHeader& h) { h.width = 30001; }), {}, {ExifResource()}),
                      R::kPsdBadSize},
        ContainerCase{"psdWidth0", Psd(Header([](PsdHeader& h) { h.width = 0; }), {}, {ExifResource()}),
                      R::kPsdBadSize},
        ContainerCase{"psdChannels0", Psd(Header([](PsdHeader& h) { h.channels = 0; }), {}, {ExifResource()}),
                      R::kPsdBadChannels},
        ContainerCase{"psdChannels57", Psd(Header([](PsdHeader& h) { h.channels = 57; }), {}, {ExifResource()}),
                      R::kPsdBadChannels},
        ContainerCase{"psdChannels56", Psd(Header([](PsdHeader& h) { h.channels = 56; }), {}, {ExifResource()}),
                      R::kOk},
        ContainerCase{"psdDepth7", Psd(Header([](PsdHeader& h) { h.depth = 7; }), {}, {ExifResource()}),
                      R::kPsdBadDepth},
        ContainerCase{"psdDepth32", Psd(Header([](PsdHeader& h) { h.depth = 32; }), {}, {ExifResource()}), R::kOk},
        ContainerCase{"psdMode5", Psd(Header([](PsdHeader& h) { h.colorMode = 5; }), {}, {ExifResource()}),
                      R::kPsdBadColorMode},
        ContainerCase{"psdMode6", Psd(Header([](PsdHeader& h) { h.colorMode = 6; }), {}, {ExifResource()}),
                      R::kPsdBadColorMode},
        ContainerCase{"psdMode10", Psd(Header([](PsdHeader& h) { h.colorMode = 10; }), {}, {ExifResource()}),
                      R::kPsdBadColorMode},
        ContainerCase{"psdMode9", Psd(Header([](PsdHeader& h) { h.colorMode = 9; }), {}, {ExifResource()}), R::kOk},
        // Field checks run in order: a bad channel count is reported before a bad size.
        ContainerCase{"psdFirstBadFieldWins",
                      Psd(Header([](PsdHeader& h) { h.channels = 0; h.height = 0; h.depth = 3; }), {}, {ExifResource()}),
                      R::kPsdBadChannels},
        ContainerCase{"psdSignature", Psd(Header([](PsdHeader& h) { h.signature = "8BPX"; }), {}, {ExifResource()}),
                      R::kPsdBadHeader},
        ContainerCase{"psdVersion2", Psd(Header([](PsdHeader& h) { h.version = 2; }), {}, {ExifResource()}),
                      R::kPsdBadHeader},
        ContainerCase{"psdReserved", Psd(Header([](PsdHeader& h) { h.reservedByte = 1; }), {}, {ExifResource()}),
                      R::kPsdBadHeader},
        ContainerCase{"psdHeaderCutShort", [] { Bytes h = PsdHeaderBytes({}); h.resize(25); return h; }(),
                      R::kPsdBadHeader},
        ContainerCase{"psdNoResources", Psd({}, {}, {}), R::kPsdNoResources},
        ContainerCase{"psdNoExifResource", Psd({}, {}, {PsdResource(1005, Bytes(16, 1))}), R::kPsdNoExifResource},
        ContainerCase{"psdMeSaSignature", Psd({}, {}, {PsdResource(1005, Bytes(4, 1), "", "MeSa"), ExifResource()}),
                      R::kOk},
        ContainerCase{"psdPhutSignature", Psd({}, {}, {ExifResource(1058, "", "PHUT")}), R::kOk},
        ContainerCase{"psdAgHgSignature", Psd({}, {}, {ExifResource(1058, "", "AgHg")}), R::kOk},
        ContainerCase{"psdDcsrSignature", Psd({}, {}, {ExifResource(1058, "", "DCSR")}), R::kOk},
        ContainerCase{"psdUnknownSignature", Psd({}, {}, {PsdResource(1005, Bytes(4, 1), "", "XXXX"), ExifResource()}),
                      R::kReadFailed},
        ContainerCase{"psdResourceSizePastEnd",
                      Psd({}, {}, {Concat({Text("8BIM"), Bytes{0x03, 0xED, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0}})}),
                      R::kPsdNoExifResource}),
    [](const ::testing::TestParamInfo<ContainerCase>& p) { return p.param.name; });

TEST(PhotoMetadataFile, readsLikeTheBytesInMemoryAndFailsCleanlyOnMissingFiles)
{
    // A segment ahead of the Exif data makes the reader seek within the file, so the path version
    // is tested on more than its first bytes.
    const Bytes file = Jpeg({App0(), JpegExifSegment(GoodTiff(ByteOrder::Big))});
    const std::filesystem::path path = fixture::TempPath("quillet_metadata_reader_test.jpg");
    {
        // The stream is closed at the end of this block; otherwise buffered bytes might not be in
        // the file when it is read.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    const PhotoMetadata fromFile = ReadPhotoMetadata(path);
    const PhotoMetadata fromMemory = ReadPhotoMetadata(file);
    // Removed before the checks, since a failing ASSERT would return at once and leave the file
    // behind.
    std::filesystem::remove(path);
    EXPECT_EQ(fromFile.result, R::kOk);
    // Both lists are dereferenced below, so their presence is asserted first.
    ASSERT_TRUE(fromFile.directories && fromMemory.directories);
    ASSERT_EQ(fromFile.directories->size(), fromMemory.directories->size());
    EXPECT_EQ(fromFile.directories->at(1).entries.at(0).values, fromMemory.directories->at(1).entries.at(0).values);

    // None of these paths is a regular file. The directory exists but has no bytes to read, and
    // /dev/zero never reaches an end, so a reader that loads until end of file would not return.
    EXPECT_EQ(ReadPhotoMetadata(std::filesystem::path("/nonexistent/quillet/photo.jpg")).result, R::kReadFailed);
    EXPECT_EQ(ReadPhotoMetadata(std::filesystem::temp_directory_path()).result, R::kReadFailed);
    EXPECT_EQ(ReadPhotoMetadata(std::filesystem::path("/dev/zero")).result, R::kReadFailed);

    // A FIFO with no writer must not block the read.
    const std::filesystem::path fifo = fixture::TempPath("quillet_metadata_reader_test.fifo");
    // A FIFO left by an interrupted run would make mkfifo fail because the name already exists.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits until some writer opens it, and none ever does
    // here. A regression would therefore show as a hanging test, not as a failed comparison.
    EXPECT_EQ(ReadPhotoMetadata(fifo).result, R::kReadFailed);
    std::filesystem::remove(fifo);
}

TEST(PhotoMetadataFile, readsSideBySideWithoutSharingState)
{
    // Each thread reads its own file over and over; a read that kept its working state
    // anywhere shared would sooner or later hand one thread another's result.
    const std::vector<Bytes> files = {
        GoodTiff(ByteOrder::Little),
        Jpeg({App0(), JpegExifSegment(GoodTiff(ByteOrder::Big))}),
        Psd({}, {}, {ExifResource(1059, "ab")}),
        Jpeg({JpegSegment(0xFFFE, Text("no Exif here"))}),
    };
    // Matched to files by index, so both lists must change together. The fourth file fails on
    // purpose: a leaked success from another thread would show up there as a wrong code.
    const int expected[] = {R::kOk, R::kOk, R::kOk, R::kJpegNoExifSegment};
    // Each thread increments only its own element, and the vector is not resized while they run,
    // so no lock is needed.
    std::vector<int> mismatches(files.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < files.size(); ++t) {
        // The index is captured by value because the loop changes it while earlier threads are
        // still running. The other variables are captured by reference and outlive the threads,
        // which are joined below.
        threads.emplace_back([&, t] {
            // Many rounds make it likely that the reads overlap, as a single short read could
            // finish before the next thread starts.
            for (int i = 0; i < 2000; ++i) {
                const PhotoMetadata m = ReadPhotoMetadata(files[t]);
                // The three good files each give two directories, so the size also reveals a list
                // mixed up between threads. Mismatches are counted here and checked once on the
                // main thread.
                if (m.result != expected[t] || (m.directories && m.directories->size() != 2))
                    ++mismatches[t];
            }
        });
    }
    // Joining has to come before the counters are read. It is also required before the vector goes
    // away, because destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    // Comparing whole vectors makes a failure show which file was affected and how often.
    EXPECT_EQ(mismatches, std::vector<int>(files.size(), 0));
}

} // namespace

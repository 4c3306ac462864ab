// Small crafted files that claim huge or absurd photos: each is refused from its header,
// with its own result, before the decoder, the libraries or the thumbnail allocate what
// the header asks for. The decode runs under a memory cap far below those claims, so a refusal that came
// only after an allocation would read as out of memory instead.

#include "loader/PhotoLoader.h"

#include "image/ImageFixtures.h"
#include "image/MemoryGuard.h"
#include "image/PhotoLimits.h"
#include "metadata/PhotoMetadataReader.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

struct CraftedCase
{
    const char* name;
    Bytes (*make)(const TempFolder& folder);
    const char* extension;
    HRESULT imageResult;
    int loadResult;
};

constexpr HRESULT kNoRoom = E_OUTOFMEMORY;

void PrintTo(const CraftedCase& c, std::ostream* os)
{
    *os << c.name;
}

// A raw RGB PSD header with the given size and no plane data at all.
Bytes EmptyPsd(std::uint32_t width, std::uint32_t height)
{
    PsdLayout layout;
    layout.width = width;
    layout.height = height;
    return WritePsd(layout);
}

// A JPEG of a small image whose frame header is then made to claim width × height.
Bytes JpegClaiming(JpegLayout layout, std::uint16_t width, std::uint16_t height)
{
    Bytes bytes = WriteJpeg(layout);
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        const std::uint8_t marker = bytes[i + 1];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (bytes[i] == 0xFF && frame) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return bytes;
}

Bytes JpegClaiming(std::uint16_t width, std::uint16_t height)
{
    JpegLayout layout;
    layout.width = 16;
    layout.height = 16;
    return JpegClaiming(layout, width, height);
}

// 16 × 16 pixels, arithmetic-coded: what the library would keep for the whole image is
// sized by the header alone.
JpegLayout ArithmeticJpeg(bool progressive, int components)
{
    JpegLayout layout;
    layout.width = 16;
    layout.height = 16;
    layout.components = components;
    layout.space = components == 4 ? JCS_CMYK : JCS_RGB;
    layout.progressive = progressive;
    layout.arithmetic = true;
    return layout;
}

// Sequential, but one component per scan: the library must hold every coefficient until
// the last scan.
Bytes SequentialArithmeticJpegInScansOfOneComponent()
{
    JpegLayout layout = ArithmeticJpeg(false, 3);
    for (int c = 0; c < 3; ++c)
        layout.scans.push_back(jpeg_scan_info{1, {c, 0, 0, 0}, 0, 63, 0, 0});
    return JpegClaiming(layout, 16000, 16000);
}

// A small deflate TIFF whose directory is then patched: each (tag, value) replaces that
// tag's number. What a file of zeros of the claimed size compresses to would be under a
// megabyte as well.
Bytes TiffClaiming(const TempFolder& folder, const TiffLayout& layout,
                   std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> patches)
{
    WriteTiff(folder / "source.tif", layout);
    std::ifstream in(folder / "source.tif", std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Little-endian, as the library writes on this machine; IFD0's offset follows the header.
    std::uint32_t ifd = 0;
    std::memcpy(&ifd, bytes.data() + 4, 4);
    std::uint16_t count = 0;
    std::memcpy(&count, bytes.data() + ifd, 2);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t* entry = bytes.data() + ifd + 2 + 12 * i;
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::memcpy(&tag, entry, 2);
        std::memcpy(&type, entry + 2, 2);
        for (const auto& [patched, value] : patches) {
            if (tag == patched)
                std::memcpy(entry + 8, &value, type == TIFF_SHORT ? 2 : 4);
        }
    }
    return bytes;
}

TiffLayout DeflateTiff(std::uint32_t side)
{
    TiffLayout layout;
    layout.width = side;
    layout.height = side;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    return layout;
}

// A small deflate TIFF whose directory is then made to claim width × height pixels.
Bytes DeflateTiffClaiming(const TempFolder& folder, std::uint32_t width, std::uint32_t height)
{
    return TiffClaiming(folder, DeflateTiff(64), {{TIFFTAG_IMAGEWIDTH, width}, {TIFFTAG_IMAGELENGTH, height}});
}

// 30000 × 30000 pixels.
Bytes HugeDeflateTiff(const TempFolder& folder)
{
    return DeflateTiffClaiming(folder, 30000, 30000);
}

// Three planes of 16000 × 16000, each one strip.
Bytes PlanarTiffOfOneStripPerPlane(const TempFolder& folder)
{
    TiffLayout layout = DeflateTiff(64);
    layout.planar = true;
    return TiffClaiming(folder, layout,
                        {{TIFFTAG_IMAGEWIDTH, 16000}, {TIFFTAG_IMAGELENGTH, 16000}, {TIFFTAG_ROWSPERSTRIP, 16000}});
}

// One tile of 16000 × 16000 over an image of `side` × `side`.
Bytes TiffOfOneHugeTile(const TempFolder& folder, std::uint32_t side)
{
    TiffLayout layout = DeflateTiff(16);
    layout.tileSize = 16;
    layout.samples.assign(16 * 16 * 3, 0);
    return TiffClaiming(folder, layout,
                        {{TIFFTAG_IMAGEWIDTH, side},
                         {TIFFTAG_IMAGELENGTH, side},
                         {TIFFTAG_TILEWIDTH, 16000},
                         {TIFFTAG_TILELENGTH, 16000}});
}

const CraftedCase kCases[] = {
    {"panoramaPsdOfFortyBytes", [](const TempFolder&) { return EmptyPsd(30000, 1); }, "psd", E_PHOTO_TOO_WIDE,
     LoadResult::kPhotoTooWide},
    {"panoramaJpeg", [](const TempFolder&) { return JpegClaiming(65500, 1); }, "jpg", E_PHOTO_TOO_WIDE,
     LoadResult::kPhotoTooWide},
    {"squarePsdWithoutPixels", [](const TempFolder&) { return EmptyPsd(30000, 30000); }, "psd", E_PHOTO_TOO_LARGE,
     LoadResult::kPhotoTooLarge},
    {"cameraSizedRawPsdWithoutItsPlanes", [](const TempFolder&) { return EmptyPsd(10000, 10000); }, "psd", E_FAIL,
     MetadataResult::kReadFailed},
    {"jpegOfFourGigapixels", [](const TempFolder&) { return JpegClaiming(65500, 65500); }, "jpg", E_PHOTO_TOO_LARGE,
     LoadResult::kPhotoTooLarge},
    {"deflateTiffOfNineHundredMegapixels", HugeDeflateTiff, "tif", E_PHOTO_TOO_LARGE, LoadResult::kPhotoTooLarge},
    // Within the pixel limit, but the library would keep a coefficient buffer of gigabytes.
    {"arithmeticProgressiveJpegOf16000Square",
     [](const TempFolder&) { return JpegClaiming(ArithmeticJpeg(true, 3), 16000, 16000); }, "jpg", kNoRoom,
     LoadResult::kOutOfMemory},
    {"arithmeticProgressiveCmykJpegOf16000Square",
     [](const TempFolder&) { return JpegClaiming(ArithmeticJpeg(true, 4), 16000, 16000); }, "jpg", kNoRoom,
     LoadResult::kOutOfMemory},
    {"arithmeticSequentialJpegInScansOfOneComponent",
     [](const TempFolder&) { return SequentialArithmeticJpegInScansOfOneComponent(); }, "jpg", kNoRoom,
     LoadResult::kOutOfMemory},
    // Bands as tall as a strip or a tile, and the library's piece behind each.
    {"planarTiffOfOneStripPerPlane", PlanarTiffOfOneStripPerPlane, "tif", kNoRoom, LoadResult::kOutOfMemory},
    {"tiffOfOne16000SquareTile", [](const TempFolder& f) { return TiffOfOneHugeTile(f, 16000); }, "tif", kNoRoom,
     LoadResult::kOutOfMemory},
    // Small bands, but a tile of 768 MB that the library would allocate for the first.
    {"tiffWhoseTileIsFarLargerThanTheImage", [](const TempFolder& f) { return TiffOfOneHugeTile(f, 1024); }, "tif",
     kNoRoom, LoadResult::kOutOfMemory},
};

class CraftedPhotos : public ::testing::TestWithParam<CraftedCase>
{
};

TEST_P(CraftedPhotos, areRefusedFromTheirHeaderWithTheirOwnResult)
{
    const CraftedCase& c = GetParam();
    const TempFolder folder;
    const std::filesystem::path path = folder / (std::string("photo.") + c.extension);
    const Bytes bytes = c.make(folder);
    ASSERT_LT(bytes.size(), 1u << 20) << "a small file";
    WriteFile(path, bytes);

    const std::uint64_t refusalsBefore = LibraryMemoryRefusals();
    SetDecodeMemoryLimit(16u << 20);
    const PhotoLoadOutcome outcome = RunPhotoLoad(QString::fromStdString(path.string()), 96);
    SetDecodeMemoryLimit(0);
    ASSERT_TRUE(outcome.imageResult.has_value());
    EXPECT_EQ(*outcome.imageResult, c.imageResult);
    EXPECT_EQ(outcome.loadResult, c.loadResult);
    EXPECT_EQ(JudgeLoadResult(outcome.loadResult), c.loadResult == LoadResult::kOutOfMemory
                                                       ? LoadVerdict::OutOfMemoryThenRefresh
                                                       : LoadVerdict::Unusable);
    EXPECT_EQ(outcome.thumbnail.thumbnailWidth, 0);
    // Refused by our own check of what the libraries would hold, not by a library that
    // ran into its limit after it had begun.
    EXPECT_EQ(LibraryMemoryRefusals(), refusalsBefore);
}

// The same files at the program's own budget, without a cap of the test's: each load, in
// a child of its own so that its peak is its own, stays far below half a gigabyte.
TEST_P(CraftedPhotos, costLessThanHalfAGigabyteAtTheProgramsOwnBudget)
{
    const CraftedCase& c = GetParam();
    const TempFolder folder;
    const std::filesystem::path path = folder / (std::string("photo.") + c.extension);
    WriteFile(path, c.make(folder));

    struct Results
    {
        HRESULT imageResult;
        int loadResult;
    };
    const auto run = RunMeasuringPeak([&] {
        const PhotoLoadOutcome outcome = RunPhotoLoad(QString::fromStdString(path.string()), 96);
        return Results{outcome.imageResult.value_or(S_OK), outcome.loadResult};
    });
    ASSERT_TRUE(run.has_value()) << "the load in the child did not end normally";
    EXPECT_EQ(run->result.imageResult, c.imageResult);
    EXPECT_EQ(run->result.loadResult, c.loadResult);
    EXPECT_LT(run->peakGrowthKiB, 512L * 1024) << "peak resident memory grew by " << run->peakGrowthKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedPhotos, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CraftedCase>& row) { return std::string(row.param.name); });

TEST(CraftedPhotos, aPanoramaGetsItsOwnMessageAndTheOthersTheUnusableOne)
{
    EXPECT_EQ(UnusablePhotoMessage(LoadResult::kPhotoTooWide), Ids::kPhotoTooWide);
    EXPECT_EQ(UnusablePhotoMessage(LoadResult::kPhotoTooLarge), Ids::kUnusableFile);
    EXPECT_EQ(UnusablePhotoMessage(MetadataResult::kReadFailed), Ids::kUnusableFile);
    // The widest photo a 1 m label holds is still taken.
    EXPECT_EQ(CheckPhotoSize(6500, 100), S_OK);
    EXPECT_EQ(CheckPhotoSize(6600, 100), E_PHOTO_TOO_WIDE);
}

// The pixel limit at its edge, in every format: 16000 × 16000 is exactly the most a photo
// may have and gets past the size check (to fail later for want of memory or of its
// pixels), one row more is refused from the header.
TEST(CraftedPhotos, theLargestPhotoPassesTheSizeCheckAndOneRowMoreIsRefused)
{

    const struct
    {
        const char* extension;
        Bytes (*make)(const TempFolder& folder, std::uint32_t width, std::uint32_t height);
    } formats[] = {
        {"jpg", [](const TempFolder&, std::uint32_t w, std::uint32_t h) {
             return JpegClaiming(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
         }},
        {"tif", DeflateTiffClaiming},
        {"psd", [](const TempFolder&, std::uint32_t w, std::uint32_t h) { return EmptyPsd(w, h); }},
    };
    for (const auto& format : formats) {
        for (const std::uint32_t height : {16000u, 16001u}) {
            SCOPED_TRACE(std::string(format.extension) + " 16000 x " + std::to_string(height));
            const TempFolder folder;
            const std::filesystem::path path = folder / (std::string("edge.") + format.extension);
            const Bytes bytes = format.make(folder, 16000, height);
            ASSERT_LT(bytes.size(), 1u << 20) << "a small file";
            WriteFile(path, bytes);
            SetDecodeMemoryLimit(16u << 20);
            const PhotoLoadOutcome outcome = RunPhotoLoad(QString::fromStdString(path.string()), 96);
            SetDecodeMemoryLimit(0);
            ASSERT_TRUE(outcome.imageResult.has_value());
            if (height == 16000) {
                EXPECT_NE(*outcome.imageResult, E_PHOTO_TOO_LARGE);
                EXPECT_NE(*outcome.imageResult, E_PHOTO_TOO_WIDE);
                EXPECT_NE(outcome.loadResult, LoadResult::kPhotoTooLarge);
            } else {
                EXPECT_EQ(*outcome.imageResult, E_PHOTO_TOO_LARGE);
                EXPECT_EQ(outcome.loadResult, LoadResult::kPhotoTooLarge);
            }
        }
    }
}

} // namespace

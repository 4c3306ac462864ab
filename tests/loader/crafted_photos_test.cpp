// Small crafted files that claim huge or absurd photos: each is refused from its header,
// with its own result, before the decoder or the thumbnail allocates what the header asks
// for. The decode runs under a memory cap far below those claims, so a refusal that came
// only after an allocation would read as out of memory instead.

#include "loader/PhotoLoader.h"

#include "image/ImageFixtures.h"
#include "image/MemoryGuard.h"
#include "image/PhotoLimits.h"
#include "metadata/PhotoMetadataReader.h"

#include <gtest/gtest.h>

#include <cstring>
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
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height)
{
    JpegLayout layout;
    layout.width = 16;
    layout.height = 16;
    Bytes bytes = WriteJpeg(layout);
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return bytes;
}

// A small deflate TIFF whose directory is then made to claim width × height pixels.
Bytes DeflateTiffClaiming(const TempFolder& folder, std::uint32_t width, std::uint32_t height)
{
    TiffLayout layout;
    layout.width = 64;
    layout.height = 64;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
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
        if (tag == TIFFTAG_IMAGEWIDTH || tag == TIFFTAG_IMAGELENGTH) {
            const std::uint32_t claimed = tag == TIFFTAG_IMAGEWIDTH ? width : height;
            std::memcpy(entry + 8, &claimed, type == TIFF_SHORT ? 2 : 4);
        }
    }
    return bytes;
}

// 30000 × 30000 pixels: what a file of zeros of that size compresses to would be under a
// megabyte as well.
Bytes HugeDeflateTiff(const TempFolder& folder)
{
    return DeflateTiffClaiming(folder, 30000, 30000);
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

    SetDecodeMemoryLimit(16u << 20);
    const PhotoLoadOutcome outcome = RunPhotoLoad(QString::fromStdString(path.string()), 96);
    SetDecodeMemoryLimit(0);
    ASSERT_TRUE(outcome.imageResult.has_value());
    EXPECT_EQ(*outcome.imageResult, c.imageResult);
    EXPECT_EQ(outcome.loadResult, c.loadResult);
    EXPECT_EQ(JudgeLoadResult(outcome.loadResult), LoadVerdict::Unusable);
    EXPECT_EQ(outcome.thumbnail.thumbnailWidth, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedPhotos, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CraftedCase>& row) { return std::string(row.param.name); });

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

TEST(CraftedPhotos, aPanoramaGetsItsOwnMessageAndTheOthersTheUnusableOne)
{
    EXPECT_EQ(UnusablePhotoMessage(LoadResult::kPhotoTooWide), Ids::kPhotoTooWide);
    EXPECT_EQ(UnusablePhotoMessage(LoadResult::kPhotoTooLarge), Ids::kUnusableFile);
    EXPECT_EQ(UnusablePhotoMessage(MetadataResult::kReadFailed), Ids::kUnusableFile);
    // The widest photo a 1 m label holds is still taken.
    EXPECT_EQ(CheckPhotoSize(6500, 100), S_OK);
    EXPECT_EQ(CheckPhotoSize(6600, 100), E_PHOTO_TOO_WIDE);
}

} // namespace

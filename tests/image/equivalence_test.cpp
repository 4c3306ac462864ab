// The streaming decoders against the full-size path they replaced, on the real photos of
// the shared corpus: the same thumbnail size for every photo, the same pixels where the
// photo is decoded at full size, and pixels within a stated tolerance where the JPEG
// library decodes it at a reduced size.

#include "FullSizeReference.h"
#include "ImageFixtures.h"

#include "image/JpegDecoder.h"
#include "image/PhotoImageLoader.h"
#include "image/PsdImageReader.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// Builds two thumbnails of each corpus photo and compares them: one by decoding the whole image
// into memory and shrinking it with BuildPhotoThumbnail, the other through LoadPhotoImage. There
// is one test per format, fed by CorpusFiles. Photos the full-size path cannot decode or shrink
// are passed over, so each test ends by requiring a minimum number of comparisons. TIFF and PSD
// must match byte for byte, JPEG only where no reduced scale is chosen.
const std::filesystem::path kCorpus = QUILLET_CORPUS_DIR;

// A file that cannot be opened gives an empty buffer, not an error.
Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> CorpusFiles(PhotoImageKind kind)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus / "files")) {
        if (entry.is_regular_file() && PhotoImageKindOf(entry.path()) == kind)
            files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes the printed lines and the first
    // failure the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(StreamedThumbnails, matchTheFullSizePathOnTheCorpusJpegs)
{
    if (!std::filesystem::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    int compared = 0;
    int identical = 0;
    int worst = 0;
    for (const auto& path : CorpusFiles(PhotoImageKind::Jpeg)) {
        const Bytes bytes = ReadAll(path);
        DecodedPixels pixels;
        if (reference::DecodeJpegFullSize(bytes.data(), bytes.size(), pixels) != S_OK)
            continue;
        PhotoThumbnail expected;
        if (BuildPhotoThumbnail(pixels, 96, expected) != S_OK)
            continue;
        PhotoThumbnail actual;
        const HRESULT hr = LoadPhotoImage(path, 96, actual);
        // A refusal is printed and not counted as a failure, so only the minimum count at the end
        // limits how many JPEGs may be refused.
        if (hr != S_OK) {
            // The reference ignores what the product refuses: streams cut inside a scan.
            std::cout << "refused by the product: " << path.filename() << "\n";
            continue;
        }
        // Sizes are asserted before the pixels are compared, so a mismatch ends the test here and
        // CompareThumbnails gets two buffers of equal length.
        ASSERT_EQ(actual.thumbnailWidth, expected.thumbnailWidth) << path;
        ASSERT_EQ(actual.thumbnailHeight, expected.thumbnailHeight) << path;
        ASSERT_EQ(actual.bits.size(), expected.bits.size()) << path;
        ++compared;

        // This sink receives no rows. It is only asked for the smallest useful size, from which
        // the scale denominator is worked out again to decide how strict the comparison is: 1
        // demands identical bytes, anything larger allows the stated tolerance.
        ThumbnailSink sink(96);
        std::uint32_t usefulWidth = 0;
        std::uint32_t usefulHeight = 0;
        sink.SmallestUseful(pixels.width, pixels.height, usefulWidth, usefulHeight);
        const unsigned scale = ChooseJpegScaleDenominator(pixels.width, pixels.height, usefulWidth, usefulHeight);
        const ThumbnailDifference d = CompareThumbnails(actual, expected);
        if (scale == 1) {
            EXPECT_EQ(actual.bits, expected.bits) << path << " is decoded at full size";
        } else {
            // Two limits apply: the largest single difference may reach its bound, while the mean
            // must stay below its own, so a small error spread over the whole thumbnail fails too.
            EXPECT_LE(d.max, kMaxThumbnailDifference) << path << " at 1/" << scale;
            EXPECT_LT(d.mean, kMaxMeanThumbnailDifference) << path << " at 1/" << scale;
        }
        identical += actual.bits == expected.bits;
        worst = std::max(worst, d.max);
        if (d.max > 0)
            std::cout << path.filename() << " " << pixels.width << "x" << pixels.height << " 1/" << scale << " max "
                      << d.max << " mean " << d.mean << "\n";
    }
    std::cout << compared << " compared, " << identical << " identical, worst pixel " << worst << "\n";
    EXPECT_GT(compared, 100);
}

TEST(StreamedThumbnails, areTheFullSizePathsOnTheCorpusTiffs)
{
    if (!std::filesystem::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    int compared = 0;
    for (const auto& path : CorpusFiles(PhotoImageKind::Tiff)) {
        DecodedPixels pixels;
        PhotoThumbnail expected;
        if (reference::DecodeTiffFullSize(path, pixels) != S_OK || BuildPhotoThumbnail(pixels, 96, expected) != S_OK)
            continue;
        PhotoThumbnail actual;
        // Stricter than for JPEG: once the full-size path has managed a TIFF, a refusal by
        // LoadPhotoImage ends the test.
        ASSERT_EQ(LoadPhotoImage(path, 96, actual), S_OK) << path;
        EXPECT_EQ(actual.thumbnailWidth, expected.thumbnailWidth) << path;
        EXPECT_EQ(actual.thumbnailHeight, expected.thumbnailHeight) << path;
        EXPECT_EQ(actual.bits, expected.bits) << path;
        ++compared;
    }
    std::cout << compared << " TIFF thumbnails compared\n";
    EXPECT_GT(compared, 5);
}

TEST(StreamedThumbnails, areTheWholeImagesShrunkOnTheCorpusPsds)
{
    if (!std::filesystem::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    int compared = 0;
    for (const auto& path : CorpusFiles(PhotoImageKind::Psd)) {
        FullSizeSink whole;
        PhotoThumbnail expected;
        // The operands run in order, so whole.pixels is shrunk only after ReadPsdImage has filled
        // it successfully.
        if (ReadPsdImage(path, whole) != S_OK || BuildPhotoThumbnail(whole.pixels, 96, expected) != S_OK)
            continue;
        PhotoThumbnail actual;
        ASSERT_EQ(LoadPhotoImage(path, 96, actual), S_OK) << path;
        EXPECT_EQ(actual.thumbnailWidth, expected.thumbnailWidth) << path;
        // The height is not compared by itself, but vector equality covers the length of the bits
        // as well as their content.
        EXPECT_EQ(actual.bits, expected.bits) << path;
        ++compared;
    }
    std::cout << compared << " PSD thumbnails compared\n";
    EXPECT_GT(compared, 2);
}

} // namespace

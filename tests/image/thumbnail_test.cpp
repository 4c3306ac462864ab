// The shrinking step shared by the three decoders, and the choice of decoder.

#include "FullSizeReference.h"
#include "ImageFixtures.h"

#include "image/MemoryGuard.h"
#include "image/PhotoImageLoader.h"
#include "image/ThumbnailBuilder.h"

#include <sys/stat.h>

namespace {

// Averaging one colour has to give that colour back, so a photo made here lets a test check the
// thumbnail's bytes without working out any areas. The bytes go in as blue, green, red and a
// fourth byte of zero.
DecodedPixels Solid(std::uint32_t width, std::uint32_t height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    DecodedPixels pixels;
    // ASSERT_EQ needs a function returning void, so a failed allocation is recorded here and the
    // loop then runs over whatever bytes the buffer holds.
    EXPECT_EQ(AllocateDecodedPixels(pixels, width, height, false), S_OK);
    for (std::size_t i = 0; i < pixels.pixels.size(); i += 4) {
        pixels.pixels[i] = b;
        pixels.pixels[i + 1] = g;
        pixels.pixels[i + 2] = r;
        pixels.pixels[i + 3] = 0;
    }
    return pixels;
}

// Keeps a memory cap for the length of one test.
struct MemoryCap
{
    explicit MemoryCap(std::uint64_t bytes) { SetDecodeMemoryLimit(bytes); }
    // Sets 0 rather than the limit that held before, so two caps do not nest: the inner one, on
    // ending, would lift the outer one too.
    ~MemoryCap() { SetDecodeMemoryLimit(0); }
};

struct SizeCase
{
    std::uint32_t width, height;
    int pixelsPerInch;
    std::int64_t thumbnailWidth, thumbnailHeight;
};

// The height is 2 × l, where l is 43 points in pixels rounded to nearest: 57.33 gives 57 at 96 per
// inch, 71.67 gives 72 at 120. The width is rounded down before doubling: 6000 × 4000 at 96 gives
// ⌊57 × 6000 ÷ 4000⌋ = 85, so 170.
TEST(ThumbnailSize, isTwiceFortyThreePointsHighAndKeepsTheAspectRatio)
{
    const SizeCase cases[] = {
        {6000, 4000, 96, 170, 114},  {4000, 6000, 96, 76, 114},   {1, 1, 96, 114, 114},
        {6000, 4000, 120, 216, 144}, {6000, 4000, 144, 258, 172}, {1, 57, 96, 2, 114}, // 57 × 1 ÷ 57 = 1
        {1, 58, 96, 0, 114}, // more than 57 times as high as wide
        {3, 2, 72, 128, 86}, // l = 43: ⌊43 × 3 ÷ 2⌋ = 64, rounded down before doubling
    };
    for (const SizeCase& c : cases) {
        const ThumbnailSize size = ComputeThumbnailSize(c.width, c.height, c.pixelsPerInch);
        EXPECT_EQ(size.width, c.thumbnailWidth) << c.width << "x" << c.height << " at " << c.pixelsPerInch;
        EXPECT_EQ(size.height, c.thumbnailHeight) << c.width << "x" << c.height << " at " << c.pixelsPerInch;
    }
}

TEST(ShrinkPixels, averagesTheAreaBehindEachPixelWithFractionalEdges)
{
    // Three source columns into two: each target pixel covers one and a half.
    const std::uint8_t source[] = {0, 0, 0, 0, 90, 90, 90, 0, 180, 180, 180, 0};
    std::uint8_t target[8] = {};
    ShrinkPixels(source, 3, 1, target, 2, 1);
    EXPECT_EQ(target[0], 30);  // (0 + 0.5 × 90) ÷ 1.5
    EXPECT_EQ(target[4], 150); // (0.5 × 90 + 180) ÷ 1.5
    // The source's fourth bytes are 0, so this 255 is written by ShrinkPixels and is not an
    // average.
    EXPECT_EQ(target[3], 255);

    // A checkerboard 4 × 4 into 2 × 2 is mid gray everywhere; dropping pixels would not be.
    std::uint8_t board[4 * 4 * 4] = {};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::fill_n(board + (y * 4 + x) * 4, 3, static_cast<std::uint8_t>(((x + y) & 1) ? 255 : 0));
    std::uint8_t small[2 * 2 * 4] = {};
    ShrinkPixels(board, 4, 4, small, 2, 2);
    // Each 2 × 2 block holds two white and two black pixels, and 510 ÷ 4 = 127.5 must round up.
    // Checking green is enough here, since the board's three colour bytes are equal.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(small[i * 4 + 1], 128) << i;

    // Rows: a top half white and bottom half black, 2 rows into 3, gives white, gray, black.
    const std::uint8_t rows[] = {255, 255, 255, 0, 0, 0, 0, 0};
    std::uint8_t tall[3 * 4] = {};
    // Making an image larger follows the same area rule. Each target row covers two thirds of a
    // source row, so the middle one takes a third from white and a third from black: 127.5,
    // rounded to 128.
    ShrinkPixels(rows, 1, 2, tall, 1, 3);
    EXPECT_EQ(tall[0], 255);
    EXPECT_EQ(tall[4], 128);
    EXPECT_EQ(tall[8], 0);
}

TEST(BuildPhotoThumbnail, replacesTheThumbnailWithTheShrunkPhoto)
{
    const DecodedPixels pixels = Solid(600, 400, 10, 120, 250);
    PhotoThumbnail thumbnail;
    ASSERT_EQ(BuildPhotoThumbnail(pixels, 96, thumbnail), S_OK);
    EXPECT_EQ(thumbnail.thumbnailWidth, 170);
    EXPECT_EQ(thumbnail.thumbnailHeight, 114);
    // Rows follow each other without padding, 77520 bytes in total. A wrong size must stop the
    // test here, because the loop reads three bytes from each group of four.
    ASSERT_EQ(thumbnail.bits.size(), std::size_t{170} * 114 * 4);
    for (std::size_t i = 0; i < thumbnail.bits.size(); i += 4) {
        ASSERT_EQ(thumbnail.bits[i], 10);
        ASSERT_EQ(thumbnail.bits[i + 1], 120);
        ASSERT_EQ(thumbnail.bits[i + 2], 250);
    }
}

TEST(BuildPhotoThumbnail, aPhotoTooTallForOnePixelSucceedsWithoutABitmap)
{
    PhotoThumbnail thumbnail;
    // Filled beforehand, so that the empty result below shows the old bitmap being dropped and not
    // merely never set.
    thumbnail.bits.assign(8, 1);
    thumbnail.thumbnailWidth = thumbnail.thumbnailHeight = 2;
    // ⌊57 × 1 ÷ 100⌋ is 0, which counts as success; the height is still reported as 114.
    ASSERT_EQ(BuildPhotoThumbnail(Solid(1, 100, 0, 0, 0), 96, thumbnail), S_OK);
    EXPECT_TRUE(thumbnail.IsEmpty());
    EXPECT_EQ(thumbnail.thumbnailWidth, 0);
    EXPECT_EQ(thumbnail.thumbnailHeight, 114);
}

TEST(BuildPhotoThumbnail, refusalsLeaveThePreviousThumbnailOrReportMemory)
{
    PhotoThumbnail previous;
    previous.bits.assign(4, 7);
    previous.thumbnailWidth = previous.thumbnailHeight = 1;

    DecodedPixels empty;
    empty.width = 4;
    empty.height = 4; // no bytes behind the sizes: nothing to copy
    // The bytes of one pixel stay in place, so the zero width alone has to cause the refusal.
    DecodedPixels zeroWide = Solid(1, 1, 0, 0, 0);
    zeroWide.width = 0;
    const DecodedPixels valid = Solid(2, 2, 0, 0, 0);
    struct Case
    {
        const char* name;
        const DecodedPixels* pixels;
        int pixelsPerInch;
        HRESULT expected;
    } cases[] = {
        {"empty buffer", &empty, 96, E_FAIL},
        {"no width", &zeroWide, 96, E_FAIL},
        {"no screen resolution", &valid, 0, E_FAIL},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a refusal which did touch the thumbnail cannot spoil
        // the next comparison.
        PhotoThumbnail thumbnail = previous;
        EXPECT_EQ(BuildPhotoThumbnail(*c.pixels, c.pixelsPerInch, thumbnail), c.expected) << c.name;
        EXPECT_EQ(thumbnail.bits, previous.bits) << c.name;
    }

    // A panorama wider than any label is refused before its thumbnail is asked for.
    PhotoThumbnail thumbnail = previous;
    EXPECT_EQ(BuildPhotoThumbnail(Solid(20000, 1, 0, 0, 0), 96, thumbnail), E_PHOTO_TOO_WIDE);
    EXPECT_EQ(thumbnail.bits, previous.bits);
    // One that a label holds but whose thumbnail would not fit: the system's answer for a
    // bitmap it cannot make.
    const DecodedPixels wide = Solid(6000, 100, 0, 0, 0);
    // The cap comes after the photo, whose own 2400000 bytes would already exceed 1048576. The
    // thumbnail would be 6840 × 114 pixels, or 3119040 bytes.
    const MemoryCap cap(1 << 20);
    EXPECT_EQ(BuildPhotoThumbnail(wide, 96, thumbnail), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)), 0x80070008u);
}

TEST(MemoryGuard, refusesSizesThatOverflowOrDoNotFit)
{
    // This product needs 66 bits, so there is no value to return. The pair of 0x7FFFFFFF further
    // down gives 2^64 − 2^34 + 4, which still fits 64 bits, so it tests the memory check and not
    // the overflow check.
    EXPECT_FALSE(CheckedProduct(0xFFFFFFFFu, 0xFFFFFFFFu, 4).has_value());
    EXPECT_EQ(CheckedProduct(6000, 4000, 4), 96000000u);
    DecodedPixels pixels;
    EXPECT_EQ(AllocateDecodedPixels(pixels, 0xFFFFFFFFu, 0xFFFFFFFFu, false), E_OUTOFMEMORY);
    // More than the machine could ever give: refused before any allocation is tried.
    EXPECT_EQ(AllocateDecodedPixels(pixels, 0x7FFFFFFFu, 0x7FFFFFFFu, false), E_OUTOFMEMORY);
    EXPECT_TRUE(pixels.pixels.empty());
    const MemoryCap cap(2000);
    // 16 × 16 × 4 = 1024 bytes fit under the cap of 2000; the next request, for 4096, does not.
    EXPECT_EQ(AllocateDecodedPixels(pixels, 16, 16, true), S_OK);
    EXPECT_EQ(AllocateDecodedPixels(pixels, 16, 16 * 4, true), E_OUTOFMEMORY);
}

TEST(PhotoImageKind, matchesTheWholeLowerCasedExtensionOnly)
{
    // The unsupported rows rule out looser matching: by prefix, after trimming a space, by a dot
    // in a folder's name, or by an inner extension.
    const struct
    {
        const char* path;
        PhotoImageKind kind;
    } cases[] = {
        {"/p/a.jpg", PhotoImageKind::Jpeg},
        {"/p/a.JPG", PhotoImageKind::Jpeg},
        {"/p/a.Jpeg", PhotoImageKind::Jpeg},
        {"/p/a.tif", PhotoImageKind::Tiff},
        {"/p/a.TIFF", PhotoImageKind::Tiff},
        {"/p/a.psd", PhotoImageKind::Psd},
        {"/p/a.jpe", PhotoImageKind::Unsupported},
        {"/p/a.jfif", PhotoImageKind::Unsupported},
        {"/p/a.jpg ", PhotoImageKind::Unsupported},
        {"/p/noextension", PhotoImageKind::Unsupported},
        {"/p.jpg/photo", PhotoImageKind::Unsupported},
        {"/p/a.psd.png", PhotoImageKind::Unsupported},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoImageKindOf(c.path), c.kind) << c.path;
}

TEST(LoadPhotoImage, dispatchesByExtensionAndOpensOnlyRegularFiles)
{
    const TempFolder folder;
    // The same valid JPEG goes into each of the files, so a different result can come from the
    // name alone.
    const Bytes jpeg = SolidJpeg(60, 40, {200, 100, 50}, JCS_RGB);
    for (const char* name : {"a.JPG", "a.jpe", "noextension", "a.tif", "a.psd"})
        WriteFile(folder / name, jpeg);
    std::filesystem::create_directory(folder / "folder.jpg");
    // Opening a pipe for reading normally blocks until something opens it for writing, so a loader
    // that did so would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);

    const struct
    {
        const char* name;
        HRESULT expected;
    } cases[] = {
        {"a.JPG", S_OK},         {"a.jpe", E_FAIL}, // a JPEG, but not by its name
        {"noextension", E_FAIL}, {"a.tif", E_FAIL}, // a JPEG stream named as a TIFF
        {"a.psd", E_FAIL},       {"missing.jpg", E_FAIL},
        {"folder.jpg", E_FAIL},  {"pipe.jpg", E_FAIL}, // must not wait for a writer
    };
    for (const auto& c : cases) {
        PhotoThumbnail thumbnail;
        EXPECT_EQ(LoadPhotoImage(folder / c.name, 96, thumbnail), c.expected) << c.name;
        // 60 × 40 has the 3 to 2 shape that gives 170 at 96 per inch. A failed load leaves the new
        // thumbnail's width at 0.
        EXPECT_EQ(thumbnail.thumbnailWidth, c.expected == S_OK ? 170 : 0) << c.name;
    }
}

TEST(LoadPhotoImage, outOfMemoryDropsThePreviousThumbnailOtherFailuresKeepIt)
{
    const TempFolder folder;
    WriteFile(folder / "big.jpg", SolidJpeg(256, 256, {1, 2, 3}, JCS_RGB));
    WriteFile(folder / "broken.jpg", Bytes{0xFF, 0xD8, 0xFF});
    PhotoThumbnail previous;
    previous.bits.assign(4, 9);
    previous.thumbnailWidth = previous.thumbnailHeight = 1;

    // This one thumbnail goes through both loads. It still holds the previous bytes after the
    // broken file, which is what makes the emptiness after the second load meaningful.
    PhotoThumbnail thumbnail = previous;
    EXPECT_EQ(LoadPhotoImage(folder / "broken.jpg", 96, thumbnail), E_FAIL);
    EXPECT_EQ(thumbnail.bits, previous.bits);

    const MemoryCap cap(100000); // less than 256 × 256 × 4
    EXPECT_EQ(LoadPhotoImage(folder / "big.jpg", 96, thumbnail), E_OUTOFMEMORY);
    EXPECT_TRUE(thumbnail.IsEmpty());
    EXPECT_EQ(thumbnail.thumbnailWidth, 0);
    EXPECT_EQ(thumbnail.thumbnailHeight, 0);
}

} // namespace

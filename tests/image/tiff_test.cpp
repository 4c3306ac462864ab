// TIFF decoding through the library's RGBA interface.

#include "FullSizeReference.h"
#include "ImageFixtures.h"

#include "image/TiffDecoder.h"

#include <cstring>
#include <functional>

namespace {

// Reads unformatted bytes, so nothing is skipped or translated. A file that cannot be opened gives
// an empty result and no error.
Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The decoder's rows at full size, on one thread or several.
HRESULT DecodeTiffPixels(const std::filesystem::path& path, DecodedPixels& pixels, unsigned threads = 0)
{
    FullSizeSink sink;
    const HRESULT hr = DecodeTiffRows(path, sink, threads);
    // Moved out on failure as well, so a test can check what a refused decode leaves behind.
    pixels = std::move(sink.pixels);
    return hr;
}

// Takes the bytes from memory, which lets tests cut or patch a file without writing each variant
// to disk.
HRESULT DecodeTiffPixelsFromMemory(const std::uint8_t* data, std::size_t size, DecodedPixels& pixels,
                                   unsigned threads = 0)
{
    FullSizeSink sink;
    const HRESULT hr = DecodeTiffRowsFromMemory(data, size, sink, threads);
    pixels = std::move(sink.pixels);
    return hr;
}

// Decodes the file and its bytes in memory; both must agree.
HRESULT DecodeBoth(const std::filesystem::path& path, DecodedPixels& pixels)
{
    const HRESULT fromFile = DecodeTiffPixels(path, pixels);
    const Bytes bytes = ReadAll(path);
    DecodedPixels again;
    EXPECT_EQ(DecodeTiffPixelsFromMemory(bytes.data(), bytes.size(), again), fromFile) << path;
    EXPECT_EQ(again.pixels.size(), pixels.pixels.size());
    // memcmp reads the same length from both buffers, so it may run only when the sizes agree. The
    // sizes are checked with EXPECT, which does not return, because ASSERT cannot be used in a
    // function that returns a value.
    if (again.pixels.size() == pixels.pixels.size() && !pixels.pixels.empty()) {
        EXPECT_EQ(std::memcmp(again.pixels.data(), pixels.pixels.data(), pixels.pixels.size()), 0);
    }
    return fromFile;
}

struct KindCase
{
    const char* name;
    TiffLayout layout;
    std::vector<int> expected; // blue, green, red, alpha of pixel (1, 1)
};

// Relies on the layout's default size, which the tests below expect to be 4 × 3. Samples are
// stored red first, while decoded pixels have blue first, so the expected bytes appear in reverse.
TiffLayout Rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    TiffLayout layout;
    for (std::uint32_t i = 0; i < layout.width * layout.height; ++i)
        layout.samples.insert(layout.samples.end(), {r, g, b});
    return layout;
}

// The sample buffer holds bytes, so each 16-bit value is copied in as two, in the machine's own
// byte order.
TiffLayout Rgb16(std::uint16_t r, std::uint16_t g, std::uint16_t b)
{
    TiffLayout layout;
    layout.bitsPerSample = 16;
    for (std::uint32_t i = 0; i < layout.width * layout.height; ++i) {
        for (std::uint16_t v : {r, g, b}) {
            std::uint8_t two[2];
            std::memcpy(two, &v, 2);
            layout.samples.insert(layout.samples.end(), two, two + 2);
        }
    }
    return layout;
}

TiffLayout Palette()
{
    TiffLayout layout;
    layout.samplesPerPixel = 1;
    layout.photometric = PHOTOMETRIC_PALETTE;
    // A TIFF colour map stores its 256 red values first, then the greens, then the blues. Entry 5
    // therefore has its red at 5, its green at 261 and its blue at 517.
    layout.palette.assign(3 * 256, 0);
    layout.palette[5] = 0xFFFF;       // entry 5: red
    layout.palette[512 + 5] = 0x8000; // and half blue
    layout.samples.assign(layout.width * layout.height, 5);
    return layout;
}

// The samples are amounts of ink: four zeros leave the paper white, and a full k alone gives
// black.
TiffLayout Cmyk(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k)
{
    TiffLayout layout;
    layout.samplesPerPixel = 4;
    layout.photometric = PHOTOMETRIC_SEPARATED;
    for (std::uint32_t i = 0; i < layout.width * layout.height; ++i)
        layout.samples.insert(layout.samples.end(), {c, m, y, k});
    return layout;
}

// The test expects these colours back unscaled beside an alpha of 77. Had they been multiplied by
// 77 ÷ 255, the 30 would come out as 9, well outside the tolerance of 1.
TiffLayout RgbAlpha()
{
    TiffLayout layout;
    layout.samplesPerPixel = 4;
    layout.withAlpha = true;
    for (std::uint32_t i = 0; i < layout.width * layout.height; ++i)
        layout.samples.insert(layout.samples.end(), {10, 20, 30, 77});
    return layout;
}

TEST(DecodeTiffPixels, givesEightBitBlueGreenRedForEveryKind)
{
    TiffLayout multiPage = Rgb8(40, 50, 60);
    multiPage.pages = 3; // the later pages are white
    const KindCase cases[] = {
        {"rgb 8", Rgb8(200, 100, 30), {30, 100, 200, 255}},
        {"rgb 16", Rgb16(0x80FF, 0xFFFF, 0x0000), {0, 255, 128, 255}},
        {"palette", Palette(), {128, 0, 255, 255}},
        {"cmyk no ink", Cmyk(0, 0, 0, 0), {255, 255, 255, 255}},
        {"cmyk black", Cmyk(0, 0, 0, 255), {0, 0, 0, 255}},
        {"alpha kept", RgbAlpha(), {30, 20, 10, 77}},
        {"first page", multiPage, {60, 50, 40, 255}},
    };
    const TempFolder folder;
    // Stored plainly, and compressed in one strip, which is read row by row.
    for (const std::uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
        // Taken by copy, because the compression is changed for this pass while the table is
        // shared by both.
        for (KindCase c : cases) {
            c.layout.compression = compression;
            const std::string what = std::string(c.name) + " compression " + std::to_string(compression);
            const auto path = folder / (what + ".tif");
            WriteTiff(path, c.layout);
            DecodedPixels pixels;
            ASSERT_EQ(DecodeBoth(path, pixels), S_OK) << what;
            EXPECT_EQ(pixels.width, 4u);
            EXPECT_EQ(pixels.height, 3u);
            const auto actual = PixelAt(pixels, 1, 1);
            // A tolerance of one step allows for either way of reducing 16 bits to 8: 0x8000 is
            // about 127.5 when divided by 257, but 128 when the low byte is dropped.
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(actual[i], c.expected[i], 1) << what << " byte " << i;
        }
    }
}

TEST(DecodeTiffPixels, keepsTheRowsAsStoredWhateverTheOrientation)
{
    // Each pixel's red is its stored index, so any flip shows.
    TiffLayout layout;
    for (std::uint8_t i = 0; i < 12; ++i)
        layout.samples.insert(layout.samples.end(), {i, 0, 0});
    const TempFolder folder;
    for (std::uint16_t orientation : {1, 3, 6, 8}) {
        layout.orientation = orientation;
        const auto path = folder / ("o" + std::to_string(orientation) + ".tif");
        WriteTiff(path, layout);
        DecodedPixels pixels;
        ASSERT_EQ(DecodeBoth(path, pixels), S_OK) << orientation;
        // Orientations 6 and 8 stand for quarter turns, so a decoder that applied them would swap
        // the sides and give a width of 3. The loop below needs a width of 4 to find its pixels.
        ASSERT_EQ(pixels.width, 4u);
        // Turns the stored index back into a column and a row: 7 is column 3 of row 1. Red is byte
        // 2 of a decoded pixel.
        for (std::uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(PixelAt(pixels, i % 4, i / 4)[2], static_cast<int>(i)) << "orientation " << orientation;
    }
}

TEST(DecodeTiffRows, bandsOfStripsAndTilesOnSeveralThreadsGiveTheWholeImageRead)
{
    // Every pixel distinct, 16-bit samples, sizes that leave partial strips and tiles.
    TiffLayout layout;
    // With tiles of 32, 301 = 9 × 32 + 13 and 203 = 6 × 32 + 11, so the tiles along the right and
    // lower edges are only partly covered by the image.
    layout.width = 301;
    layout.height = 203;
    layout.bitsPerSample = 16;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            // The largest value is 300 × 217 + 202 = 65302, so the cast to 16 bits loses nothing.
            // Each channel has its own formula, so that swapped channels or a band put at the
            // wrong row would show.
            for (std::uint32_t v : {x * 217 + y, y * 311 + x * 3, (x ^ y) * 97}) {
                const auto sample = static_cast<std::uint16_t>(v);
                std::uint8_t two[2];
                std::memcpy(two, &sample, 2);
                layout.samples.insert(layout.samples.end(), two, two + 2);
            }
        }
    }
    const TempFolder folder;
    const struct
    {
        const char* name;
        // In the cases below, zero in both fields stands for a single strip holding the whole
        // image.
        std::uint32_t rowsPerStrip, tileSize;
        std::uint16_t compression;
    } cases[] = {
        {"one strip", 0, 0, COMPRESSION_NONE},
        {"one strip, compressed", 0, 0, COMPRESSION_LZW},
        {"one strip, deflated", 0, 0, COMPRESSION_ADOBE_DEFLATE},
        {"strips of one row", 1, 0, COMPRESSION_LZW},
        {"strips of seven rows", 7, 0, COMPRESSION_ADOBE_DEFLATE},
        {"tiles", 0, 32, COMPRESSION_LZW},
    };
    for (const auto& c : cases) {
        layout.rowsPerStrip = c.rowsPerStrip;
        layout.tileSize = c.tileSize;
        layout.compression = c.compression;
        const auto path = folder / (std::string(c.name) + ".tif");
        WriteTiff(path, layout);
        DecodedPixels expected;
        // The expected pixels are decoded once per layout, and both thread counts are compared
        // with them exactly, without the tolerance used for the single colours above.
        ASSERT_EQ(reference::DecodeTiffFullSize(path, expected), S_OK) << c.name;
        for (unsigned threads : {1u, 4u}) {
            DecodedPixels pixels;
            ASSERT_EQ(DecodeTiffPixels(path, pixels, threads), S_OK) << c.name;
            ASSERT_EQ(pixels.pixels.size(), expected.pixels.size()) << c.name;
            EXPECT_EQ(std::memcmp(pixels.pixels.data(), expected.pixels.data(), expected.pixels.size()), 0)
                << c.name << " on " << threads << " threads";
        }
        // And the thumbnail made as the rows arrive is the one made from the whole image.
        PhotoThumbnail fromWhole;
        ASSERT_EQ(BuildPhotoThumbnail(expected, 96, fromWhole), S_OK);
        // Finish is called after DecodeTiffRows has returned, when the rows have been delivered.
        // The result must equal the whole-image thumbnail byte for byte, so the averaging may not
        // depend on how rows were grouped into bands.
        ThumbnailSink sink(96);
        ASSERT_EQ(DecodeTiffRows(path, sink, 4), S_OK);
        PhotoThumbnail streamed;
        sink.Finish(streamed);
        EXPECT_EQ(streamed.bits, fromWhole.bits) << c.name;
    }
}

// Full-size rows; once the decode has begun (the first handle read, the band threads not
// yet started), `change` runs, as an editor saving over the photo would.
class ChangingSink final : public PhotoRowSink
{
public:
    explicit ChangingSink(std::function<void()> change) : change_(std::move(change)) {}
    FullSizeSink rows;

    void SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                        std::uint32_t& usefulHeight) const override
    {
        // Passed on unchanged, so that the decoder gets the same answer about size as it would
        // from a plain FullSizeSink.
        rows.SmallestUseful(width, height, usefulWidth, usefulHeight);
    }
    HRESULT Begin(std::uint32_t photoWidth, std::uint32_t photoHeight, std::uint32_t rowWidth,
                  std::uint32_t rowCount) override
    {
        const HRESULT hr = rows.Begin(photoWidth, photoHeight, rowWidth, rowCount);
        // Runs inside Begin, which returns only when the change is complete. The file is thus
        // replaced at a fixed point of the decode, and the test does not depend on timing.
        change_();
        return hr;
    }
    void TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride) override
    {
        rows.TakeRows(first, count, pixels, stride);
    }

private:
    std::function<void()> change_;
};

TEST(DecodeTiffRows, everyBandComesFromTheFileFirstOpenedWhateverIsPutInItsPlace)
{
    // Bands of 16 rows on four threads; the other photo is four times as wide, so a band
    // read from it would not fit a band of the first.
    const TempFolder folder;
    // 256 rows in strips of 16 make 16 strips, enough to share among four threads. The red value
    // tells which of the two photos a row came from.
    const auto stripes = [](std::uint32_t width, std::uint8_t red) {
        TiffLayout layout;
        layout.width = width;
        layout.height = 256;
        layout.rowsPerStrip = 16;
        for (std::uint32_t i = 0; i < layout.width * layout.height; ++i)
            layout.samples.insert(layout.samples.end(), {red, 100, 30});
        return layout;
    };
    const auto photo = folder / "photo.tif";
    const auto other = folder / "other.tif";
    WriteTiff(other, stripes(256, 200));
    // Read now, because the rename below takes other.tif away.
    const Bytes otherBytes = ReadAll(other);

    // Replaced (a new file renamed over the name): the bands are still the first file's.
    WriteTiff(photo, stripes(64, 10));
    // A rename on POSIX moves the name to another file, while a handle already open stays with the
    // old one. A band thread that opened the path again would therefore read the wide photo, with
    // red 200 where 10 is expected.
    ChangingSink replaced([&] { std::filesystem::rename(other, photo); });
    ASSERT_EQ(DecodeTiffRows(photo, replaced, 4), S_OK);
    ASSERT_EQ(replaced.rows.pixels.width, 64u);
    // A step of 15 is shorter than a band of 16 rows, so each band is sampled at least once, and
    // row 255 is reached. Column 63 is the last one, where a wrong row width would show.
    for (std::uint32_t y = 0; y < 256; y += 15)
        EXPECT_EQ(PixelAt(replaced.rows.pixels, 63, y), (std::vector<int>{30, 100, 10, 255})) << "row " << y;

    // Rewritten in place, the same file with other bytes: refused as damaged.
    WriteTiff(photo, stripes(64, 10));
    ChangingSink rewritten([&] { WriteFile(photo, otherBytes); });
    EXPECT_EQ(DecodeTiffRows(photo, rewritten, 4), E_FAIL);
}

TEST(DecodeTiffPixels, refusesFilesThatAreNotUsableImages)
{
    const TempFolder folder;
    TiffLayout bilevel;
    bilevel.samplesPerPixel = 1;
    bilevel.photometric = PHOTOMETRIC_MINISBLACK;
    bilevel.bitsPerSample = 1;
    bilevel.withBitsPerSample = false; // allowed by the standard, refused by us
    bilevel.width = 8;
    // Eight pixels of one bit fill one byte per row, and the layout's default height is three
    // rows.
    bilevel.samples.assign(3, 0xAA);
    WriteTiff(folder / "nobits.tif", bilevel);
    WriteFile(folder / "jpeg.tif", SolidJpeg(8, 8, {1, 2, 3}, JCS_RGB));
    WriteFile(folder / "empty.tif", Bytes{});

    for (const char* name : {"nobits.tif", "jpeg.tif", "empty.tif", "missing.tif"}) {
        DecodedPixels pixels;
        EXPECT_EQ(DecodeTiffPixels(folder / name, pixels), E_FAIL) << name;
        // A refusal must not hand back a partly filled image.
        EXPECT_TRUE(pixels.pixels.empty()) << name;
    }
}

TEST(DecodeTiffPixels, truncatedFilesNeverCrash)
{
    const TempFolder folder;
    WriteTiff(folder / "good.tif", Rgb8(1, 2, 3));
    const Bytes good = ReadAll(folder / "good.tif");
    // Tries each shorter length, from no bytes at all to one byte less than the file.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        DecodedPixels pixels;
        const HRESULT hr = DecodeTiffPixelsFromMemory(good.data(), cut, pixels);
        // Both verdicts are accepted, since the point is that decoding ends with one of them. A
        // success must still come with the full 48 bytes of a 4 × 3 image.
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << cut;
        if (hr == S_OK) {
            EXPECT_EQ(pixels.pixels.size(), std::size_t{4} * 3 * 4);
        }
    }
}

TEST(DecodeTiffRows, aDamagedStripReadRowByRowGivesWhatTheWholeStripGives)
{
    // One compressed strip (read row by row) with garbage written over its data at places
    // along it: the verdict and the pixels are those of the library's read of the whole
    // strip, whose rows after the damage convert from zero samples.
    TiffLayout layout;
    layout.width = 64;
    layout.height = 48;
    // Varied samples keep the compressed strip long enough to be damaged at many places; a single
    // colour would shrink to very little.
    for (std::uint32_t i = 0; i < layout.width * layout.height; ++i)
        layout.samples.insert(layout.samples.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i / 5),
                                                     static_cast<std::uint8_t>(i % 251)});
    const TempFolder folder;
    for (const std::uint16_t compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        layout.compression = compression;
        const auto good = folder / "good.tif";
        WriteTiff(good, layout);
        const Bytes bytes = ReadAll(good);
        // The strip follows the 8-byte header; the directory is written after it.
        std::uint32_t directory;
        // Bytes 4 to 7 of a TIFF header hold the offset of the first directory. They are copied in
        // the machine's byte order, so the file must have been written in that order.
        std::memcpy(&directory, bytes.data() + 4, 4);
        // The loop below also depends on this. Its step is (directory − 20) ÷ 17 in whole numbers,
        // which would be 0 at 36, so the loop would never end. The smallest offset allowed here,
        // 65, gives a step of 2.
        ASSERT_GT(directory, 64u);
        int differing = 0;
        // Starting at 12 and keeping 8 bytes away from the directory, the damage falls inside the
        // compressed data, and the header and directory stay intact. The step gives at least
        // seventeen places.
        for (std::uint32_t at = 12; at + 8 < directory; at += (directory - 20) / 17) {
            Bytes damaged = bytes;
            for (std::uint32_t i = 0; i < 6; ++i)
                damaged[at + i] = static_cast<std::uint8_t>(0xA5 ^ (i * 29));
            const auto path = folder / ("damaged-" + std::to_string(compression) + "-" + std::to_string(at) + ".tif");
            WriteFile(path, damaged);
            DecodedPixels expected;
            DecodedPixels actual;
            const HRESULT whole = reference::DecodeTiffFullSize(path, expected);
            const HRESULT rows = DecodeTiffPixels(path, actual);
            // Compares success with success rather than the exact codes, so the reference may
            // report a failure with a code of its own.
            ASSERT_EQ(SUCCEEDED(rows), SUCCEEDED(whole)) << path;
            if (SUCCEEDED(whole)) {
                ASSERT_EQ(actual.pixels.size(), expected.pixels.size()) << path;
                EXPECT_EQ(std::memcmp(actual.pixels.data(), expected.pixels.data(), expected.pixels.size()), 0) << path;
                DecodedPixels intact;
                ASSERT_EQ(reference::DecodeTiffFullSize(good, intact), S_OK);
                // Adds one for each damaged file that still decodes but no longer gives the intact
                // pixels.
                differing += std::memcmp(intact.pixels.data(), expected.pixels.data(), expected.pixels.size()) != 0;
            }
        }
        // The damage must show for the comparison to mean anything.
        EXPECT_GT(differing, 0) << compression;
    }
}

TEST(DecodeTiffPixels, aRasterBeyondAnyCameraIsRefusedBeforeAnyPixelIsRead)
{
    // 40000 × 40000 pixels, 1.6 gigapixels: refused from the header.
    const TempFolder folder;
    TiffLayout layout = Rgb8(0, 0, 0);
    WriteTiff(folder / "small.tif", layout);
    Bytes bytes = ReadAll(folder / "small.tif");
    // Patch ImageWidth and ImageLength (SHORT or LONG entries) in the first directory.
    std::uint32_t ifd;
    std::memcpy(&ifd, bytes.data() + 4, 4);
    std::uint16_t count;
    std::memcpy(&count, bytes.data() + ifd, 2);
    for (std::uint16_t i = 0; i < count; ++i) {
        // A directory starts with a two-byte count, followed by entries of 12 bytes: tag at 0,
        // type at 2, number of values at 4 and the value itself at 8.
        std::uint8_t* entry = bytes.data() + ifd + 2 + 12 * i;
        std::uint16_t tag, type;
        std::memcpy(&tag, entry, 2);
        std::memcpy(&type, entry + 2, 2);
        if (tag == TIFFTAG_IMAGEWIDTH || tag == TIFFTAG_IMAGELENGTH) {
            const std::uint32_t big = 40000;
            // 40000 is below 65536, so a SHORT entry can hold it. Its first two bytes in memory
            // are the low half on a little-endian machine, which this copy relies on.
            type == TIFF_SHORT ? std::memcpy(entry + 8, &big, 2) : std::memcpy(entry + 8, &big, 4);
        }
    }
    DecodedPixels pixels;
    // The code must be the one for size, not the E_FAIL that damaged files give.
    EXPECT_EQ(DecodeTiffPixelsFromMemory(bytes.data(), bytes.size(), pixels), E_PHOTO_TOO_LARGE);
}

} // namespace

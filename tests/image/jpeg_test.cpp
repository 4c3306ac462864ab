// JPEG decoding: colour layouts, damaged and hostile streams.

#include "FullSizeReference.h"
#include "ImageFixtures.h"

#include "image/JpegDecoder.h"
#include "image/PhotoImageLoader.h"

#include <cstdlib>

namespace {

// The decoder's rows at full size.
HRESULT Decode(const Bytes& bytes, DecodedPixels& pixels, std::string* message = nullptr)
{
    // The source points into bytes without copying them here, so bytes must stay alive and keep
    // its size until DecodeJpegRows returns.
    JpegSource source;
    source.data = bytes.data();
    source.size = bytes.size();
    FullSizeSink sink;
    const HRESULT hr = DecodeJpegRows(source, sink, message);
    // Moved out whatever hr says, so after a failure the caller gets what the sink held and can
    // check that it is empty.
    pixels = std::move(sink.pixels);
    return hr;
}

// Compares byte by byte with a tolerance, because JPEG is lossy: with a tolerance of 2, an
// expected 77 accepts 75 to 79.
void ExpectNear(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance,
                const std::string& what)
{
    // The loop indexes both vectors by the size of actual, so unequal sizes have to end here. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance) << what << " byte " << i << ": " << actual[i];
}

// One row of the colour table. Stored samples follow the order of the colour space while expected
// is blue first, so RGB {200, 100, 30} is expected as {30, 100, 200}.
struct LayoutCase
{
    const char* name;
    Bytes stored; // the samples written, one pixel
    J_COLOR_SPACE space;
    std::vector<int> expected; // blue, green, red, alpha after decoding
};

TEST(DecodeJpegRows, convertsGrayRgbAndInvertedCmyk)
{
    // For CMYK each colour is its sample times the black sample over 255. In "cmyk half black"
    // green is 128 × 128 / 255 = 64, while red and blue are 255 × 128 / 255 = 128.
    const LayoutCase cases[] = {
        {"gray", {77}, JCS_GRAYSCALE, {77, 77, 77, 255}},
        {"rgb", {200, 100, 30}, JCS_RGB, {30, 100, 200, 255}},
        // Adobe's inverted samples: 255 is no ink.
        {"cmyk no ink", {255, 255, 255, 255}, JCS_CMYK, {255, 255, 255, 255}},
        {"cmyk full black", {255, 255, 255, 0}, JCS_CMYK, {0, 0, 0, 255}},
        {"cmyk cyan", {0, 255, 255, 255}, JCS_CMYK, {255, 255, 0, 255}},
        {"cmyk half black", {255, 128, 255, 128}, JCS_CMYK, {128, 64, 128, 255}},
    };
    for (const LayoutCase& c : cases) {
        DecodedPixels pixels;
        ASSERT_EQ(Decode(SolidJpeg(16, 8, c.stored, c.space), pixels), S_OK) << c.name;
        EXPECT_EQ(pixels.width, 16u);
        EXPECT_EQ(pixels.height, 8u);
        ExpectNear(PixelAt(pixels, 5, 3), c.expected, 2, c.name);
    }
}

TEST(DecodeJpegRows, keepsTheRowsInOrder)
{
    // Top half dark, bottom half light, through a progressive stream as well.
    for (bool progressive : {false, true}) {
        JpegLayout layout;
        layout.width = 8;
        // The step from dark to light comes after 16 rows, which is two whole 8-row blocks, so no
        // block mixes both levels and the compression cannot blur the edge into the rows checked
        // below.
        layout.height = 32;
        layout.components = 1;
        layout.space = JCS_GRAYSCALE;
        layout.progressive = progressive;
        for (int y = 0; y < 32; ++y)
            layout.samples.insert(layout.samples.end(), 8, static_cast<std::uint8_t>(y < 16 ? 20 : 230));
        DecodedPixels pixels;
        ASSERT_EQ(Decode(WriteJpeg(layout), pixels), S_OK);
        EXPECT_NEAR(PixelAt(pixels, 3, 2)[0], 20, 3) << progressive;
        EXPECT_NEAR(PixelAt(pixels, 3, 29)[0], 230, 3) << progressive;
    }
}

TEST(DecodeJpegRows, refusesOtherLayoutsWithTheLibraryTextKept)
{
    for (int components : {2}) {
        DecodedPixels pixels;
        std::string message;
        EXPECT_EQ(Decode(SolidJpeg(8, 8, Bytes(static_cast<std::size_t>(components), 100), JCS_UNKNOWN), pixels,
                         &message),
                  E_FAIL);
        // E_FAIL is also the answer to a damaged stream; only the text shows that the layout was
        // the reason.
        EXPECT_EQ(message, "Unsupported JPEG format.") << components;
        EXPECT_TRUE(pixels.pixels.empty());
    }
}

// Builds a well-formed stream that holds quantization and Huffman tables but no frame and no scan,
// so a decoder finds valid markers and yet no image.
Bytes TablesOnly()
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // errors through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 makes jpeg_mem_dest allocate the output itself; the caller then owns
    // it, which is why it is released with free below.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    // jpeg_set_defaults derives the file's colour space and tables from in_color_space, so that
    // must be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_write_tables(&cinfo);
    // Both out and size are final only once jpeg_write_tables has finished the stream, and the
    // copy must be taken before the buffer is freed.
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

TEST(DecodeJpegRows, everyTruncationAndDamageFails)
{
    const Bytes good = SolidJpeg(32, 24, {10, 200, 90}, JCS_RGB);
    // Cut anywhere before the end of the last scan, the photo is incomplete.
    for (std::size_t cut = 0; cut + 2 < good.size(); ++cut) {
        // The cut runs from 0 to good.size() - 3, so at least the two-byte end marker and one byte
        // before it are missing.
        DecodedPixels pixels;
        EXPECT_EQ(Decode(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), pixels), E_FAIL) << cut;
    }
    // Without only its end marker the image is whole, also when the data is so dense that
    // the library's read-ahead meets the end several rows of blocks early.
    for (const Bytes& photo : {good, SolidJpeg(8, 256, {128}, JCS_GRAYSCALE)}) {
        // The second photo is one block wide and 32 blocks high. A flat 128 is zero after JPEG's
        // level shift, so each block takes only a few bits.
        DecodedPixels whole;
        EXPECT_EQ(Decode(Bytes(photo.begin(), photo.end() - 2), whole), S_OK) << photo.size();
    }

    for (const Bytes& bad : {TablesOnly(), Bytes{'8', 'B', 'P', 'S', 0, 1}, Bytes{}}) {
        DecodedPixels pixels;
        EXPECT_EQ(Decode(bad, pixels), E_FAIL);
    }
}

// Offsets of the markers with the given code.
std::vector<std::size_t> FindMarkers(const Bytes& bytes, std::uint8_t code)
{
    // Each offset is that of the 0xFF byte, so a segment's length field starts two bytes further
    // on. Segments are not parsed; the search simply looks at every pair of bytes.
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            found.push_back(i);
    }
    return found;
}

TEST(DecodeJpegRows, hostileHeadersEndQuickly)
{
    // A header that claims 65500 × 65500 pixels in a file of a kilobyte.
    for (bool progressive : {false, true}) {
        JpegLayout layout;
        layout.width = 64;
        layout.height = 64;
        layout.progressive = progressive;
        Bytes bytes = WriteJpeg(layout);
        // 0xC0 starts a baseline frame header and 0xC2 a progressive one. After the marker come
        // two bytes of length and one of precision, which puts the height at offset 5 and the
        // width at 7; 0xFFDC is 65500.
        const auto sof = FindMarkers(bytes, progressive ? 0xC2 : 0xC0);
        ASSERT_FALSE(sof.empty());
        for (std::size_t at : {sof[0] + 5, sof[0] + 7}) {
            bytes[at] = 0xFF;
            bytes[at + 1] = 0xDC;
        }
        // The minimum keeps resize from lengthening a file that is already shorter than 1024
        // bytes.
        bytes.resize(std::min<std::size_t>(bytes.size(), 1024));
        DecodedPixels pixels;
        const HRESULT hr = Decode(bytes, pixels);
        // This code, not E_FAIL, shows that the claimed size led to the refusal and not the
        // missing data.
        EXPECT_EQ(hr, E_PHOTO_TOO_LARGE) << progressive;
    }

    // A progressive stream whose first scan is repeated thousands of times.
    JpegLayout layout;
    layout.width = 16;
    layout.height = 16;
    layout.progressive = true;
    const Bytes progressive = WriteJpeg(layout);
    const auto scans = FindMarkers(progressive, 0xDA);
    // A second scan guarantees that the search below meets a marker; it has no bounds check of its
    // own.
    ASSERT_GE(scans.size(), 2u);
    // The first scan runs up to the next marker segment (DHT or SOS).
    std::size_t end = scans[0] + 2;
    // Inside scan data 0xFF 0x00 is a stuffed byte and 0xFFD0 to 0xFFD7 are restart markers, so
    // neither ends the scan.
    while (!(progressive[end] == 0xFF && progressive[end + 1] != 0 &&
             (progressive[end + 1] < 0xD0 || progressive[end + 1] > 0xD7)))
        ++end;
    // The stream is put together from everything up to the end of the first scan, 3000 more copies
    // of that scan, and then the untouched rest. The first scan thus occurs 3001 times under a
    // single frame header.
    Bytes hostile(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < 3000; ++i)
        hostile.insert(hostile.end(), progressive.begin() + static_cast<std::ptrdiff_t>(scans[0]),
                       progressive.begin() + static_cast<std::ptrdiff_t>(end));
    hostile.insert(hostile.end(), progressive.begin() + static_cast<std::ptrdiff_t>(end), progressive.end());
    DecodedPixels pixels;
    std::string message;
    EXPECT_EQ(Decode(hostile, pixels, &message), E_FAIL);
    EXPECT_EQ(message, "Too many scans in the JPEG stream.");
}

// A photo large enough to be decoded at one eighth for its thumbnail (4096 / 8 = 512 and
// 2736 / 8 = 342, at least three times 170 × 114), with texture, so that every scan
// carries data.
Bytes LargePhoto(bool progressive)
{
    JpegLayout layout;
    layout.width = 4096;
    layout.height = 2736;
    layout.progressive = progressive;
    layout.quality = 90;
    // About 33.6 million bytes, sized up front because the loops write through the running index
    // i.
    layout.samples.resize(std::size_t{4096} * 2736 * 3);
    for (std::size_t y = 0, i = 0; y < 2736; ++y) {
        for (std::size_t x = 0; x < 4096; ++x) {
            // The sums may pass 255 and wrap in the cast: x = 4080, y = 1 gives 255 + 54 = 309,
            // stored as 53. These jumps add hard edges to the texture.
            layout.samples[i++] = static_cast<std::uint8_t>(x / 16 + ((x * y) % 7) * 9);
            layout.samples[i++] = static_cast<std::uint8_t>(y / 11 + ((x ^ y) & 31));
            layout.samples[i++] = static_cast<std::uint8_t>((x + y) / 27 + ((x / 3 + y / 5) % 13) * 5);
        }
    }
    return WriteJpeg(layout);
}

// Takes the whole path from memory to thumbnail. The 96 must equal the one given to
// BuildPhotoThumbnail, or the two results would not be comparable.
HRESULT Thumbnail(const Bytes& bytes, PhotoThumbnail& thumbnail)
{
    return DecodePhotoFromMemory(PhotoImageKind::Jpeg, bytes.data(), bytes.size(), 96, thumbnail);
}

TEST(DecodeJpegRows, aLargePhotoAtOneEighthStaysWithinTheToleranceOfTheFullSizePath)
{
    for (bool progressive : {false, true}) {
        const Bytes photo = LargePhoto(progressive);
        DecodedPixels pixels;
        // The expected thumbnail comes from a full-size decode that is reduced afterwards, so it
        // does not depend on the one-eighth shortcut being tested.
        ASSERT_EQ(reference::DecodeJpegFullSize(photo.data(), photo.size(), pixels), S_OK);
        PhotoThumbnail expected;
        ASSERT_EQ(BuildPhotoThumbnail(pixels, 96, expected), S_OK);
        PhotoThumbnail actual;
        ASSERT_EQ(Thumbnail(photo, actual), S_OK) << progressive;
        ASSERT_EQ(actual.thumbnailWidth, 170);
        ASSERT_EQ(actual.bits.size(), expected.bits.size());
        const ThumbnailDifference d = CompareThumbnails(actual, expected);
        // The maximum catches a single wrong spot, the mean a slight shift spread over the whole
        // picture.
        EXPECT_LE(d.max, kMaxThumbnailDifference) << progressive;
        EXPECT_LT(d.mean, kMaxMeanThumbnailDifference) << progressive;
    }
}

TEST(DecodeJpegRows, aProgressivePhotoReadOnlyToItsBlockMeansIsStillCheckedToItsEnd)
{
    // Only the first scans are decoded at one eighth; the rest must still be whole.
    const Bytes photo = LargePhoto(true);
    const auto scans = FindMarkers(photo, 0xDA);
    // Six scans make sure that scans[4], cut below, is not the last one.
    ASSERT_GE(scans.size(), 6u);
    const auto tables = FindMarkers(photo, 0xC4);
    ASSERT_FALSE(tables.empty());
    PhotoThumbnail thumbnail;
    EXPECT_EQ(Thumbnail(photo, thumbnail), S_OK);
    EXPECT_EQ(Thumbnail(Bytes(photo.begin(), photo.end() - 2), thumbnail), S_OK) << "without its end marker";

    // Each cut is the number of bytes kept. For the table segment, 6 bytes leave the marker, the
    // length, the table's class byte and the first of its 16 counts.
    const struct
    {
        const char* name;
        std::size_t cut;
    } cuts[] = {
        {"inside the first scan", scans[0] + 40},
        {"inside the last scan", (scans.back() + photo.size()) / 2},
        {"inside a later scan's header", scans[4] + 5},
        {"inside a table segment", tables.back() + 6},
        {"inside the first marker", 1},
    };
    for (const auto& c : cuts) {
        PhotoThumbnail cutThumbnail;
        EXPECT_EQ(Thumbnail(Bytes(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(c.cut)), cutThumbnail),
                  E_FAIL)
            << c.name;
    }

    // Its last scan repeated until the stream holds more than we accept.
    Bytes hostile(photo.begin(), photo.end() - 2);
    // Runs from the last scan's marker up to the end marker, which hostile has dropped too, so
    // that copies can follow one another directly.
    const Bytes last(photo.begin() + static_cast<std::ptrdiff_t>(scans.back()), photo.end() - 2);
    // The photo's own scans come on top of these kMaxJpegScans copies, so the total is above the
    // limit.
    for (int i = 0; i < kMaxJpegScans; ++i)
        hostile.insert(hostile.end(), last.begin(), last.end());
    std::string message;
    JpegSource source;
    source.data = hostile.data();
    source.size = hostile.size();
    // DecodeJpegRows is called directly because Thumbnail does not hand back the message; the
    // thumbnail sink keeps the reduced path in use.
    ThumbnailSink sink(96);
    EXPECT_EQ(DecodeJpegRows(source, sink, &message), E_FAIL);
    EXPECT_EQ(message, "Too many scans in the JPEG stream.");
}

} // namespace

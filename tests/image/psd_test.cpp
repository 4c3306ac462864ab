// The PSD reader: colour modes and depths, raw and PackBits planes, damaged files.

#include "FullSizeReference.h"
#include "ImageFixtures.h"

#include "image/PsdImageReader.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// The reader's rows at full size.
template <typename Source>
HRESULT ReadPsdPixels(Source&& source, DecodedPixels& pixels)
{
    // Serves byte sources and file paths alike. The pixels are replaced even when the read fails,
    // so callers should look at the result first.
    FullSizeSink sink;
    const HRESULT hr = ReadPsdImage(source, sink);
    pixels = std::move(sink.pixels);
    return hr;
}

HRESULT Decode(const Bytes& bytes, DecodedPixels& pixels)
{
    SpanByteSource source(bytes);
    return ReadPsdPixels(source, pixels);
}

// A 2 × 2 file whose every pixel holds `samples` (one value per channel), each value
// written at the file's depth, big-endian.
PsdLayout Uniform(std::uint16_t mode, std::uint16_t depth, const std::vector<std::uint32_t>& samples)
{
    PsdLayout layout;
    layout.mode = mode;
    layout.depth = depth;
    // Taking the count from samples keeps the header and the planes in step; a fourth sample in
    // mode 3 becomes an alpha channel.
    layout.channels = static_cast<std::uint16_t>(samples.size());
    for (std::uint32_t value : samples) {
        // Four values for the 2 × 2 pixels, each of depth / 8 bytes: at 16 bits 0x80FF is written
        // as 0x80, 0xFF. The depth must therefore be a multiple of 8; the test for bitmap depth
        // changes it only afterwards.
        Bytes plane;
        for (int i = 0; i < 4; ++i)
            PutBe(plane, value, depth / 8);
        layout.planes.push_back(plane);
    }
    return layout;
}

// Lets float samples travel through Uniform's integer list: 1.0f becomes 0x3F800000, whose bytes
// are then written big-endian.
std::uint32_t FloatBits(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}

// Samples are given in channel order but expected is blue first. The fourth byte is 0 for every
// mode here, even when the file has an alpha channel, whereas the JPEG rows carry 255.
struct ModeCase
{
    const char* name;
    PsdLayout layout;
    std::vector<int> expected; // blue, green, red, fourth byte
};

TEST(ReadPsdImage, composesEveryShownModeAndDepth)
{
    // At 16 bits only the high byte counts, so 0x80FF gives 128 and the Lab values match their
    // 8-bit row. At 32 bits the scale is not linear: 0.25 gives 127, which is its square root 0.5
    // times 255 with the fraction dropped. Values below 0 and NaN end at 0, values above 1 at 255.
    const ModeCase cases[] = {
        {"rgb 8", Uniform(3, 8, {200, 100, 30}), {30, 100, 200, 0}},
        {"rgb 8 with alpha", Uniform(3, 8, {200, 100, 30, 7}), {30, 100, 200, 0}},
        {"rgb 16 high bytes", Uniform(3, 16, {0x80FF, 0x0100, 0xFFFF}), {255, 1, 128, 0}},
        {"rgb 32", Uniform(3, 32, {FloatBits(0.25f), FloatBits(1.0f), FloatBits(0.0f)}), {0, 255, 127, 0}},
        {"rgb 32 out of range",
         Uniform(3, 32, {FloatBits(-1.0f), FloatBits(2.0f), FloatBits(std::numeric_limits<float>::quiet_NaN())}),
         {0, 255, 0, 0}},
        {"cmyk 8 no ink", Uniform(4, 8, {255, 255, 255, 255}), {255, 255, 255, 0}},
        {"cmyk 8 black", Uniform(4, 8, {255, 255, 255, 0}), {0, 0, 0, 0}},
        {"cmyk 8 cyan half", Uniform(4, 8, {128, 255, 255, 255}), {255, 255, 128, 0}},
        {"cmyk 16 no ink", Uniform(4, 16, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), {255, 255, 255, 0}},
        {"cmyk 16 black", Uniform(4, 16, {0xFFFF, 0xFFFF, 0xFFFF, 0x00FF}), {0, 0, 0, 0}},
        {"lab 8 neutral", Uniform(9, 8, {128, 128, 128}), {118, 118, 118, 0}},
        {"lab 16 neutral", Uniform(9, 16, {0x80FF, 0x8000, 0x8012}), {118, 118, 118, 0}},
        {"lab 8 white", Uniform(9, 8, {255, 128, 128}), {253, 253, 253, 0}},
    };
    for (const ModeCase& c : cases) {
        DecodedPixels pixels;
        ASSERT_EQ(Decode(WritePsd(c.layout), pixels), S_OK) << c.name;
        ASSERT_EQ(pixels.width, 2u);
        ASSERT_EQ(pixels.height, 2u);
        // Compared exactly, since PSD planes are lossless. All four pixels are alike, so one of
        // them stands for the file.
        EXPECT_EQ(PixelAt(pixels, 1, 1), c.expected) << c.name;
    }
}

TEST(ReadPsdImage, readsEachPlaneInPlaceFromRawAndPackBitsData)
{
    // Distinct samples per pixel and channel: any mix-up of rows, columns or planes shows.
    PsdLayout layout;
    layout.width = 3;
    layout.height = 2;
    // Channel c holds c × 10 + i, that is 0 to 5, 10 to 15 and 20 to 25. The last pixel must
    // therefore read blue 25, green 15, red 5.
    for (std::uint8_t c = 0; c < 3; ++c) {
        Bytes plane;
        for (std::uint8_t i = 0; i < 6; ++i)
            plane.push_back(static_cast<std::uint8_t>(c * 10 + i));
        layout.planes.push_back(plane);
        // Raw and packed forms are both prepared here, so the loop below only has to switch the
        // compression.
        layout.packed.push_back(PackLiterally(plane));
    }
    layout.resources = Bytes(10, 0xEE); // an image-resource section to step over
    for (std::uint16_t compression : {0, 1}) {
        layout.compression = compression;
        DecodedPixels pixels;
        ASSERT_EQ(Decode(WritePsd(layout), pixels), S_OK) << compression;
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Samples run row by row: i = 5 is column 2 of row 1.
            const auto p = PixelAt(pixels, i % 3, i / 3);
            EXPECT_EQ(p, (std::vector<int>{static_cast<int>(20 + i), static_cast<int>(10 + i), static_cast<int>(i), 0}))
                << i;
        }
    }

    // The same file from disk goes through the same reader.
    const TempFolder folder;
    // The loop left compression at 1, so the file on disk is the PackBits one.
    WriteFile(folder / "a.psd", WritePsd(layout));
    DecodedPixels fromFile;
    EXPECT_EQ(ReadPsdPixels(folder / "a.psd", fromFile), S_OK);
    EXPECT_EQ(PixelAt(fromFile, 2, 1), (std::vector<int>{25, 15, 5, 0}));
    EXPECT_EQ(ReadPsdPixels(std::filesystem::path(), fromFile), E_FAIL);
}

TEST(ReadPsdImage, refusesUnshownAndDamagedFiles)
{
    const PsdLayout rgb = Uniform(3, 8, {1, 2, 3});
    // Copies the good RGB layout, applies one change and writes the file, so each case differs
    // from a readable file only in what its name says.
    auto with = [&](auto change) {
        PsdLayout layout = rgb;
        change(layout);
        return WritePsd(layout);
    };
    // 0xFD, 9 is a run of four and fills a 2 × 2 plane. The third channel is 40000 bytes of 0x80,
    // which PackBits skips; dropping the last 30000 leaves a row-length table that promises more
    // data than the file has.
    Bytes cutShort = with([&](PsdLayout& s) {
        s.compression = 1;
        s.packed = {{0xFD, 9}, {0xFD, 9}, Bytes(40000, 0x80)};
    });
    cutShort.resize(cutShort.size() - 30000);
    Bytes badSignature = WritePsd(rgb);
    badSignature[0] = 'X';
    // The header takes 26 bytes and the length of the colour-mode section four more, so offset 30
    // is the top byte of the resource length. 0x7F there claims about two gigabytes.
    Bytes longSection = WritePsd(rgb);
    longSection[26 + 4] = 0x7F; // image resources "longer" than the file

    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"grayscale", with([](PsdLayout& s) {
             // Channels and planes shrink along with the mode, so the file is a consistent
             // grayscale one and is refused for its mode alone.
             s.mode = 1;
             s.channels = 1;
             s.planes.resize(1);
         })},
        {"indexed", with([](PsdLayout& s) { s.mode = 2; })},
        {"bitmap depth", with([](PsdLayout& s) { s.depth = 1; })},
        {"lab at 32 bits", with([](PsdLayout& s) {
             s.mode = 9;
             s.depth = 32;
         })},
        {"zip compression", with([](PsdLayout& s) { s.compression = 2; })},
        {"too few channels", with([](PsdLayout& s) {
             s.channels = 2;
             s.planes.resize(2);
         })},
        {"cmyk with three", with([](PsdLayout& s) { s.mode = 4; })},
        {"no width", with([](PsdLayout& s) { s.width = 0; })},
        {"signature", badSignature},
        {"section past the end", longSection},
        {"packbits overrun", with([&](PsdLayout& s) {
             // 0xFB repeats its byte 257 - 251 = 6 times, two more than the plane holds.
             s.compression = 1;
             s.packed = {{0xFB, 9}, {0xFD, 9}, {0xFD, 9}};
         })},
        {"packbits runs out", with([&](PsdLayout& s) {
             // 0xFE gives three bytes, one short of the plane's four.
             s.compression = 1;
             s.packed = {{0xFE, 9}, {0xFD, 9}, {0xFD, 9}};
         })},
        {"packbits literal past the data", with([&](PsdLayout& s) {
             // 0x05 announces six literal bytes but only two follow.
             s.compression = 1;
             s.packed = {{0x05, 1, 2}, {0xFD, 9}, {0xFD, 9}};
         })},
        {"packbits empty channel", with([&](PsdLayout& s) {
             s.compression = 1;
             s.packed = {{}, {0xFD, 9}, {0xFD, 9}};
         })},
        {"packbits lengths past the end", cutShort},
    };
    for (const auto& c : cases) {
        DecodedPixels pixels;
        EXPECT_EQ(Decode(c.file, pixels), E_FAIL) << c.name;
    }
}

TEST(ReadPsdImage, shortRawDataLeavesTheRestBlackAndCutsNeverCrash)
{
    // Raw planes lie one after another, red, green, blue, with four bytes each. The last four
    // bytes are thus the whole blue plane, and its samples stay 0.
    const Bytes whole = WritePsd(Uniform(3, 8, {200, 200, 200}));
    DecodedPixels pixels;
    ASSERT_EQ(Decode(Bytes(whole.begin(), whole.end() - 4), pixels), S_OK);
    EXPECT_EQ(PixelAt(pixels, 0, 0), (std::vector<int>{0, 200, 200, 0})); // blue plane cut short
    EXPECT_EQ(PixelAt(pixels, 1, 1), (std::vector<int>{0, 200, 200, 0}));

    PsdLayout packed = Uniform(4, 16, {0xFFFF, 0, 0xFFFF, 0xFFFF});
    packed.compression = 1;
    for (const Bytes& plane : packed.planes)
        packed.packed.push_back(PackLiterally(plane));
    const Bytes file = WritePsd(packed);
    // Unlike raw data, PackBits data may not fall short: every length from 0 to one byte less than
    // the file must fail. The full file is decoded afterwards to show that the cut is the reason.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        DecodedPixels cutPixels;
        EXPECT_EQ(Decode(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), cutPixels), E_FAIL)
            << cut;
    }
    ASSERT_EQ(Decode(file, pixels), S_OK);
    EXPECT_EQ(PixelAt(pixels, 0, 0), (std::vector<int>{255, 0, 255, 0})); // full magenta ink
}

TEST(ReadPsdImage, hugeClaimsAreRefusedBeforeAllocating)
{
    // The pixel count alone nearly fills 64 bits, and multiplying it by the bytes per pixel would
    // wrap round to a smaller number. The size has to be refused before any such product is relied
    // on.
    PsdLayout layout = Uniform(3, 32, {0, 0, 0});
    layout.width = 0xFFFFFFFFu;
    layout.height = 0xFFFFFFFFu;
    DecodedPixels pixels;
    EXPECT_EQ(Decode(WritePsd(layout), pixels), E_PHOTO_TOO_LARGE);
    layout = Uniform(3, 8, {0, 0, 0});
    layout.compression = 1;
    layout.packed = {{0xFD, 9}, {0xFD, 9}, {0xFD, 9}};
    Bytes file = WritePsd(layout);
    // Height and width are four-byte big-endian fields at offsets 14 and 18, so only their low two
    // bytes are changed. 0x7530 is 30000, which makes 900 million pixels.
    for (std::size_t at : {14, 18}) { // height and width: 30000, more pixels than any camera's
        file[at + 2] = 0x75;
        file[at + 3] = 0x30;
    }
    EXPECT_EQ(Decode(file, pixels), E_PHOTO_TOO_LARGE);
    for (std::size_t at : {14, 18}) { // 15000: a size cameras reach
        file[at + 2] = 0x3A;
        file[at + 3] = 0x98;
    }
    // The row-length table alone is now longer than the file.
    EXPECT_EQ(Decode(file, pixels), E_FAIL);
}

TEST(DecodePackBits, copiesRepeatsAndSkipsWithinThePlane)
{
    // A control byte n below 128 copies the next n + 1 bytes, one above 128 repeats the next byte
    // 257 - n times, and 128 does nothing. So 0x00, 0x05, 0xFF, 0x06 gives 5 and then two sixes.
    const struct
    {
        Bytes in;
        std::size_t outSize;
        bool ok;
        Bytes out;
    } cases[] = {
        {{0xFE, 0x07}, 3, true, {7, 7, 7}},
        {{0x02, 0x01, 0x02, 0x03}, 3, true, {1, 2, 3}},
        {{0x80, 0x00, 0x05}, 1, true, {5}},
        {{0x00, 0x05, 0xFF, 0x06, 0x09}, 3, true, {5, 6, 6}}, // trailing bytes once full are ignored
        {{0xFD, 0x07}, 3, false, {}},                         // a run of four into three
        {{0x03, 1, 2, 3, 4}, 3, false, {}},                   // a literal of four into three
        {{0x01, 0x05}, 2, false, {}},                         // a literal cut short
        {{0xFF}, 2, false, {}},                               // a repeat without its byte
        {{0xFF, 0x01}, 3, false, {}},                         // ends before the plane is full
    };
    for (const auto& c : cases) {
        // The filler 0xAA occurs in no expected output, so a byte that was never written shows up.
        Bytes out(c.outSize, 0xAA);
        EXPECT_EQ(DecodePackBits(c.in.data(), c.in.size(), out.data(), out.size()), c.ok);
        // After a failure the contents of out are left open; only the return value is checked.
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(LabGrid, matchesTheReferenceRows)
{
    const struct
    {
        int iL, ia, ib;
        double r, g, b;
    } rows[] = {
        {0, 0, 0, 0, 66.27, 192.74},        {0, 8, 8, 0, 0, 0},        {8, 8, 8, 118.67, 118.67, 118.67},
        {15, 8, 8, 237.53, 237.53, 237.53}, {16, 8, 8, 255, 255, 255}, {16, 16, 16, 255, 71.82, 0},
    };
    for (const auto& row : rows) {
        // The grid has 17 points per axis with L* running fastest, then a, then b; 289 is 17 × 17.
        // The row {16, 16, 16} is the last point, 4912.
        const auto& point = LabGrid()[static_cast<std::size_t>(row.iL + 17 * row.ia + 289 * row.ib)];
        EXPECT_NEAR(point[0], row.r, 0.6) << row.iL << "," << row.ia << "," << row.ib;
        EXPECT_NEAR(point[1], row.g, 0.6) << row.iL << "," << row.ia << "," << row.ib;
        EXPECT_NEAR(point[2], row.b, 0.6) << row.iL << "," << row.ia << "," << row.ib;
    }
}

TEST(LabToRgb, interpolatesBetweenGridPoints)
{
    // Grid points lie 16 input steps apart, so 255 falls at 15.94, just short of the last one:
    // 237.53 + 0.9375 × 17.47 is about 253.9, cut to 253.
    EXPECT_EQ(std::trunc(LabToRgb(255, 128, 128)[1]), 253);
    EXPECT_EQ(LabToRgb(0, 128, 128)[0], 0);
    // Half way between two grid points on L* lies half way between their colours.
    const auto lo = LabGrid()[8 + 17 * 8 + 289 * 8];
    const auto hi = LabGrid()[9 + 17 * 8 + 289 * 8];
    // 136 / 16 is 8.5, while 128 falls exactly on point 8 for both other axes, so only L* is
    // interpolated.
    EXPECT_NEAR(LabToRgb(136, 128, 128)[0], (lo[0] + hi[0]) / 2, 1e-4);
    // Inputs outside 0…255 are clamped.
    EXPECT_EQ(LabToRgb(-40, 128, 128), LabToRgb(0, 128, 128));
}

} // namespace

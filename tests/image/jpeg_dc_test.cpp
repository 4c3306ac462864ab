// Progressive JPEG block means read by our own reader of the DC scans: the same pixels as
// the library's reading of those scans, for every layout it takes, and the same verdict
// on damaged compressed data.

#include "FullSizeReference.h"
#include "ImageFixtures.h"

#include "image/JpegDcScan.h"
#include "image/JpegDecoder.h"

#include <csetjmp>
#include <deque>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

JpegSource SourceOf(const Bytes& bytes)
{
    JpegSource source;
    source.data = bytes.data();
    source.size = bytes.size();
    return source;
}

jpeg_scan_info Scan(std::initializer_list<int> components, int ss, int se, int ah, int al)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = static_cast<int>(components.size());
    int i = 0;
    for (int c : components)
        scan.component_index[i++] = c;
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    return scan;
}

enum class Script {
    Library,        // the library's progressive script
    DcPerComponent, // progressive, the DC of each component in a scan of its own
    DcRefinedFirst,
    AcBeforeLastDc,
    Sequential,       // baseline, one interleaved scan
    ScanPerComponent, // baseline, a scan per component
};

bool IsProgressive(Script script)
{
    return script != Script::Sequential && script != Script::ScanPerComponent;
}

std::vector<jpeg_scan_info> ScriptFor(Script script, int components)
{
    std::vector<jpeg_scan_info> scans;
    const auto allAc = [&] {
        for (int c = 0; c < components; ++c)
            scans.push_back(Scan({c}, 1, 63, 0, 0));
    };
    switch (script) {
    case Script::Library:
    case Script::Sequential: break;
    case Script::ScanPerComponent:
        for (int c = 0; c < components; ++c)
            scans.push_back(Scan({c}, 0, 63, 0, 0));
        break;
    case Script::DcPerComponent:
        for (int c = components - 1; c >= 0; --c)
            scans.push_back(Scan({c}, 0, 0, 0, 0));
        allAc();
        break;
    case Script::DcRefinedFirst: {
        // The first component's DC refined before the others have theirs, the others' DC
        // refined only after the AC scans.
        scans.push_back(Scan({0}, 0, 0, 0, 1));
        scans.push_back(Scan({0}, 0, 0, 1, 0));
        jpeg_scan_info rest = Scan({}, 0, 0, 0, 1);
        for (int c = 1; c < components; ++c)
            rest.component_index[rest.comps_in_scan++] = c;
        scans.push_back(rest);
        allAc();
        rest.Ah = 1;
        rest.Al = 0;
        scans.push_back(rest);
        break;
    }
    case Script::AcBeforeLastDc:
        scans.push_back(Scan({0}, 0, 0, 0, 0));
        scans.push_back(Scan({0}, 1, 63, 0, 0));
        for (int c = 1; c < components; ++c)
            scans.push_back(Scan({c}, 0, 0, 0, 0));
        for (int c = 1; c < components; ++c)
            scans.push_back(Scan({c}, 1, 63, 0, 0));
        break;
    }
    return scans;
}

struct DcCase
{
    const char* name;
    int components;
    J_COLOR_SPACE space;
    J_COLOR_SPACE stored;
    JpegDcColour colour;
    std::vector<std::pair<int, int>> sampling;
    Script script;
    unsigned restartInterval;
    JpegDcOutcome expected;
};

Bytes WriteCase(const DcCase& c, int width, int height)
{
    JpegLayout layout;
    layout.width = width;
    layout.height = height;
    layout.components = c.components;
    layout.space = c.space;
    layout.stored = c.stored;
    layout.progressive = IsProgressive(c.script);
    layout.quality = 95;
    layout.sampling = c.sampling;
    layout.scans = ScriptFor(c.script, c.components);
    layout.restartInterval = c.restartInterval;
    // Texture with saturated stretches, so that block means differ and reach both ends.
    layout.samples.resize(std::size_t(width) * static_cast<std::size_t>(height) *
                          static_cast<std::size_t>(c.components));
    for (int y = 0, i = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < c.components; ++k, ++i) {
                const int wave = (x * (37 + 11 * k) + y * (91 - 13 * k) + ((x * y) >> 4)) & 511;
                layout.samples[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(wave - 128, 0, 255));
            }
        }
    }
    return WriteJpeg(layout);
}

HRESULT Ours(const Bytes& bytes, DecodedPixels& pixels)
{
    OneEighthSink sink;
    const HRESULT hr = DecodeJpegRows(SourceOf(bytes), sink);
    pixels = std::move(sink.rows.pixels);
    return hr;
}

const std::vector<std::pair<int, int>> k444;
const std::vector<std::pair<int, int>> k420{{2, 2}, {1, 1}, {1, 1}};

const DcCase kCases[] = {
    {"YCbCr 4:4:4", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k444, Script::Library, 0, JpegDcOutcome::Decoded},
    {"YCbCr 4:2:0", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k420, Script::Library, 0, JpegDcOutcome::Decoded},
    {"YCbCr 4:2:2",
     3,
     JCS_RGB,
     JCS_UNKNOWN,
     JpegDcColour::YCbCr,
     {{2, 1}, {1, 1}, {1, 1}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCbCr 4:4:0",
     3,
     JCS_RGB,
     JCS_UNKNOWN,
     JpegDcColour::YCbCr,
     {{1, 2}, {1, 1}, {1, 1}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCbCr 4:1:1",
     3,
     JCS_RGB,
     JCS_UNKNOWN,
     JpegDcColour::YCbCr,
     {{4, 1}, {1, 1}, {1, 1}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCbCr 4 × 2 luma",
     3,
     JCS_RGB,
     JCS_UNKNOWN,
     JpegDcColour::YCbCr,
     {{4, 2}, {1, 1}, {1, 1}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCbCr thirds",
     3,
     JCS_RGB,
     JCS_UNKNOWN,
     JpegDcColour::YCbCr,
     {{3, 1}, {1, 1}, {1, 1}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCbCr chroma sampled apart",
     3,
     JCS_RGB,
     JCS_UNKNOWN,
     JpegDcColour::YCbCr,
     {{2, 2}, {2, 1}, {1, 1}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCbCr 4:2:0, restarts", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k420, Script::Library, 3,
     JpegDcOutcome::Decoded},
    {"YCbCr 4:2:0, a DC scan per component", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k420, Script::DcPerComponent,
     0, JpegDcOutcome::Decoded},
    {"YCbCr 4:2:0, a DC scan per component, restarts", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k420,
     Script::DcPerComponent, 5, JpegDcOutcome::Decoded},
    {"YCbCr 4:2:0, DC refined first", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k420, Script::DcRefinedFirst, 2,
     JpegDcOutcome::Decoded},
    {"YCbCr, an AC scan before the last DC", 3, JCS_RGB, JCS_UNKNOWN, JpegDcColour::YCbCr, k420, Script::AcBeforeLastDc,
     0, JpegDcOutcome::UseLibrary},
    {"gray", 1, JCS_GRAYSCALE, JCS_UNKNOWN, JpegDcColour::Gray, k444, Script::Library, 0, JpegDcOutcome::Decoded},
    {"gray, restarts", 1, JCS_GRAYSCALE, JCS_UNKNOWN, JpegDcColour::Gray, k444, Script::Library, 7,
     JpegDcOutcome::Decoded},
    {"RGB", 3, JCS_RGB, JCS_RGB, JpegDcColour::Rgb, k444, Script::Library, 0, JpegDcOutcome::Decoded},
    {"CMYK", 4, JCS_CMYK, JCS_UNKNOWN, JpegDcColour::Cmyk, k444, Script::Library, 0, JpegDcOutcome::Decoded},
    {"YCCK 4:2:0",
     4,
     JCS_CMYK,
     JCS_YCCK,
     JpegDcColour::Ycck,
     {{2, 2}, {1, 1}, {1, 1}, {2, 2}},
     Script::Library,
     0,
     JpegDcOutcome::Decoded},
    {"YCCK, DC refined first", 4, JCS_CMYK, JCS_YCCK, JpegDcColour::Ycck, k444, Script::DcRefinedFirst, 4,
     JpegDcOutcome::Decoded},
};

// The table's layouts, each progressive one written by the library's own script also as a
// sequential (baseline) stream, and one baseline stream with a scan per component.
std::vector<DcCase> EveryLayout()
{
    std::vector<DcCase> cases(std::begin(kCases), std::end(kCases));
    static std::deque<std::string> names; // the cases point into it, so it never moves a name
    for (const DcCase& c : kCases) {
        if (c.script != Script::Library)
            continue;
        DcCase sequential = c;
        names.push_back(std::string(c.name) + ", sequential");
        sequential.name = names.back().c_str();
        sequential.script = Script::Sequential;
        cases.push_back(sequential);
    }
    cases.push_back({"YCbCr 4:2:0, sequential, a scan per component, restarts", 3, JCS_RGB, JCS_UNKNOWN,
                     JpegDcColour::YCbCr, k420, Script::ScanPerComponent, 4, JpegDcOutcome::Decoded});
    return cases;
}

TEST(JpegDcScans, giveTheLibrarysPixelsForEveryLayout)
{
    const std::vector<DcCase> cases = EveryLayout();
    for (const auto& [width, height] : {std::pair{203, 157}, std::pair{64, 48}, std::pair{9, 300}}) {
        for (const DcCase& c : cases) {
            const std::string what = std::string(c.name) + " " + std::to_string(width) + "×" + std::to_string(height);
            const Bytes bytes = WriteCase(c, width, height);
            DecodedPixels expected;
            ASSERT_EQ(reference::DecodeJpegWithTheLibrary(bytes.data(), bytes.size(), expected,
                                                          reference::LibraryRead::OneEighth),
                      S_OK)
                << what;

            // On one thread, and on several where the scan has restart markers to split at.
            for (const unsigned threads : {1u, 4u}) {
                JpegDcFrame frame;
                frame.colour = c.colour;
                frame.photoWidth = static_cast<std::uint32_t>(width);
                frame.photoHeight = static_cast<std::uint32_t>(height);
                frame.rowWidth = (frame.photoWidth + 7) / 8;
                frame.rowCount = (frame.photoHeight + 7) / 8;
                frame.threads = threads;
                OneEighthSink direct;
                HRESULT hr = E_FAIL;
                std::string message;
                JpegDcStats stats;
                EXPECT_EQ(DecodeJpegDcScans(SourceOf(bytes), frame, direct, hr, message, &stats), c.expected)
                    << what << " on " << threads;
                if (c.expected == JpegDcOutcome::Decoded) {
                    EXPECT_EQ(hr, S_OK) << what;
                    EXPECT_TRUE(SameColourPixels(direct.rows.pixels, expected)) << what << " on " << threads;
                }
                // A baseline scan of the common layouts is split, at its restart markers or into
                // chunks that fall into step, where it has rows and data enough; CMYK, whose
                // components share their tables, falls into step block by block.
                if (threads > 1 && c.script == Script::Sequential && width > 100 &&
                    (c.sampling == k420 || c.components == 1 || c.colour == JpegDcColour::Cmyk)) {
                    EXPECT_GT(stats.bands, 1u) << what;
                }
            }

            // Through the decoder, whichever reader it takes.
            DecodedPixels actual;
            EXPECT_EQ(Ours(bytes, actual), S_OK) << what;
            EXPECT_TRUE(SameColourPixels(actual, expected)) << what;
        }
    }
}

// The offset just past the header of the first scan, and the end of its data.
std::pair<std::size_t, std::size_t> FirstScanData(const Bytes& bytes)
{
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == 0xDA))
        at += 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    const std::size_t start = at + 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    std::size_t end = start;
    while (end + 1 < bytes.size() &&
           !(bytes[end] == 0xFF && bytes[end + 1] != 0 && (bytes[end + 1] < 0xD0 || bytes[end + 1] > 0xD7)))
        ++end;
    return {start, end};
}

// The frame the decoder hands our reader; false where it hands none.
bool FrameOf(const Bytes& bytes, JpegDcFrame& frame)
{
    const std::optional<JpegDcFrame> read = reference::DcFrameOf(bytes.data(), bytes.size());
    if (read)
        frame = *read;
    return read.has_value();
}

TEST(JpegDcScans, refuseDamagedDataWhereTheLibraryDoesAndMatchItElsewhere)
{
    // Every byte of the first scan's data changed in turn (never into or out of a marker),
    // and its restart markers replaced by others: the verdict and the pixels are the
    // library's, whether it gives up the interval, steps over the marker or reads on.
    // The sequential streams hold every AC coefficient in that scan, many times the data:
    // bytes spread evenly across the whole scan are changed there, a few hundred of them.
    DcCase sequential420 = kCases[8];
    sequential420.name = "YCbCr 4:2:0, restarts, sequential";
    sequential420.script = Script::Sequential;
    DcCase sequentialGray = kCases[14];
    sequentialGray.name = "gray, restarts, sequential";
    sequentialGray.script = Script::Sequential;
    // And one without restart markers, split into chunks on several threads.
    DcCase sequentialChunks = kCases[1];
    sequentialChunks.name = "YCbCr 4:2:0, sequential";
    sequentialChunks.script = Script::Sequential;
    for (const DcCase& c : {kCases[8], kCases[14], sequential420, sequentialGray, sequentialChunks}) {
        const Bytes good = WriteCase(c, 203, 157);
        const auto [start, end] = FirstScanData(good);
        ASSERT_LT(start, end) << c.name;
        const std::size_t stride = IsProgressive(c.script) ? 1 : std::max<std::size_t>(1, (end - start) / 300);
        std::vector<Bytes> damaged;
        for (std::size_t i = start; i < end; i += stride) {
            if (good[i] == 0xFF || good[i - 1] == 0xFF)
                continue;
            for (std::uint8_t change : {0x01, 0x30, 0xA5}) {
                Bytes copy = good;
                copy[i] ^= change;
                if (copy[i] != 0xFF)
                    damaged.push_back(std::move(copy));
            }
        }
        const std::size_t firstMarkerCopy = damaged.size();
        int restarts = 0;
        for (std::size_t i = start; i + 1 < end; ++i) {
            if (good[i] != 0xFF || good[i + 1] < 0xD0 || good[i + 1] > 0xD7)
                continue;
            ++restarts;
            for (int other = 0xD0; other <= 0xD7; ++other) {
                Bytes copy = good;
                copy[i + 1] = static_cast<std::uint8_t>(other);
                damaged.push_back(std::move(copy));
            }
            Bytes garbage = good;
            garbage.insert(garbage.begin() + static_cast<std::ptrdiff_t>(i), {0x12, 0xFF, 0x00, 0x34});
            damaged.push_back(std::move(garbage));
        }
        if (c.restartInterval != 0) {
            ASSERT_GT(restarts, 2) << c.name;
        } else {
            // Without markers to go wrong, the data cut short is what the library refuses.
            for (std::size_t cut = start + 100; cut < end; cut += (end - start) / 7) {
                Bytes copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
                copy.insert(copy.end(), {0xFF, 0xD9});
                damaged.push_back(std::move(copy));
            }
        }
        int refused = 0;
        for (const Bytes& bytes : damaged) {
            DecodedPixels expected;
            DecodedPixels actual;
            const HRESULT library = reference::DecodeJpegWithTheLibrary(bytes.data(), bytes.size(), expected,
                                                                        reference::LibraryRead::OneEighth);
            const HRESULT ours = Ours(bytes, actual);
            const std::size_t index = static_cast<std::size_t>(&bytes - damaged.data());
            ASSERT_EQ(SUCCEEDED(ours), SUCCEEDED(library)) << c.name << " damaged copy " << index;
            if (SUCCEEDED(library)) {
                ASSERT_TRUE(SameColourPixels(actual, expected)) << c.name << " damaged copy " << index;
            } else {
                ++refused;
            }
            // The scan split at its restart markers on several threads, where the markers
            // themselves are damaged and now and then elsewhere.
            JpegDcFrame frame;
            const std::size_t every = c.restartInterval != 0 ? 50 : 20;
            if (IsProgressive(c.script) || (index < firstMarkerCopy && index % every != 0) || !FrameOf(bytes, frame))
                continue;
            frame.threads = 4;
            OneEighthSink split;
            HRESULT hr = E_FAIL;
            std::string message;
            const JpegDcOutcome outcome = DecodeJpegDcScans(SourceOf(bytes), frame, split, hr, message);
            if (outcome == JpegDcOutcome::DecodeFully || outcome == JpegDcOutcome::UseLibrary)
                continue;
            ASSERT_EQ(SUCCEEDED(hr), SUCCEEDED(library)) << c.name << " damaged copy " << index << " on 4 threads";
            if (SUCCEEDED(library)) {
                ASSERT_TRUE(SameColourPixels(split.rows.pixels, expected)) << c.name << " damaged copy " << index;
            }
        }
        // The damage must reach both verdicts for the comparison to mean anything.
        EXPECT_GT(refused, 0) << c.name;
        EXPECT_LT(refused, static_cast<int>(damaged.size())) << c.name;
    }
}

TEST(JpegDcScans, giveTheLibrarysPixelsAndVerdictsForTheCorpusPhotos)
{
    const std::filesystem::path root = std::filesystem::path(QUILLET_CORPUS_DIR) / "files";
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "no corpus";
    int compared = 0;
    int refused = 0;
    int readByUs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".jpg" && extension != ".jpeg" && extension != ".JPG"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        DecodedPixels expected;
        DecodedPixels actual;
        const HRESULT library = reference::DecodeJpegWithTheLibrary(bytes.data(), bytes.size(), expected,
                                                                    reference::LibraryRead::OneEighth);
        const HRESULT ours = Ours(bytes, actual);
        EXPECT_EQ(SUCCEEDED(ours), SUCCEEDED(library)) << entry.path() << " " << std::hex << ours << " " << library;
        if (FAILED(library)) {
            ++refused;
            continue;
        }
        EXPECT_TRUE(SameColourPixels(actual, expected)) << entry.path();
        ++compared;

        // Our reader itself, where the layout is one it takes.
        JpegDcFrame frame;
        if (!FrameOf(bytes, frame))
            continue;
        OneEighthSink direct;
        HRESULT hr = E_FAIL;
        std::string message;
        if (DecodeJpegDcScans(SourceOf(bytes), frame, direct, hr, message) == JpegDcOutcome::Decoded) {
            EXPECT_EQ(hr, S_OK) << entry.path();
            EXPECT_TRUE(SameColourPixels(direct.rows.pixels, expected)) << entry.path();
            ++readByUs;
        }
    }
    std::printf("%d corpus photos compared (%d read by our own reader), %d refused by both\n", compared, readByUs,
                refused);
    // Most of the corpus is baseline Huffman coding, which our reader takes.
    EXPECT_GT(readByUs, compared / 2);
}

} // namespace

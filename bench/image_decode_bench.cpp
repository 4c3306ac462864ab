// Time and peak memory of turning a 6000 × 4000 photo into its thumbnail, for each of the
// three decoders, and of the costliest small files the photo limits let through. The
// inputs are generated once into a temporary folder.

#include "image/MemoryGuard.h"
#include "image/PhotoImageLoader.h"
#include "image/ThumbnailBuilder.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <tiffio.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 6000;
constexpr std::uint32_t kHeight = 4000;

// A smooth gradient with some texture, so that the JPEG is not trivially small.
std::uint8_t Sample(std::uint32_t x, std::uint32_t y, int channel)
{
    return static_cast<std::uint8_t>((x * (channel + 1) / 24 + y / 16 + ((x ^ y) & 15)) & 0xFF);
}

// A JPEG at quality 90 whose samples `sample` gives.
void WriteRgbJpeg(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                  std::uint8_t (*sample)(std::uint32_t x, std::uint32_t y, int channel))
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(std::size_t{width} * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[std::size_t{x} * 3 + static_cast<std::size_t>(c)] = sample(x, y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// A new folder of this process for generated inputs.
std::filesystem::path BenchFolder(const std::string& prefix)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

struct Inputs
{
    std::filesystem::path folder;
    std::filesystem::path jpeg, tiff, psd;

    Inputs() : folder(BenchFolder("quillet_bench_"))
    {
        jpeg = folder / "photo.jpg";
        tiff = folder / "photo.tif";
        psd = folder / "photo.psd";
        WriteJpeg();
        WriteTiff();
        WritePsd();
    }
    ~Inputs() { std::filesystem::remove_all(folder); }

    void WriteJpeg() const { WriteRgbJpeg(jpeg, kWidth, kHeight, Sample); }

    void WriteTiff() const
    {
        TIFF* tif = TIFFOpen(tiff.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        std::vector<std::uint16_t> row(kWidth * 3);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + static_cast<std::uint32_t>(c)] = static_cast<std::uint16_t>(Sample(x, y, c) * 257);
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFClose(tif);
    }

    // RGB, 8 bits, PackBits written as literal runs (the worst case for the decoder).
    void WritePsd() const
    {
        std::vector<std::uint8_t> out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
        auto put = [&](std::uint32_t v, int bytes) {
            for (int i = bytes - 1; i >= 0; --i)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put(kHeight, 4);
        put(kWidth, 4);
        put(8, 2);
        put(3, 2);
        put(0, 4);
        put(0, 4);
        put(0, 4);
        put(1, 2);
        const std::uint32_t rowLength = kWidth + (kWidth + 127) / 128;
        for (int c = 0; c < 3; ++c)
            for (std::uint32_t y = 0; y < kHeight; ++y)
                put(rowLength, 2);
        for (int c = 0; c < 3; ++c) {
            for (std::uint32_t y = 0; y < kHeight; ++y) {
                for (std::uint32_t x = 0; x < kWidth; x += 128) {
                    const std::uint32_t n = std::min<std::uint32_t>(128, kWidth - x);
                    out.push_back(static_cast<std::uint8_t>(n - 1));
                    for (std::uint32_t i = 0; i < n; ++i)
                        out.push_back(Sample(x + i, y, c));
                }
            }
        }
        std::ofstream(psd, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    }
};

const Inputs& GetInputs()
{
    static const Inputs inputs;
    return inputs;
}

// The costliest small files the photo limits still let through: the goal is that every
// file under 1 MB decodes or is refused within 2 s and 512 MiB. A deflate TIFF of 16000 ×
// 16000 zeros (256 megapixels, the limit) in one strip and in strips of 64 rows, each about
// 250 KB; a panorama JPEG 65 times as wide as it is high, about the widest a 1 m label
// takes. Refused files end at their header (see the crafted-photo table test).
struct CraftedInputs
{
    std::filesystem::path folder;
    std::filesystem::path oneStrip, manyStrips, panorama;

    CraftedInputs() : folder(BenchFolder("quillet_crafted_bench_"))
    {
        oneStrip = folder / "one-strip.tif";
        manyStrips = folder / "strips.tif";
        panorama = folder / "panorama.jpg";
        WriteZeroTiff(oneStrip, 16000);
        WriteZeroTiff(manyStrips, 64);
        WritePanorama();
    }
    ~CraftedInputs() { std::filesystem::remove_all(folder); }

    static void WriteZeroTiff(const std::filesystem::path& path, std::uint32_t rowsPerStrip)
    {
        constexpr std::uint32_t kSide = 16000;
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 9);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        std::vector<std::uint8_t> row(kSide, 0);
        for (std::uint32_t y = 0; y < kSide; ++y)
            TIFFWriteScanline(tif, row.data(), y, 0);
        TIFFClose(tif);
    }

    void WritePanorama() const
    {
        WriteRgbJpeg(panorama, 6500, 100, [](std::uint32_t, std::uint32_t, int) { return std::uint8_t{128}; });
    }
};

const CraftedInputs& GetCraftedInputs()
{
    static const CraftedInputs inputs;
    return inputs;
}

// One load in a child process, whose peak resident size is then the decode's alone.
double PeakResidentMebibytes(const std::filesystem::path& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        PhotoThumbnail thumbnail;
        ::_exit(LoadPhotoImage(path, 96, thumbnail) == S_OK ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Loads of `path` into a thumbnail (of `expectedWidth` pixels, when one is given), and the
// peak memory of one.
void Load(benchmark::State& state, const std::filesystem::path& path, std::int32_t expectedWidth = -1)
{
    for (auto _ : state) {
        PhotoThumbnail thumbnail;
        if (LoadPhotoImage(path, 96, thumbnail) != S_OK ||
            (expectedWidth >= 0 && thumbnail.thumbnailWidth != expectedWidth)) {
            state.SkipWithError("the load failed");
            return;
        }
        benchmark::DoNotOptimize(thumbnail.bits.data());
    }
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["peak_rss_MiB"] = PeakResidentMebibytes(path);
}

void Decode(benchmark::State& state, const std::filesystem::path& path)
{
    Load(state, path, 170);
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeJpeg6000x4000(benchmark::State& state)
{
    Decode(state, GetInputs().jpeg);
}
void BM_DecodeTiff16Bit6000x4000(benchmark::State& state)
{
    Decode(state, GetInputs().tiff);
}
void BM_DecodePsdPackBits6000x4000(benchmark::State& state)
{
    Decode(state, GetInputs().psd);
}

// The shrinking step alone, from pixels already decoded.
void BM_ShrinkOnly6000x4000(benchmark::State& state)
{
    DecodedPixels pixels;
    if (AllocateDecodedPixels(pixels, kWidth, kHeight, false) != S_OK) {
        state.SkipWithError("no memory");
        return;
    }
    for (std::size_t i = 0; i < pixels.pixels.size(); ++i)
        pixels.pixels[i] = static_cast<std::uint8_t>(i * 31);
    for (auto _ : state) {
        ThumbnailSink sink(96);
        sink.Begin(kWidth, kHeight, kWidth, kHeight);
        sink.TakeRows(0, kHeight, pixels.pixels.data(), std::size_t{kWidth} * 4);
        PhotoThumbnail thumbnail;
        sink.Finish(thumbnail);
        benchmark::DoNotOptimize(thumbnail.bits.data());
    }
}

BENCHMARK(BM_ShrinkOnly6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeTiff16Bit6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodePsdPackBits6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ZeroDeflateTiff256MpOneStrip(benchmark::State& state)
{
    Load(state, GetCraftedInputs().oneStrip);
}
void BM_ZeroDeflateTiff256MpStrips(benchmark::State& state)
{
    Load(state, GetCraftedInputs().manyStrips);
}
void BM_WidestPanoramaJpeg(benchmark::State& state)
{
    Load(state, GetCraftedInputs().panorama);
}

} // namespace
BENCHMARK(BM_ZeroDeflateTiff256MpOneStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZeroDeflateTiff256MpStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidestPanoramaJpeg)->Unit(benchmark::kMillisecond);

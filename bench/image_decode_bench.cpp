// Time and peak memory of turning a 6000 × 4000 photo into its thumbnail, for each of the
// three decoders. The inputs are generated once into a temporary folder.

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
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 6000;
constexpr std::uint32_t kHeight = 4000;

// A smooth gradient with some texture, so that the JPEG is not trivially small.
std::uint8_t Sample(std::uint32_t x, std::uint32_t y, int channel)
{
    return static_cast<std::uint8_t>((x * (channel + 1) / 24 + y / 16 + ((x ^ y) & 15)) & 0xFF);
}

struct Inputs
{
    std::filesystem::path folder;
    std::filesystem::path jpeg, tiff, psd;

    Inputs()
    {
        folder = std::filesystem::temp_directory_path() / ("quillet_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        jpeg = folder / "photo.jpg";
        tiff = folder / "photo.tif";
        psd = folder / "photo.psd";
        WriteJpeg();
        WriteTiff();
        WritePsd();
    }
    ~Inputs() { std::filesystem::remove_all(folder); }

    void WriteJpeg() const
    {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        std::FILE* out = std::fopen(jpeg.c_str(), "wb");
        jpeg_stdio_dest(&cinfo, out);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<std::uint8_t> row(kWidth * 3);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + static_cast<std::uint32_t>(c)] = Sample(x, y, c);
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(out);
    }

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

void Decode(benchmark::State& state, const std::filesystem::path& path)
{
    for (auto _ : state) {
        PhotoThumbnail thumbnail;
        if (LoadPhotoImage(path, 96, thumbnail) != S_OK || thumbnail.thumbnailWidth != 170) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(thumbnail.bits.data());
    }
    state.counters["peak_rss_MiB"] = PeakResidentMebibytes(path);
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

} // namespace

// Time and peak memory of the costliest small files the photo limits still let through:
// the goal is that every file under 1 MB decodes or is refused within 2 s and 512 MiB.
// The files: a deflate TIFF of 16000 × 16000 zeros (256 megapixels, the limit) in one strip
// and in strips of 64 rows, each about 250 KB; and a panorama JPEG 65 times as wide as it
// is high, about the widest a 1 m label takes. Refused files cost nothing to measure: they
// end at their header (see the crafted-photo table test).

#include "image/PhotoImageLoader.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <tiffio.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

struct CraftedInputs
{
    std::filesystem::path folder;
    std::filesystem::path oneStrip, manyStrips, panorama;

    CraftedInputs()
    {
        folder = std::filesystem::temp_directory_path() / ("quillet_crafted_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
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
        constexpr JDIMENSION kWidth = 6500;
        constexpr JDIMENSION kHeight = 100;
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        std::FILE* out = std::fopen(panorama.c_str(), "wb");
        jpeg_stdio_dest(&cinfo, out);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<JSAMPLE> row(std::size_t{kWidth} * 3, 128);
        while (cinfo.next_scanline < kHeight) {
            JSAMPROW rows[] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(out);
    }
};

const CraftedInputs& GetCraftedInputs()
{
    static const CraftedInputs inputs;
    return inputs;
}

// One load in a child process, whose peak resident size is then the load's alone.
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

void Load(benchmark::State& state, const std::filesystem::path& path)
{
    for (auto _ : state) {
        PhotoThumbnail thumbnail;
        if (LoadPhotoImage(path, 96, thumbnail) != S_OK) {
            state.SkipWithError("the load failed");
            return;
        }
        benchmark::DoNotOptimize(thumbnail.bits.data());
    }
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["peak_rss_MiB"] = PeakResidentMebibytes(path);
}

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

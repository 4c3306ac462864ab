#pragma once
// Builders for the small images the image tests decode: JPEG and TIFF written by the
// libraries themselves, PSD put together byte by byte.

#include "image/PhotoThumbnail.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

using Bytes = std::vector<std::uint8_t>;

struct JpegLayout
{
    int width = 8;
    int height = 8;
    int components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    bool progressive = false;
    int quality = 100;
    // Interleaved samples, width × height × components; empty for a flat mid gray.
    Bytes samples;
    // The colour layout stored when it is not the library's default for `space` (YCCK).
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    // Sampling factors (horizontal, vertical) per stored component; empty for none.
    std::vector<std::pair<int, int>> sampling;
    // A scan script of our own for a progressive stream; empty for the library's.
    std::vector<jpeg_scan_info> scans;
    unsigned restartInterval = 0; // in MCUs
    bool arithmetic = false;      // arithmetic coding instead of Huffman tables
};

inline Bytes WriteJpeg(const JpegLayout& layout)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(layout.width);
    cinfo.image_height = static_cast<JDIMENSION>(layout.height);
    cinfo.input_components = layout.components;
    cinfo.in_color_space = layout.space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&cinfo, layout.stored);
    if (layout.progressive)
        jpeg_simple_progression(&cinfo);
    if (!layout.scans.empty()) {
        cinfo.scan_info = layout.scans.data();
        cinfo.num_scans = static_cast<int>(layout.scans.size());
    }
    cinfo.restart_interval = layout.restartInterval;
    cinfo.arith_code = layout.arithmetic ? TRUE : FALSE;
    // No chroma subsampling unless asked, so that colours survive exactly enough to compare.
    for (int c = 0; c < cinfo.num_components; ++c) {
        const auto factors = static_cast<std::size_t>(c) < layout.sampling.size()
                                 ? layout.sampling[static_cast<std::size_t>(c)]
                                 : std::pair{1, 1};
        cinfo.comp_info[c].h_samp_factor = factors.first;
        cinfo.comp_info[c].v_samp_factor = factors.second;
    }
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(layout.width * layout.components);
    Bytes row(stride, 128);
    for (int y = 0; y < layout.height; ++y) {
        if (!layout.samples.empty())
            std::copy_n(layout.samples.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y)),
                        stride, row.begin());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes bytes(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A solid-colour JPEG, `components` samples per pixel.
inline Bytes SolidJpeg(int width, int height, const Bytes& pixel, J_COLOR_SPACE space)
{
    JpegLayout layout;
    layout.width = width;
    layout.height = height;
    layout.components = static_cast<int>(pixel.size());
    layout.space = space;
    for (int i = 0; i < width * height; ++i)
        layout.samples.insert(layout.samples.end(), pixel.begin(), pixel.end());
    return WriteJpeg(layout);
}

struct TiffLayout
{
    std::uint32_t width = 4;
    std::uint32_t height = 3;
    std::uint16_t samplesPerPixel = 3;
    std::uint16_t bitsPerSample = 8;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    bool withBitsPerSample = true;
    bool withAlpha = false;
    std::vector<std::uint16_t> palette; // 3 × 256 entries for a palette image
    int pages = 1;
    std::uint32_t rowsPerStrip = 0; // 0: one strip
    std::uint32_t tileSize = 0;     // tiles of this many pixels square instead of strips
    std::uint16_t compression = COMPRESSION_NONE;
    bool planar = false; // one plane per sample (strips only), instead of contiguous samples
    // Contiguous samples of the first page, row by row as stored (16-bit samples in host order).
    Bytes samples;
};

inline void WriteTiff(const std::filesystem::path& path, const TiffLayout& layout)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const std::size_t rowBytes = std::size_t{layout.width} * layout.samplesPerPixel * layout.bitsPerSample / 8;
    for (int page = 0; page < layout.pages; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
        if (layout.withBitsPerSample)
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.orientation);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
        if (layout.tileSize == 0)
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip ? layout.rowsPerStrip : layout.height);
        else {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.tileSize);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.tileSize);
        }
        if (layout.withAlpha) {
            const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (!layout.palette.empty())
            TIFFSetField(tif, TIFFTAG_COLORMAP, layout.palette.data(), layout.palette.data() + 256,
                         layout.palette.data() + 512);
        if (layout.pages > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, layout.pages);
        }
        if (layout.tileSize != 0) {
            // Each tile cut out of the samples, the parts beyond the image left black.
            const std::size_t pixelBytes = std::size_t{layout.samplesPerPixel} * layout.bitsPerSample / 8;
            const std::size_t tileRow = std::size_t{layout.tileSize} * pixelBytes;
            for (std::uint32_t ty = 0; ty < layout.height; ty += layout.tileSize) {
                for (std::uint32_t tx = 0; tx < layout.width; tx += layout.tileSize) {
                    Bytes tile(tileRow * layout.tileSize, 0);
                    for (std::uint32_t y = ty; y < std::min(layout.height, ty + layout.tileSize); ++y) {
                        const std::size_t n = std::min<std::size_t>(layout.width - tx, layout.tileSize) * pixelBytes;
                        std::copy_n(layout.samples.begin() +
                                        static_cast<std::ptrdiff_t>(rowBytes * y + tx * pixelBytes),
                                    n, tile.begin() + static_cast<std::ptrdiff_t>((y - ty) * tileRow));
                    }
                    ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
                }
            }
            ASSERT_TRUE(TIFFWriteDirectory(tif));
            continue;
        }
        if (layout.planar) {
            // Each sample's plane in turn, cut out of the contiguous samples.
            const std::size_t sampleBytes = layout.bitsPerSample / 8u;
            const std::size_t pixelBytes = sampleBytes * layout.samplesPerPixel;
            for (std::uint16_t plane = 0; plane < layout.samplesPerPixel; ++plane) {
                for (std::uint32_t y = 0; y < layout.height; ++y) {
                    Bytes row(std::size_t{layout.width} * sampleBytes, 0);
                    for (std::uint32_t x = 0; x < layout.width && !layout.samples.empty(); ++x)
                        std::copy_n(layout.samples.begin() +
                                        static_cast<std::ptrdiff_t>(rowBytes * y + x * pixelBytes + plane * sampleBytes),
                                    sampleBytes, row.begin() + static_cast<std::ptrdiff_t>(x * sampleBytes));
                    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, plane), 1);
                }
            }
            ASSERT_TRUE(TIFFWriteDirectory(tif));
            continue;
        }
        for (std::uint32_t y = 0; y < layout.height; ++y) {
            Bytes row(rowBytes, static_cast<std::uint8_t>(page == 0 ? 0 : 0xFF));
            if (page == 0 && !layout.samples.empty())
                std::copy_n(layout.samples.begin() + static_cast<std::ptrdiff_t>(rowBytes * y), rowBytes, row.begin());
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
        }
        ASSERT_TRUE(TIFFWriteDirectory(tif));
    }
    TIFFClose(tif);
}

struct PsdLayout
{
    std::uint16_t channels = 3;
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    std::uint16_t depth = 8;
    std::uint16_t mode = 3;
    std::uint16_t compression = 0;
    Bytes resources;           // the image-resource section's body
    std::vector<Bytes> planes; // one per channel, as stored
    std::vector<Bytes> packed; // compression 1: each channel's PackBits bytes
};

inline void PutBe(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// PackBits as the simplest encoder writes it: literal runs of up to 128 bytes.
inline Bytes PackLiterally(const Bytes& plain)
{
    Bytes out;
    for (std::size_t i = 0; i < plain.size(); i += 128) {
        const std::size_t n = std::min<std::size_t>(128, plain.size() - i);
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(i),
                   plain.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    return out;
}

inline Bytes WritePsd(const PsdLayout& layout)
{
    Bytes out = {'8', 'B', 'P', 'S'};
    PutBe(out, 1, 2);
    PutBe(out, 0, 6);
    PutBe(out, layout.channels, 2);
    PutBe(out, layout.height, 4);
    PutBe(out, layout.width, 4);
    PutBe(out, layout.depth, 2);
    PutBe(out, layout.mode, 2);
    PutBe(out, 0, 4); // colour-mode data
    PutBe(out, layout.resources.size(), 4);
    out.insert(out.end(), layout.resources.begin(), layout.resources.end());
    PutBe(out, 0, 4); // layers and masks
    PutBe(out, layout.compression, 2);
    if (layout.compression == 1) {
        // Row lengths: the whole channel's bytes on the first row, the rest empty; the
        // reader only adds them up.
        for (const Bytes& channel : layout.packed) {
            for (std::uint32_t y = 0; y < layout.height; ++y)
                PutBe(out, y == 0 ? channel.size() : 0, 2);
        }
        for (const Bytes& channel : layout.packed)
            out.insert(out.end(), channel.begin(), channel.end());
    } else {
        for (const Bytes& plane : layout.planes)
            out.insert(out.end(), plane.begin(), plane.end());
    }
    return out;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for each test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / ("quillet_image_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Blue, green, red, alpha of one decoded pixel.
inline std::vector<int> PixelAt(const DecodedPixels& pixels, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* p = pixels.pixels.data() + (std::size_t{y} * pixels.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

#pragma once
// The full-size path the program no longer takes, kept as the reference the streaming
// decoders are compared with: the whole image decoded at full size into one buffer, then
// shrunk in one piece. Also a sink that collects the product decoders' rows at full size,
// so that their colour conversions can be checked pixel by pixel.

#include "image/JpegDcScan.h"
#include "image/MemoryGuard.h"
#include "image/ThumbnailBuilder.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <jerror.h>
#include <jpeglib.h>
#include <tiffio.h>

// At a reduced size every decoded pixel is the mean of a block of the photo, and the
// thumbnail averages those means; the two shrinks differ only where a thumbnail pixel's
// edge cuts a block, and by what the library rounds. Against the full-size path the worst
// single channel of a thumbnail may differ by this many levels ...
inline constexpr int kMaxThumbnailDifference = 24;
// ... and the mean difference over all its channels stays below this.
inline constexpr double kMaxMeanThumbnailDifference = 1.0;

struct ThumbnailDifference
{
    int max = 0;
    double mean = 0.0;
};

inline ThumbnailDifference CompareThumbnails(const PhotoThumbnail& a, const PhotoThumbnail& b)
{
    ThumbnailDifference d;
    std::uint64_t total = 0;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < a.bits.size() && i < b.bits.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const int diff = std::abs(int{a.bits[i]} - int{b.bits[i]});
        d.max = std::max(d.max, diff);
        total += static_cast<std::uint64_t>(diff);
        ++count;
    }
    d.mean = count ? static_cast<double>(total) / static_cast<double>(count) : 0.0;
    return d;
}

// Collects the rows at the photo's full size.
class FullSizeSink final : public PhotoRowSink
{
public:
    DecodedPixels pixels;

    void SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                        std::uint32_t& usefulHeight) const override
    {
        usefulWidth = width;
        usefulHeight = height;
    }
    HRESULT Begin(std::uint32_t, std::uint32_t, std::uint32_t rowWidth, std::uint32_t rowCount) override
    {
        return AllocateDecodedPixels(pixels, rowWidth, rowCount, true);
    }
    void TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* rows, std::size_t stride) override
    {
        const std::size_t rowBytes = std::size_t{pixels.width} * 4;
        for (std::uint32_t i = 0; i < count && first + i < pixels.height; ++i)
            std::memcpy(pixels.pixels.data() + (first + i) * rowBytes, rows + i * stride, rowBytes);
    }
};

// A sink that asks for the smallest image, so that a JPEG is read at one eighth, and keeps
// the rows as they come.
class OneEighthSink final : public PhotoRowSink
{
public:
    FullSizeSink rows;

    void SmallestUseful(std::uint32_t, std::uint32_t, std::uint32_t& usefulWidth,
                        std::uint32_t& usefulHeight) const override
    {
        usefulWidth = usefulHeight = 1;
    }
    HRESULT Begin(std::uint32_t photoWidth, std::uint32_t photoHeight, std::uint32_t rowWidth,
                  std::uint32_t rowCount) override
    {
        return rows.Begin(photoWidth, photoHeight, rowWidth, rowCount);
    }
    void TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride) override
    {
        rows.TakeRows(first, count, pixels, stride);
    }
};

// The same size and colour channels: the fourth byte of a decoded pixel is not read.
inline bool SameColourPixels(const DecodedPixels& a, const DecodedPixels& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return false;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (i % 4 != 3 && a.pixels.data()[i] != b.pixels.data()[i])
            return false;
    }
    return true;
}

// The whole image handed to the thumbnail's sink in one piece: the shrinking step as it
// was before the decoders streamed.
inline HRESULT BuildPhotoThumbnail(const DecodedPixels& pixels, int pixelsPerInch, PhotoThumbnail& thumbnail)
{
    const auto expected = CheckedProduct(pixels.width, pixels.height, 4);
    if (pixels.width == 0 || pixels.height == 0 || !expected || pixels.pixels.size() != *expected)
        return E_FAIL;
    ThumbnailSink sink(pixelsPerInch);
    const HRESULT hr = sink.Begin(pixels.width, pixels.height, pixels.width, pixels.height);
    if (FAILED(hr))
        return hr;
    sink.TakeRows(0, pixels.height, pixels.pixels.data(), std::size_t{pixels.width} * 4);
    sink.Finish(thumbnail);
    return S_OK;
}

inline void ShrinkPixels(const std::uint8_t* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                         std::uint8_t* target, std::uint32_t targetWidth, std::uint32_t targetHeight)
{
    AreaShrinker shrinker(sourceWidth, sourceHeight, targetWidth, targetHeight);
    shrinker.AddRows(0, sourceHeight, source, std::size_t{sourceWidth} * 4);
    shrinker.Finish(target);
}

namespace reference {

struct JpegError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] inline void LeaveOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// A decompressor about to be created whose errors jump back to `error.jump` and whose
// warnings are not printed; the caller sets the jump before creating it.
inline void QuietDecompressor(jpeg_decompress_struct& cinfo, JpegError& error)
{
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = LeaveOnError;
    error.pub.output_message = [](j_common_ptr) {};
}

// How the library is asked to read a stream.
enum class LibraryRead {
    FullSize,   // every row at full size
    BlockMeans, // progressive streams only: at one eighth from the scans that give every block its DC coefficient
    OneEighth, // at one eighth as the decoder reads it: block means for a progressive stream, every scan for a sequential one
};

// The library's defaults throughout (its own output colour space), every row converted into
// one buffer, read as `read` says; the library holding the whole progressive stream's
// coefficients as it does. At one eighth with the decoder's one rule on top of the
// library's, that compressed data ending before the image does is damage, not gray.
inline HRESULT DecodeJpegWithTheLibrary(const std::uint8_t* data, std::size_t size, DecodedPixels& pixels,
                                        LibraryRead read)
{
    jpeg_decompress_struct cinfo;
    JpegError error;
    QuietDecompressor(cinfo, error);
    if (read != LibraryRead::FullSize) {
        error.pub.emit_message = [](j_common_ptr common, int level) {
            if (level < 0 && common->err->msg_code == JWRN_HIT_MARKER)
                LeaveOnError(common);
        };
    }
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return E_FAIL;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (read == LibraryRead::BlockMeans && !cinfo.progressive_mode) {
        jpeg_destroy_decompress(&cinfo);
        return E_FAIL;
    }
    if (read != LibraryRead::FullSize)
        cinfo.scale_denom = 8;
    const bool blockMeans = read != LibraryRead::FullSize && cinfo.progressive_mode;
    if (blockMeans) {
        cinfo.buffered_image = TRUE;
        cinfo.do_block_smoothing = FALSE;
    }
    jpeg_start_decompress(&cinfo);
    const auto everyDcKnown = [&cinfo] {
        for (int c = 0; c < cinfo.num_components; ++c) {
            if (cinfo.coef_bits[c][0] < 0)
                return false;
        }
        return true;
    };
    for (int status = JPEG_SUSPENDED; blockMeans;) {
        status = jpeg_consume_input(&cinfo);
        if (status == JPEG_REACHED_EOI || (status == JPEG_SCAN_COMPLETED && everyDcKnown())) {
            jpeg_start_output(&cinfo, cinfo.input_scan_number);
            break;
        }
        if (status == JPEG_SUSPENDED) {
            jpeg_destroy_decompress(&cinfo);
            return E_FAIL;
        }
    }
    const int components = cinfo.out_color_components;
    if (!(components == 1 || components == 3 || (components == 4 && cinfo.out_color_space == JCS_CMYK)) ||
        AllocateDecodedPixels(pixels, cinfo.output_width, cinfo.output_height, false) != S_OK) {
        jpeg_destroy_decompress(&cinfo);
        return E_FAIL;
    }
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * static_cast<JDIMENSION>(components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* out = pixels.pixels.data() + std::size_t{cinfo.output_scanline} * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, row, 1);
        const JSAMPLE* in = row[0];
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += components, out += 4) {
            if (components == 1) {
                out[0] = out[1] = out[2] = in[0];
            } else if (components == 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            } else {
                const float k = 255.0f - static_cast<float>(in[3]);
                for (int c = 0; c < 3; ++c) {
                    float v = std::trunc((255.0f - static_cast<float>(in[c])) / 255.0f * (255.0f - k) + k);
                    out[2 - c] = static_cast<std::uint8_t>(255.0f - std::clamp(v, 0.0f, 255.0f));
                }
            }
            out[3] = 255;
        }
    }
    if (!blockMeans)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return S_OK;
}

inline HRESULT DecodeJpegWithTheLibrary(const std::uint8_t* data, std::size_t size, DecodedPixels& pixels,
                                        bool blockMeans)
{
    return DecodeJpegWithTheLibrary(data, size, pixels, blockMeans ? LibraryRead::BlockMeans : LibraryRead::FullSize);
}

// The frame the decoder hands our reader at one eighth, as the library reads it from the
// header: the colour layout, the photo's size, the rows and the block size of each
// component. None where the library refuses the header or the layout is none the decoder
// takes. `progressive`, where given, tells whether the stream is progressive.
inline std::optional<JpegDcFrame> DcFrameOf(const std::uint8_t* data, std::size_t size, bool* progressive = nullptr)
{
    jpeg_decompress_struct cinfo;
    JpegError error;
    QuietDecompressor(cinfo, error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (progressive)
        *progressive = cinfo.progressive_mode;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&cinfo);
    std::optional<JpegDcFrame> frame = JpegDcFrame{};
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: frame->colour = JpegDcColour::Gray; break;
    case JCS_YCbCr: frame->colour = JpegDcColour::YCbCr; break;
    case JCS_RGB: frame->colour = JpegDcColour::Rgb; break;
    case JCS_CMYK: frame->colour = JpegDcColour::Cmyk; break;
    case JCS_YCCK: frame->colour = JpegDcColour::Ycck; break;
    default: frame.reset(); break;
    }
    if (frame) {
        frame->photoWidth = cinfo.image_width;
        frame->photoHeight = cinfo.image_height;
        frame->rowWidth = cinfo.output_width;
        frame->rowCount = cinfo.output_height;
        for (int ci = 0; ci < cinfo.num_components && ci < 4; ++ci) {
#if JPEG_LIB_VERSION >= 70
            frame->blockSizes[static_cast<std::size_t>(ci)] = cinfo.comp_info[ci].DCT_h_scaled_size;
#else
            frame->blockSizes[static_cast<std::size_t>(ci)] = cinfo.comp_info[ci].DCT_scaled_size;
#endif
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return frame;
}

inline HRESULT DecodeJpegFullSize(const std::uint8_t* data, std::size_t size, DecodedPixels& pixels)
{
    return DecodeJpegWithTheLibrary(data, size, pixels, LibraryRead::FullSize);
}

// The library's whole-image RGBA read, rows as stored, red and blue exchanged.
inline HRESULT DecodeTiffFullSize(const std::filesystem::path& path, DecodedPixels& pixels)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "rm");
    if (!tif)
        return E_FAIL;
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    HRESULT hr = AllocateDecodedPixels(pixels, width, length, true);
    if (SUCCEEDED(hr) &&
        !TIFFReadRGBAImageOriented(tif, width, length, reinterpret_cast<std::uint32_t*>(pixels.pixels.data()),
                                   orientation, 0))
        hr = E_FAIL;
    TIFFClose(tif);
    if (FAILED(hr))
        return hr;
    for (std::size_t i = 0; i < pixels.pixels.size(); i += 4)
        std::swap(pixels.pixels[i], pixels.pixels[i + 2]);
    return S_OK;
}

} // namespace reference

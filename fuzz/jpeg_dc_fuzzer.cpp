// Our reader of JPEG at one eighth against the library on the same bytes: a progressive
// stream's DC scans, and a sequential stream's every scan, the latter also split on several
// threads (at its restart markers, or into chunks decoded from guessed starts). Wherever the
// reader decodes a stream, the library, reading the same scans at one eighth (with the one
// rule the decoder adds: compressed data that ends before the image is damage), must accept
// it too and give the same pixels, byte for byte. A stream the reader refuses or leaves to
// the library is not compared: the reader also judges the shape of the stream after the
// scans it reads, which the library never reads.

#include "PhotoDecodeFuzz.h"

#include "../tests/image/FullSizeReference.h"
#include "image/JpegDcScan.h"
#include "image/PhotoLimits.h"

#include <csetjmp>
#include <cstdio>
#include <optional>

namespace {

// What the decoder takes from the header to hand to the reader: the colour layout, the
// photo's size and the rows the library would give at one eighth. None for a stream the
// decoder would not give to the reader (another colour layout, a size it refuses, or a
// header the library refuses).
std::optional<JpegDcFrame> FrameOf(const std::uint8_t* data, std::size_t size)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    reference::JpegError error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = reference::LeaveOnError;
    error.pub.output_message = [](j_common_ptr) {};
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    std::optional<JpegDcFrame> frame;
    if (CheckPhotoSize(cinfo.image_width, cinfo.image_height) == S_OK) {
        std::optional<JpegDcColour> colour;
        switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE: colour = JpegDcColour::Gray; break;
        case JCS_YCbCr: colour = JpegDcColour::YCbCr; break;
        case JCS_RGB: colour = JpegDcColour::Rgb; break;
        case JCS_CMYK: colour = JpegDcColour::Cmyk; break;
        case JCS_YCCK: colour = JpegDcColour::Ycck; break;
        default: break;
        }
        if (colour) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = 8;
            jpeg_calc_output_dimensions(&cinfo);
            frame = JpegDcFrame{*colour, cinfo.image_width, cinfo.image_height, cinfo.output_width, cinfo.output_height};
            // The block sizes the library decodes each component at, as the decoder hands them on.
            for (int ci = 0; ci < cinfo.num_components && ci < 4; ++ci) {
#if JPEG_LIB_VERSION >= 70
                frame->blockSizes[static_cast<std::size_t>(ci)] = cinfo.comp_info[ci].DCT_h_scaled_size;
#else
                frame->blockSizes[static_cast<std::size_t>(ci)] = cinfo.comp_info[ci].DCT_scaled_size;
#endif
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return frame;
}

[[noreturn]] void Differ(const char* what)
{
    std::fprintf(stderr, "the DC-scan reader and the library differ: %s\n", what);
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool capped = (SetDecodeMemoryLimit(16u << 20), true);
    (void)capped;
    // Large photos only cost time here: the reader's work grows with the blocks, the
    // library's coefficient buffer with them.
    if (fuzz_limit::ClaimsTooManyPixels(PhotoImageKind::Jpeg, data, size))
        return -1;
    const std::optional<JpegDcFrame> frame = FrameOf(data, size);
    if (!frame)
        return -1;

    JpegSource source;
    source.data = data;
    source.size = size;
    OneEighthSink ours;
    HRESULT result = E_FAIL;
    std::string message;
    // A few threads, which also lets small scans be split.
    JpegDcFrame split = *frame;
    split.threads = 4;
    const JpegDcOutcome outcome = DecodeJpegDcScans(source, split, ours, result, message);
    if (outcome != JpegDcOutcome::Decoded || result != S_OK)
        return 0;

    DecodedPixels library;
    if (FAILED(reference::DecodeJpegWithTheLibrary(data, size, library, reference::LibraryRead::OneEighth)))
        Differ("the reader decoded a stream the library refuses");
    const DecodedPixels& mine = ours.rows.pixels;
    if (mine.width != library.width || mine.height != library.height || mine.pixels.size() != library.pixels.size())
        Differ("the sizes");
    if (!SameColourPixels(mine, library))
        Differ("the pixels");
    return 0;
}

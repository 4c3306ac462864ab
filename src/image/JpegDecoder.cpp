#include "image/JpegDecoder.h"

#include "image/JpegDcScan.h"
#include "image/MemoryGuard.h"
#include "image/PhotoLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. We leave through
// longjmp back to the frame that called setjmp: a C++ exception must not unwind the
// library's C frames. That frame holds only C structures, so nothing with a destructor is
// skipped.
struct JpegErrorManager
{
    jpeg_error_mgr pub; // first, so the library's pointer is also a pointer to this
    std::jmp_buf jump;
    HRESULT result = E_FAIL;
    char message[JMSG_LENGTH_MAX] = {};
};

JpegErrorManager& ManagerOf(j_common_ptr cinfo)
{
    return *reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

[[noreturn]] void Abandon(j_common_ptr cinfo, HRESULT result, const char* text)
{
    JpegErrorManager& manager = ManagerOf(cinfo);
    manager.result = result;
    std::snprintf(manager.message, sizeof manager.message, "%s", text);
    std::longjmp(manager.jump, 1);
}

[[noreturn]] void ExitOnJpegError(j_common_ptr cinfo)
{
    JpegErrorManager& manager = ManagerOf(cinfo);
    const int code = cinfo->err->msg_code;
    const bool memory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
    if (memory)
        NoteLibraryMemoryRefusal();
    manager.result = memory ? E_OUTOFMEMORY : E_FAIL;
    (*cinfo->err->format_message)(cinfo, manager.message);
    std::longjmp(manager.jump, 1);
}

// Nothing is written to the terminal; the text of the last message is kept.
void KeepJpegMessage(j_common_ptr cinfo)
{
    (*cinfo->err->format_message)(cinfo, ManagerOf(cinfo).message);
}

// Warnings do not stop the decode, with one exception: the compressed data of a scan
// ending before the image does (a truncated file, or a header that claims a huge image in
// a few bytes). The library would go on with gray and report success, so a broken photo
// would look loaded, and a hostile one would have the library invent every row. Running
// out of bytes alone is no such sign: a file that lacks only its end marker is whole.
void EmitJpegMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        if (cinfo->err->msg_code == JWRN_HIT_MARKER)
            ExitOnJpegError(cinfo);
        ++cinfo->err->num_warnings;
    }
}

// The library's progress hook, with the sink that may ask the decode to stop.
struct JpegProgress
{
    jpeg_progress_mgr pub;
    const PhotoRowSink* sink;
};

void WatchJpegScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    // Called as the library reads its input, scan by scan and row by row within a scan.
    if (reinterpret_cast<const JpegProgress*>(cinfo->progress)->sink->StopRequested())
        Abandon(cinfo, E_ABORT, "The load was stopped.");
    const auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompressor->input_scan_number > kMaxJpegScans)
        Abandon(cinfo, E_FAIL, "Too many scans in the JPEG stream.");
    // Each scan is a pass over the whole photo: many scans of a large one cost minutes.
    if (std::uint64_t(decompressor->input_scan_number) * decompressor->image_width * decompressor->image_height >
        kMaxJpegScanPixels)
        Abandon(cinfo, E_PHOTO_TOO_LARGE, "The JPEG stream has too many scans for its size.");
}

// True once every component has its DC coefficient from some scan: at one eighth of the
// size each decoded pixel is the mean of its 8 × 8 block, which is what the DC coefficient
// holds, so the later scans could not change the thumbnail by more than their first
// approximation bits (a fraction of a level).
bool EveryDcKnown(const jpeg_decompress_struct& cinfo)
{
    for (int c = 0; c < cinfo.num_components; ++c) {
        if (cinfo.coef_bits[c][0] < 0)
            return false;
    }
    return true;
}

// The coefficient buffer for the whole image that the library allocates when it starts
// to decompress a stream it cannot decode in one pass: one of several scans (progressive,
// or a first scan without every component, arithmetic or Huffman alike), or one read in
// buffered mode. One block of 64 two-byte coefficients per 8 × 8 samples of every
// component, rounded up to whole sampling units. 0 when the library decodes straight to
// rows. Valid once the header has been read.
std::uint64_t WholeImageCoefficientBytes(jpeg_decompress_struct& cinfo)
{
    if (!jpeg_has_multiple_scans(&cinfo) && !cinfo.buffered_image)
        return 0;
    const auto roundUp = [](std::uint64_t n, int unit) {
        const auto u = static_cast<std::uint64_t>(std::max(unit, 1));
        return (n + u - 1) / u * u;
    };
    std::uint64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

// Our own reader runs in a frame of its own: it holds objects with destructors, and no
// library call that could jump out is made while they live.
JpegDcOutcome DecodeDcScansOutsideTheLibrary(const JpegSource& source, const JpegDcFrame& frame, PhotoRowSink& sink,
                                             JpegErrorManager& manager)
{
    std::string message;
    const JpegDcOutcome outcome = DecodeJpegDcScans(source, frame, sink, manager.result, message);
    std::snprintf(manager.message, sizeof manager.message, "%s", message.c_str());
    return outcome;
}

// The frame that calls setjmp. Everything here is a C structure or a plain value that is
// not changed between setjmp and a jump, so nothing needs unwinding.
HRESULT DecodeInFrame(const JpegSource& source, PhotoRowSink& sink, JpegErrorManager& manager, unsigned threads)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegProgress progress;
    std::memset(&progress, 0, sizeof progress);
    progress.sink = &sink;

    cinfo.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ExitOnJpegError;
    manager.pub.emit_message = EmitJpegMessage;
    manager.pub.output_message = KeepJpegMessage;

    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return manager.result;
    }

    jpeg_create_decompress(&cinfo);
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    // The library's own buffers are held to the budget as well; its large one, the
    // coefficients of a progressive image, is checked below before it is allocated, and
    // beyond the limit the library refuses instead of allocating.
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(LibraryMemoryLimit(), LONG_MAX));
    progress.pub.progress_monitor = WatchJpegScans;
    cinfo.progress = &progress.pub;
    if (source.file)
        jpeg_stdio_src(&cinfo, source.file);
    else
        jpeg_mem_src(&cinfo, source.data, static_cast<unsigned long>(source.size));

    jpeg_read_header(&cinfo, TRUE);
    switch (CheckPhotoSize(cinfo.image_width, cinfo.image_height)) {
    case E_PHOTO_TOO_WIDE: Abandon(common, E_PHOTO_TOO_WIDE, "The photo is wider than any label.");
    case E_PHOTO_TOO_LARGE: Abandon(common, E_PHOTO_TOO_LARGE, "The photo has more pixels than any camera takes.");
    default: break;
    }

    // The library writes our layout itself where it converts the colours; CMYK comes out
    // as it is stored and is turned into red, green and blue here.
    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: cinfo.out_color_space = JCS_EXT_BGRX; break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default: Abandon(common, E_FAIL, "Unsupported JPEG format.");
    }

    std::uint32_t usefulWidth = 0;
    std::uint32_t usefulHeight = 0;
    sink.SmallestUseful(cinfo.image_width, cinfo.image_height, usefulWidth, usefulHeight);
    cinfo.scale_num = 1;
    cinfo.scale_denom = ChooseJpegScaleDenominator(cinfo.image_width, cinfo.image_height, usefulWidth, usefulHeight);

    // At one eighth our own Huffman pass reads the photo where it knows the layout: a
    // progressive one only up to the scans that give every block's mean (no coefficient
    // buffer for the whole image), a sequential one without dequantising or transforming
    // (and on several threads where it has restart markers); the rest of the stream is
    // checked for its shape, not decoded. Elsewhere the library decodes, a progressive photo
    // only up to those same scans.
    bool dcOnly = cinfo.progressive_mode && cinfo.scale_denom == 8;
    if (cinfo.scale_denom == 8) {
        jpeg_calc_output_dimensions(&cinfo);
        JpegDcFrame frame;
        frame.colour = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JpegDcColour::Gray
                       : cinfo.jpeg_color_space == JCS_YCbCr   ? JpegDcColour::YCbCr
                       : cinfo.jpeg_color_space == JCS_RGB     ? JpegDcColour::Rgb
                       : cinfo.jpeg_color_space == JCS_CMYK    ? JpegDcColour::Cmyk
                                                               : JpegDcColour::Ycck;
        frame.photoWidth = cinfo.image_width;
        frame.photoHeight = cinfo.image_height;
        frame.rowWidth = cinfo.output_width;
        frame.rowCount = cinfo.output_height;
        frame.threads = threads;
        for (int ci = 0; ci < cinfo.num_components && ci < 4; ++ci) {
#if JPEG_LIB_VERSION >= 70
            frame.blockSizes[static_cast<std::size_t>(ci)] = cinfo.comp_info[ci].DCT_h_scaled_size;
#else
            frame.blockSizes[static_cast<std::size_t>(ci)] = cinfo.comp_info[ci].DCT_scaled_size;
#endif
        }
        switch (DecodeDcScansOutsideTheLibrary(source, frame, sink, manager)) {
        case JpegDcOutcome::Decoded:
        case JpegDcOutcome::Failed: jpeg_destroy_decompress(&cinfo); return manager.result;
        case JpegDcOutcome::UseLibrary: break;
        case JpegDcOutcome::DecodeFully: dcOnly = false; break;
        }
    }
    if (dcOnly) {
        cinfo.buffered_image = TRUE;
        cinfo.do_block_smoothing = FALSE;
    }
    if (!FitsInMemory(WholeImageCoefficientBytes(cinfo)))
        Abandon(common, E_OUTOFMEMORY, "The JPEG stream's coefficients do not fit in memory.");

    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    if (const HRESULT hr = sink.Begin(cinfo.image_width, cinfo.image_height, width, height); FAILED(hr))
        Abandon(common, hr, "The thumbnail cannot be made.");

    if (dcOnly) {
        for (;;) {
            const int status = jpeg_consume_input(&cinfo);
            if (status == JPEG_REACHED_EOI || (status == JPEG_SCAN_COMPLETED && EveryDcKnown(cinfo)))
                break;
            if (status == JPEG_SUSPENDED)
                Abandon(common, E_FAIL, "The JPEG stream ended early.");
        }
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    }

    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(common, JPOOL_IMAGE,
                                                width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    JSAMPARRAY converted = cmyk ? (*cinfo.mem->alloc_sarray)(common, JPOOL_IMAGE, width * 4, 1) : row;
    while (cinfo.output_scanline < height) {
        if (sink.StopRequested())
            Abandon(common, E_ABORT, "The load was stopped.");
        const JDIMENSION y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            Abandon(common, E_FAIL, "The JPEG stream ended early.");
        if (cmyk)
            ConvertInvertedCmykRow(row[0], converted[0], width);
        sink.TakeRows(y, 1, converted[0], 0);
    }
    if (!dcOnly)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return S_OK;
}

} // namespace

unsigned ChooseJpegScaleDenominator(std::uint32_t width, std::uint32_t height, std::uint32_t usefulWidth,
                                    std::uint32_t usefulHeight)
{
    for (unsigned denominator : {8u, 4u, 2u}) {
        // The library rounds the reduced sides up.
        const std::uint64_t scaledWidth = (std::uint64_t{width} + denominator - 1) / denominator;
        const std::uint64_t scaledHeight = (std::uint64_t{height} + denominator - 1) / denominator;
        if (scaledWidth >= usefulWidth && scaledHeight >= usefulHeight)
            return denominator;
    }
    return 1;
}

HRESULT DecodeJpegRows(const JpegSource& source, PhotoRowSink& sink, std::string* message, unsigned threads)
{
    JpegErrorManager manager;
    const HRESULT hr = DecodeInFrame(source, sink, manager, threads);
    if (FAILED(hr) && message)
        *message = manager.message;
    return hr;
}

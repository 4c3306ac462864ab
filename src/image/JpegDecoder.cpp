#include "image/JpegDecoder.h"

#include "image/MemoryGuard.h"

#include <unistd.h>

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
    manager.result = (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) ? E_OUTOFMEMORY : E_FAIL;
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

void WatchJpegScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        Abandon(cinfo, E_FAIL, "Too many scans in the JPEG stream.");
}

// Adobe's files store the samples inverted (255 means no ink); red comes from cyan, green
// from magenta, blue from yellow.
void ConvertInvertedCmykRow(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 4) {
        const float k = 255.0f - static_cast<float>(in[3]);
        for (int c = 0; c < 3; ++c) {
            const float s = static_cast<float>(in[c]);
            float v = std::trunc((255.0f - s) / 255.0f * (255.0f - k) + k);
            v = std::clamp(v, 0.0f, 255.0f);
            out[2 - c] = static_cast<std::uint8_t>(255.0f - v);
        }
        out[3] = 255;
    }
}

// The whole stream read from its first byte, in pieces, without disturbing the library's
// own reading of it.
class StreamBytes
{
public:
    explicit StreamBytes(const JpegSource& source) : source_(source) {}

    // The next byte, or -1 at the end of the stream.
    int Next()
    {
        if (at_ == filled_ && !Refill())
            return -1;
        return buffer_[at_++];
    }

    // Moves past `count` bytes; false when the stream ends first.
    bool Skip(std::uint64_t count)
    {
        while (count > 0) {
            if (at_ == filled_ && !Refill())
                return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, filled_ - at_));
            at_ += n;
            count -= n;
        }
        return true;
    }

    // Moves to the next 0xFF byte and past it; false when the stream ends first.
    bool SkipPastFF()
    {
        for (;;) {
            if (at_ == filled_ && !Refill())
                return false;
            const void* hit = std::memchr(buffer_ + at_, 0xFF, filled_ - at_);
            if (hit) {
                at_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer_) + 1;
                return true;
            }
            at_ = filled_;
        }
    }

private:
    bool Refill()
    {
        at_ = 0;
        filled_ = 0;
        if (!source_.file) {
            if (offset_ >= source_.size)
                return false;
            filled_ = std::min(sizeof buffer_, source_.size - static_cast<std::size_t>(offset_));
            std::memcpy(buffer_, source_.data + offset_, filled_);
        } else {
            const ssize_t got = ::pread(::fileno(source_.file), buffer_, sizeof buffer_, static_cast<off_t>(offset_));
            if (got <= 0)
                return false;
            filled_ = static_cast<std::size_t>(got);
        }
        offset_ += filled_;
        return true;
    }

    const JpegSource& source_;
    std::uint64_t offset_ = 0;
    std::uint8_t buffer_[65536];
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

enum class StreamShape { Whole, EndsInScan, CutShort, TooManyScans };

// Walks the markers of the whole stream and steps over the compressed data of every scan
// without decoding it. A progressive photo is decoded only as far as its thumbnail needs,
// so the scans after that are judged this way: a stream cut inside a marker segment is
// refused as a fully decoded one would be, and so is one with too many scans. The stream
// may end between two segments. Whether a stream that ends inside a scan's data lacks only
// its end marker or was cut short only decoding that scan can tell.
StreamShape WalkJpegStream(const JpegSource& source)
{
    StreamBytes bytes(source);
    if (bytes.Next() != 0xFF || bytes.Next() != 0xD8)
        return StreamShape::CutShort;
    int scans = 0;
    int code = -1; // a marker already found by the scan before
    for (;;) {
        if (code < 0) {
            int c = bytes.Next();
            if (c < 0)
                return StreamShape::Whole;
            // Anything between segments but fill bytes and markers is damage the library
            // would step over; only the markers matter here.
            while (c != 0xFF) {
                if ((c = bytes.Next()) < 0)
                    return StreamShape::Whole;
            }
            while (c == 0xFF) {
                if ((c = bytes.Next()) < 0)
                    return StreamShape::CutShort;
            }
            code = c;
        }
        const int marker = code;
        code = -1;
        if (marker == 0xD9)
            return StreamShape::Whole;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const int high = bytes.Next();
        const int low = bytes.Next();
        if (low < 0)
            return StreamShape::CutShort;
        const int length = (high << 8) | low;
        if (length < 2 || !bytes.Skip(static_cast<std::uint64_t>(length - 2)))
            return StreamShape::CutShort;
        if (marker != 0xDA)
            continue;
        if (++scans > kMaxJpegScans)
            return StreamShape::TooManyScans;
        // The compressed data runs up to the next marker that is neither a stuffed zero nor
        // a restart marker.
        for (;;) {
            if (!bytes.SkipPastFF())
                return StreamShape::EndsInScan;
            int c = bytes.Next();
            while (c == 0xFF)
                c = bytes.Next();
            if (c < 0)
                return StreamShape::EndsInScan;
            if (c != 0x00 && !(c >= 0xD0 && c <= 0xD7)) {
                code = c;
                break;
            }
        }
    }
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

// The frame that calls setjmp. Everything here is a C structure or a plain value that is
// not changed between setjmp and a jump, so nothing needs unwinding.
HRESULT DecodeInFrame(const JpegSource& source, PhotoRowSink& sink, JpegErrorManager& manager)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);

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
    // The library's own buffers (a progressive image keeps every coefficient) are held to
    // the same budget as ours; beyond it the library refuses instead of allocating.
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(DecodeMemoryBudget(), LONG_MAX));
    progress.progress_monitor = WatchJpegScans;
    cinfo.progress = &progress;
    if (source.file)
        jpeg_stdio_src(&cinfo, source.file);
    else
        jpeg_mem_src(&cinfo, source.data, static_cast<unsigned long>(source.size));

    jpeg_read_header(&cinfo, TRUE);

    // The library writes our layout itself where it converts the colours; CMYK comes out
    // as it is stored and is turned into red, green and blue here.
    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_BGRX;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        Abandon(common, E_FAIL, "Unsupported JPEG format.");
    }

    std::uint32_t usefulWidth = 0;
    std::uint32_t usefulHeight = 0;
    sink.SmallestUseful(cinfo.image_width, cinfo.image_height, usefulWidth, usefulHeight);
    cinfo.scale_num = 1;
    cinfo.scale_denom = ChooseJpegScaleDenominator(cinfo.image_width, cinfo.image_height, usefulWidth, usefulHeight);

    // At one eighth a progressive photo is read only up to the scans that give every
    // block's mean; the rest of the stream is checked for its shape, not decoded.
    bool dcOnly = cinfo.progressive_mode && cinfo.scale_denom == 8;
    if (dcOnly) {
        switch (WalkJpegStream(source)) {
        case StreamShape::Whole:
            break;
        case StreamShape::EndsInScan:
            dcOnly = false;
            break;
        case StreamShape::CutShort:
            Abandon(common, E_FAIL, "The JPEG stream is cut short.");
        case StreamShape::TooManyScans:
            Abandon(common, E_FAIL, "Too many scans in the JPEG stream.");
        }
    }
    if (dcOnly) {
        cinfo.buffered_image = TRUE;
        cinfo.do_block_smoothing = FALSE;
    }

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

HRESULT DecodeJpegRows(const JpegSource& source, PhotoRowSink& sink, std::string* message)
{
    JpegErrorManager manager;
    const HRESULT hr = DecodeInFrame(source, sink, manager);
    if (FAILED(hr) && message)
        *message = manager.message;
    return hr;
}

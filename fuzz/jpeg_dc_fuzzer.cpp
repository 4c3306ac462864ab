// Our reader of JPEG at one eighth against the library on the same bytes: a progressive
// stream's DC scans, and a sequential stream's every scan, the latter also split on several
// threads (at its restart markers, or into chunks decoded from guessed starts). Wherever the
// reader decodes a stream, the library, reading the same scans at one eighth (with the one
// rule the decoder adds: compressed data that ends before the image is damage), must accept
// it too, and for a progressive stream give the same pixels, byte for byte. A stream the reader refuses or leaves to
// the library is not compared: the reader also judges the shape of the stream after the
// scans it reads, which the library never reads.

#include "PhotoDecodeFuzz.h"

#include "../tests/image/FullSizeReference.h"
#include "image/JpegDcScan.h"
#include "image/PhotoLimits.h"

#include <cstdio>
#include <optional>

namespace {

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
    // The frame the decoder would hand the reader, for a photo of a size it takes.
    bool progressive = false;
    const std::optional<JpegDcFrame> frame = reference::DcFrameOf(data, size, &progressive);
    if (!frame || CheckPhotoSize(frame->photoWidth, frame->photoHeight) != S_OK)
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
    // A sequential stream's pixels are compared by the tests, on sound and damaged photos;
    // here only its verdict is. Where damage drives coefficients far past their range, the
    // library's own builds (with and without its vector code) give different pixels, and
    // this reader follows neither everywhere yet.
    if (!progressive)
        return 0;
    if (!SameColourPixels(mine, library))
        Differ("the pixels");
    return 0;
}

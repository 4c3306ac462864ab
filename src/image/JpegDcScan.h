#pragma once
// A JPEG photo at one eighth of its size, read by our own Huffman decoding. Each decoded
// pixel is then the mean of its 8 × 8 block, which is what the DC coefficient holds.
// - Progressive streams: only the first DC scans are read. The library could give the same
//   pixels only after allocating a coefficient buffer for the whole image, as it does for
//   every progressive stream. Here the DC scans are decoded side by side, one row of blocks
//   at a time, so what is held is a few rows of blocks whatever the photo's size.
// - Sequential (baseline) streams: every block's DC difference is decoded and its AC
//   coefficients are stepped over, a code and its value in one look-up, with no
//   dequantising, no inverse transform and no coefficient buffer; only a component the
//   library decodes two by two at this size (the chroma of 4:2:0) keeps the few coefficients
//   that transform reads. A scan with restart markers is decoded on several threads, a
//   band of intervals each.

#include "image/JpegDcColour.h"
#include "image/JpegDecoder.h"

#include <array>
#include <cstdint>
#include <string>

// The facts the library has read from the header and the row layout it would give.
struct JpegDcFrame
{
    JpegDcColour colour = JpegDcColour::YCbCr;
    std::uint32_t photoWidth = 0;
    std::uint32_t photoHeight = 0;
    std::uint32_t rowWidth = 0; // the library's output width at one eighth
    std::uint32_t rowCount = 0; // and its output height
    // The library's samples across a block of each component at one eighth (2 where it
    // decodes a sampled component at twice the block size); 0 where not known.
    std::array<int, 4> blockSizes{};
    // The threads a scan with restart markers may be decoded on; 0 for one per core.
    unsigned threads = 0;
};

enum class JpegDcOutcome {
    Decoded,     // the rows went to the sink; `result` says how it ended
    Failed,      // the stream is refused as the library would refuse it; `result` and the message say why
    UseLibrary,  // a layout this reader leaves to the library (arithmetic coding, 12 bits, lossless, ...)
    DecodeFully, // the stream ends inside a scan: only a full decode can tell whether it is whole
};

// What a decode did, for those who watch it (the tests).
struct JpegDcStats
{
    // The bands of rows decoded side by side: more than one where a scan was split at its
    // restart markers or into chunks that fell into step.
    std::size_t bands = 0;
};

// Checks the shape of the whole stream (a stream cut inside a marker segment or holding
// too many scans is refused, as a fully decoded one would be), then decodes the scans
// into `sink` as rows of four bytes a pixel: blue, green, red and 255 for gray, YCbCr and
// RGB streams; red, green and blue from Adobe's inverted CMYK for CMYK and YCCK streams.
// The pixels are those the library gives at one eighth from the same scans, and compressed
// data the library would refuse is refused here too. `result` is S_OK, E_FAIL, E_OUTOFMEMORY
// or what the sink's Begin returned.
JpegDcOutcome DecodeJpegDcScans(const JpegSource& source, const JpegDcFrame& frame, PhotoRowSink& sink, HRESULT& result,
                                std::string& message, JpegDcStats* stats = nullptr);

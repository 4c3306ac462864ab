#pragma once
// JPEG through libjpeg, decoded at a reduced size where the thumbnail allows it, rows
// handed to a sink as they are decoded.

#include "image/ThumbnailBuilder.h"
#include "platform/WinResult.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where the compressed stream comes from: an open file, or bytes in memory (file null).
struct JpegSource
{
    std::FILE* file = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// A progressive stream may hold many scans; real photos carry a few dozen at most, and
// every scan costs a pass over the whole image, so a stream with more is refused.
inline constexpr int kMaxJpegScans = 256;

// The reduction the library is asked for: each side divided by 1, 2, 4 or 8, the largest
// division that keeps the decoded image at least usefulWidth × usefulHeight.
unsigned ChooseJpegScaleDenominator(std::uint32_t width, std::uint32_t height, std::uint32_t usefulWidth,
                                    std::uint32_t usefulHeight);

// Decodes the image into `sink`: grayscale, YCbCr and RGB streams come out as the library
// converts them, CMYK and YCCK streams as inverted CMYK (Adobe's convention) turned into
// red, green and blue. S_OK; E_FAIL for a library error (corrupt, truncated, not a JPEG,
// tables only), a stream cut short inside a scan, too many scans or an unsupported colour
// layout; E_OUTOFMEMORY when the library's buffers do not fit; or what the sink's Begin
// returned. `message` receives the library's text (or ours) on failure; it is for
// diagnosis, never shown. `threads` caps the threads a baseline photo at one eighth is
// decoded on (0: as many as its size is worth; others, the fuzzers among them, ask for
// several so that small photos are split too).
HRESULT DecodeJpegRows(const JpegSource& source, PhotoRowSink& sink, std::string* message = nullptr,
                       unsigned threads = 0);

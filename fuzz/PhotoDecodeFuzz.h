#pragma once
// The common body of the decoder fuzzers: arbitrary bytes through one decoder and the
// shrinking step, as a photo load does.
//
// The fuzzers bound the pixels of an input themselves, read from its header before the
// decoder runs: both the photo's and its thumbnail's, which a thin panorama makes far
// larger than the photo. This protects nothing (the program has limits of its own); it is
// for speed: a few bytes claiming a large image make every run of that input a full-size
// decode, time taken from the inputs that reach new code. A header that cannot be read
// here goes to the decoder as it is, which judges it.
//
// The decode budget here is far below the program's, for the same reason. A library that
// allocates a large buffer on its own (libjpeg's coefficients, libtiff's strips and tiles)
// would then refuse for want of memory where the program, at its own budget, would have
// let it take gigabytes. So a library's refusal is a finding: the decoders must check
// such a buffer against the budget before the library is asked for it. An input claiming
// a large image is not decoded, but its decode is started and stopped at its first rows,
// past the point where the libraries allocate.

#include "FuzzResult.h"

#include "image/JpegDecoder.h"
#include "image/MemoryGuard.h"
#include "image/PhotoImageLoader.h"
#include "image/PsdImageReader.h"
#include "image/ThumbnailBuilder.h"
#include "image/TiffDecoder.h"
#include "platform/ByteSource.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

namespace fuzz_limit {

inline constexpr std::uint64_t kMaxPixels = 512 * 512;
// A photo of 4:3 has a thumbnail of 152 × 114; this lets through panoramas up to about 10:1.
inline constexpr std::uint64_t kMaxThumbnailPixels = 128 * 1024;
inline constexpr int kPixelsPerInch = 96;
// The decoders' reduced-size paths (a JPEG read at one half, one quarter or one eighth,
// a progressive one from its DC scans alone) start where the photo is a few times its
// thumbnail: at 96 pixels per inch, millions of pixels, far beyond the bound above. A
// second decode at a resolution this low, where the thumbnail is ten pixels high, takes
// the same small inputs down each of those paths by their size, into the thumbnail as a
// photo load makes it.
inline constexpr int kLowPixelsPerInch = 8;

struct Size
{
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Has(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

    // An unsigned number of `count` bytes at `offset`, big-endian unless `little`; 0 past
    // the end.
    std::uint64_t Number(std::uint64_t offset, int count, bool little = false) const
    {
        if (!Has(offset, static_cast<std::uint64_t>(count)))
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const int at = little ? count - 1 - i : i;
            value = value << 8 | data_[offset + static_cast<std::uint64_t>(at)];
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The first frame header before the first scan.
inline std::optional<Size> JpegSize(const Bytes& b)
{
    if (b.Number(0, 2) != 0xFFD8)
        return std::nullopt;
    std::uint64_t at = 2;
    while (b.Has(at, 4) && b.Number(at, 1) == 0xFF) {
        const std::uint64_t marker = b.Number(at + 1, 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return Size{b.Number(at + 7, 2), b.Number(at + 5, 2)};
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        at += 2 + b.Number(at + 2, 2);
    }
    return std::nullopt;
}

// ImageWidth and ImageLength of the first directory, classic or big TIFF.
inline std::optional<Size> TiffSize(const Bytes& b)
{
    const std::uint64_t order = b.Number(0, 2);
    if (order != 0x4949 && order != 0x4D4D)
        return std::nullopt;
    const bool little = order == 0x4949;
    const std::uint64_t version = b.Number(2, 2, little);
    if (version != 42 && version != 43)
        return std::nullopt;
    const bool big = version == 43;
    const int offsetSize = big ? 8 : 4;
    const std::uint64_t directory = b.Number(big ? 8 : 4, offsetSize, little);
    const std::uint64_t entries = b.Number(directory, big ? 8 : 2, little);
    const std::uint64_t entrySize = big ? 20 : 12;
    Size size;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + (big ? 8 : 2) + i * entrySize;
        if (!b.Has(entry, entrySize))
            break;
        const std::uint64_t tag = b.Number(entry, 2, little);
        const std::uint64_t type = b.Number(entry + 2, 2, little);
        const std::uint64_t value = entry + 4 + static_cast<std::uint64_t>(offsetSize);
        const std::uint64_t number = type == 3 ? b.Number(value, 2, little)
                                               : b.Number(value, type == 16 ? 8 : 4, little);
        if (tag == 256)
            size.width = number;
        else if (tag == 257)
            size.height = number;
    }
    return size;
}

// The 26-byte header.
inline std::optional<Size> PsdSize(const Bytes& b)
{
    if (b.Number(0, 4) != 0x38425053) // "8BPS"
        return std::nullopt;
    return Size{b.Number(18, 4), b.Number(14, 4)};
}

// True when the header of `data` claims a photo or a thumbnail of more pixels than the
// fuzzers decode.
inline bool ClaimsTooManyPixels(PhotoImageKind kind, const std::uint8_t* data, std::size_t size)
{
    const Bytes bytes(data, size);
    std::optional<Size> claimed;
    switch (kind) {
    case PhotoImageKind::Jpeg: claimed = JpegSize(bytes); break;
    case PhotoImageKind::Tiff: claimed = TiffSize(bytes); break;
    case PhotoImageKind::Psd: claimed = PsdSize(bytes); break;
    case PhotoImageKind::Unsupported: break;
    }
    // Zero or more than 32 bits: refused by the decoders before any work.
    if (!claimed || claimed->width == 0 || claimed->height == 0 || claimed->width > UINT32_MAX ||
        claimed->height > UINT32_MAX)
        return false;
    if (claimed->width * claimed->height > kMaxPixels)
        return true;
    const ThumbnailSize thumbnail = ComputeThumbnailSize(static_cast<std::uint32_t>(claimed->width),
                                                         static_cast<std::uint32_t>(claimed->height), kPixelsPerInch);
    return static_cast<std::uint64_t>(thumbnail.width) * static_cast<std::uint64_t>(thumbnail.height) >
           kMaxThumbnailPixels;
}

} // namespace fuzz_limit

namespace fuzz_limit {

// Takes the rows at the size asked for (the full size, or the smallest the decoder can
// give), and asks the decoder to stop once the first have come.
class FirstRowsSink final : public PhotoRowSink
{
public:
    explicit FirstRowsSink(bool fullSize) : fullSize_(fullSize) {}
    void SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                        std::uint32_t& usefulHeight) const override
    {
        usefulWidth = fullSize_ ? width : 1;
        usefulHeight = fullSize_ ? height : 1;
    }
    HRESULT Begin(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return S_OK; }
    void TakeRows(std::uint32_t, std::uint32_t, const std::uint8_t*, std::size_t) override { taken_ = true; }
    bool StopRequested() const override { return taken_; }

private:
    const bool fullSize_;
    std::atomic<bool> taken_{false};
};

inline void DecodeFirstRows(PhotoImageKind kind, const std::uint8_t* data, std::size_t size)
{
    for (const bool fullSize : {true, false}) {
        FirstRowsSink sink(fullSize);
        switch (kind) {
        case PhotoImageKind::Jpeg: {
            JpegSource source;
            source.data = data;
            source.size = size;
            DecodeJpegRows(source, sink);
            break;
        }
        case PhotoImageKind::Tiff: DecodeTiffRowsFromMemory(data, size, sink); break;
        case PhotoImageKind::Psd: {
            SpanByteSource source(std::span(data, size));
            ReadPsdImage(source, sink);
            break;
        }
        case PhotoImageKind::Unsupported: break;
        }
    }
}

} // namespace fuzz_limit

// True when the input was decoded in full, false when it was only started.
inline bool FuzzPhotoDecode(PhotoImageKind kind, const std::uint8_t* data, std::size_t size)
{
    // Inputs are small; a claimed size beyond this is refused like one beyond the machine.
    static const bool capped = (SetDecodeMemoryLimit(16u << 20), true);
    (void)capped;
    const std::uint64_t refusals = LibraryMemoryRefusals();
    const bool tooLarge = fuzz_limit::ClaimsTooManyPixels(kind, data, size);
    if (tooLarge) {
        ReportFuzzResult(-1);
        fuzz_limit::DecodeFirstRows(kind, data, size);
    } else {
        for (const int pixelsPerInch : {fuzz_limit::kPixelsPerInch, fuzz_limit::kLowPixelsPerInch}) {
            PhotoThumbnail thumbnail;
            const HRESULT decoded = DecodePhotoFromMemory(kind, data, size, pixelsPerInch, thumbnail);
            // The result at the photo load's own resolution is the one the replay compares.
            if (pixelsPerInch == fuzz_limit::kPixelsPerInch)
                ReportFuzzResult(decoded);
        }
    }
    if (LibraryMemoryRefusals() != refusals) {
        std::fputs("a library refused a buffer that was not checked against the decode budget first\n", stderr);
        __builtin_trap();
    }
    return !tooLarge;
}

#pragma once
// The shrinking step every decoder ends in. Decoders hand their rows over as they decode
// them; the rows are averaged into the thumbnail at once, so no full-size image is ever
// held.

#include "image/PhotoThumbnail.h"
#include "platform/WinResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

// The thumbnail is 43 points high on the screen, rounded to whole pixels and doubled, so
// that both sizes are even; its width keeps the photo's aspect ratio.
struct ThumbnailSize
{
    std::int64_t width = 0;
    std::int64_t height = 0;
};
ThumbnailSize ComputeThumbnailSize(std::uint32_t width, std::uint32_t height, int pixelsPerInch);

// Where a decoder delivers the photo: first the sizes, then rows of 32-bit pixels (blue,
// green, red, a fourth byte that is not read).
class PhotoRowSink
{
public:
    virtual ~PhotoRowSink() = default;

    // The smallest image, for a photo of width × height, from which the sink can still
    // make what it makes. A decoder that can decode at a reduced size (JPEG) decodes at
    // the smallest such size it can; the others ignore it.
    virtual void SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                                std::uint32_t& usefulHeight) const = 0;

    // Once, before any row: the photo's size and the size of the rows that follow. A
    // failure ends the decode with that result. Never throws.
    virtual HRESULT Begin(std::uint32_t photoWidth, std::uint32_t photoHeight, std::uint32_t rowWidth,
                          std::uint32_t rowCount) = 0;

    // Rows first … first + count − 1, `stride` bytes apart. Rows may come in any order and
    // from several threads at once, each row at most once; rows never delivered count as
    // black. Never throws.
    virtual void TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride) = 0;

    // True once whoever waits for the photo no longer wants it (the window is closing).
    // Decoders ask between rows, bands or scans and then end with E_ABORT, so that a long
    // decode stops within a fraction of a second.
    virtual bool StopRequested() const { return false; }
};

// Area-averaging resample of 32-bit pixels: each target pixel is the mean of the source
// area behind it, edge pixels weighted by the fraction they cover. Rows are added as they
// come, in any order and from any thread; the sums are exact integers, so the result does
// not depend on the order.
class AreaShrinker
{
public:
    // Throws std::bad_alloc when its tables do not fit.
    AreaShrinker(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t targetWidth,
                 std::uint32_t targetHeight);

    // Bytes the shrinker holds for these sizes, to check against the memory left.
    static std::uint64_t FootprintBytes(std::uint32_t sourceWidth, std::uint32_t targetWidth,
                                        std::uint32_t targetHeight);

    void AddRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride);
    // The means, four bytes a pixel, the fourth written as 255.
    void Finish(std::uint8_t* target) const;

private:
    std::uint32_t sourceWidth_;
    std::uint32_t sourceHeight_;
    std::uint32_t targetWidth_;
    std::uint32_t targetHeight_;
    // Column taps: the first source column of each target column, where its weights start
    // (one extra entry at the end), and the weights, source column by source column.
    std::vector<std::uint32_t> firstColumn_;
    std::vector<std::uint32_t> tapStart_;
    std::vector<std::uint32_t> weights_;
    std::vector<std::uint64_t> sums_; // blue, green, red of every target pixel
    std::mutex sumsLock_;
};

// The sink that makes the thumbnail at `pixelsPerInch`. It asks for images at least
// kThumbnailOversample times the thumbnail in both directions (see JpegDecoder.cpp).
inline constexpr std::uint32_t kThumbnailOversample = 3;

class ThumbnailSink final : public PhotoRowSink
{
public:
    explicit ThumbnailSink(int pixelsPerInch, std::stop_token stop = {}) : pixelsPerInch_(pixelsPerInch), stop_(stop) {}

    void SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                        std::uint32_t& usefulHeight) const override;
    // S_OK; E_FAIL when the photo has no pixels or the screen resolution is not positive;
    // HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY) when the thumbnail itself would not fit,
    // as the system answers for a bitmap it cannot make; E_OUTOFMEMORY when the shrink's
    // tables cannot be had.
    HRESULT Begin(std::uint32_t photoWidth, std::uint32_t photoHeight, std::uint32_t rowWidth,
                  std::uint32_t rowCount) override;
    void TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride) override;
    bool StopRequested() const override { return stop_.stop_requested(); }

    // After a successful decode: replaces `thumbnail` with the shrunk photo. A photo so tall
    // that its width rounds to 0 gives an empty bitmap with the sizes recorded.
    void Finish(PhotoThumbnail& thumbnail);

private:
    int pixelsPerInch_;
    std::stop_token stop_;
    PhotoThumbnail fresh_;
    std::vector<std::uint8_t> bits_;
    std::unique_ptr<AreaShrinker> shrinker_;
};

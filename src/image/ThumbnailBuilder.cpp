#include "image/ThumbnailBuilder.h"

#include "image/MemoryGuard.h"
#include "image/PhotoLimits.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

ThumbnailSize ComputeThumbnailSize(std::uint32_t width, std::uint32_t height, int pixelsPerInch)
{
    const std::int64_t l = MulDiv(43, pixelsPerInch, 72);
    ThumbnailSize size;
    size.height = 2 * l;
    if (height != 0)
        size.width = 2 * (l * std::int64_t{width} / std::int64_t{height});
    return size;
}

// Positions are measured in units of 1 / (source × target): source pixel s spans
// [s × target, (s + 1) × target), target pixel t spans [t × source, (t + 1) × source). The
// overlaps are then exact integers and the weights of every target pixel add up to
// `source` along each axis.
AreaShrinker::AreaShrinker(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t targetWidth,
                           std::uint32_t targetHeight)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), targetWidth_(targetWidth), targetHeight_(targetHeight)
{
    firstColumn_.resize(targetWidth);
    tapStart_.resize(std::size_t{targetWidth} + 1);
    weights_.reserve(std::size_t{sourceWidth} + targetWidth);
    for (std::uint32_t t = 0; t < targetWidth; ++t) {
        const std::uint64_t begin = std::uint64_t{t} * sourceWidth;
        const std::uint64_t end = begin + sourceWidth;
        auto s = static_cast<std::uint32_t>(begin / targetWidth);
        firstColumn_[t] = s;
        tapStart_[t] = static_cast<std::uint32_t>(weights_.size());
        for (; std::uint64_t{s} * targetWidth < end && s < sourceWidth; ++s) {
            const std::uint64_t lo = std::max(begin, std::uint64_t{s} * targetWidth);
            const std::uint64_t hi = std::min(end, (std::uint64_t{s} + 1) * targetWidth);
            // At most one target pixel wide, and target widths fit in 32 bits.
            weights_.push_back(static_cast<std::uint32_t>(hi - lo));
        }
    }
    tapStart_[targetWidth] = static_cast<std::uint32_t>(weights_.size());
    sums_.assign(std::size_t{targetWidth} * targetHeight * 3, 0);
}

std::uint64_t AreaShrinker::FootprintBytes(std::uint32_t sourceWidth, std::uint32_t targetWidth,
                                           std::uint32_t targetHeight)
{
    // The tables and the sums.
    return (std::uint64_t{sourceWidth} + 3 * std::uint64_t{targetWidth}) * 4 +
           std::uint64_t{targetWidth} * targetHeight * 3 * 8;
}

namespace {

// The sums of blue, green and red over `count` pixels. Each pixel is read as one word and
// its bytes added in 16-bit lanes, two channels to an addition; the lanes are emptied into
// the totals before 257 pixels could overflow them.
void SumPixels(const std::uint8_t* p, std::uint32_t count, std::uint64_t* sums)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (std::uint32_t k = 0; k < count; ++k, p += 4) {
            sums[0] += p[0];
            sums[1] += p[1];
            sums[2] += p[2];
        }
        return;
    }
    while (count > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(count, 256);
        std::uint32_t blueRed = 0;
        std::uint32_t green = 0;
        for (std::uint32_t k = 0; k < n; ++k, p += 4) {
            std::uint32_t word;
            std::memcpy(&word, p, 4);
            blueRed += word & 0x00FF00FFu;
            green += (word >> 8) & 0x000000FFu;
        }
        sums[0] += blueRed & 0xFFFFu;
        sums[1] += green;
        sums[2] += blueRed >> 16;
        count -= n;
    }
}

} // namespace

void AreaShrinker::AddRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride)
{
    // The horizontal sums of a row are made in pieces of this many target columns, on the
    // stack: nothing is allocated while rows arrive.
    constexpr std::uint32_t kPiece = 256;
    std::uint64_t rowSums[kPiece * 3];
    count = std::min(count, sourceHeight_ - std::min(first, sourceHeight_));
    for (std::uint32_t piece = 0; piece < targetWidth_; piece += kPiece) {
        const std::uint32_t end = std::min(targetWidth_, piece + kPiece);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t y = first + i;
            const std::uint8_t* row = pixels + i * stride;
            // The source row shrunk horizontally, each column weighted by its overlap; a
            // row repeated (stride 0) is shrunk once.
            for (std::uint32_t t = piece; t < end && (i == 0 || stride != 0); ++t) {
                const std::uint8_t* p = row + std::size_t{firstColumn_[t]} * 4;
                const std::uint32_t firstTap = tapStart_[t];
                const std::uint32_t lastTap = tapStart_[t + 1] - 1;
                // Only the first and the last column can be cut by the target pixel's edges;
                // every column between lies wholly inside and weighs the full target width,
                // so those are summed plainly and weighted once.
                std::uint64_t b = std::uint64_t{weights_[firstTap]} * p[0];
                std::uint64_t g = std::uint64_t{weights_[firstTap]} * p[1];
                std::uint64_t r = std::uint64_t{weights_[firstTap]} * p[2];
                if (lastTap > firstTap) {
                    p += 4;
                    std::uint64_t inner[3] = {};
                    SumPixels(p, lastTap - firstTap - 1, inner);
                    p += std::size_t{lastTap - firstTap - 1} * 4;
                    const std::uint64_t w = weights_[lastTap];
                    b += inner[0] * targetWidth_ + w * p[0];
                    g += inner[1] * targetWidth_ + w * p[1];
                    r += inner[2] * targetWidth_ + w * p[2];
                }
                std::uint64_t* out = rowSums + (t - piece) * 3;
                out[0] = b;
                out[1] = g;
                out[2] = r;
            }
            // Handed to the target rows it overlaps: one or two when shrinking, several
            // when a tiny photo is enlarged.
            const std::size_t values = std::size_t{end - piece} * 3;
            std::uint64_t position = std::uint64_t{y} * targetHeight_;
            const std::uint64_t rowEnd = position + targetHeight_;
            auto targetRow = static_cast<std::uint32_t>(position / sourceHeight_);
            const std::lock_guard<std::mutex> lock(sumsLock_);
            while (position < rowEnd && targetRow < targetHeight_) {
                const std::uint64_t targetEnd = (std::uint64_t{targetRow} + 1) * sourceHeight_;
                const std::uint64_t weight = std::min(rowEnd, targetEnd) - position;
                std::uint64_t* sums = sums_.data() + (std::size_t{targetRow} * targetWidth_ + piece) * 3;
                for (std::size_t k = 0; k < values; ++k)
                    sums[k] += weight * rowSums[k];
                position += weight;
                ++targetRow;
            }
        }
    }
}

void AreaShrinker::Finish(std::uint8_t* target) const
{
    const std::uint64_t area = std::uint64_t{sourceWidth_} * sourceHeight_;
    for (std::size_t i = 0, n = std::size_t{targetWidth_} * targetHeight_; i < n; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            target[i * 4 + c] = static_cast<std::uint8_t>((sums_[i * 3 + c] + area / 2) / area);
        target[i * 4 + 3] = 255;
    }
}

void ThumbnailSink::SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                                   std::uint32_t& usefulHeight) const
{
    const ThumbnailSize size = ComputeThumbnailSize(width, height, pixelsPerInch_);
    const auto scaled = [](std::int64_t side, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(side * kThumbnailOversample, 1, limit));
    };
    usefulWidth = scaled(size.width, width);
    usefulHeight = scaled(size.height, height);
}

HRESULT ThumbnailSink::Begin(std::uint32_t photoWidth, std::uint32_t photoHeight, std::uint32_t rowWidth,
                             std::uint32_t rowCount)
{
    if (photoWidth == 0 || photoHeight == 0 || rowWidth == 0 || rowCount == 0)
        return E_FAIL;
    // Every decoder judges the sizes as soon as it reads them; this holds for any that does not.
    if (const HRESULT hr = CheckPhotoSize(photoWidth, photoHeight); FAILED(hr))
        return hr;
    const ThumbnailSize size = ComputeThumbnailSize(photoWidth, photoHeight, pixelsPerInch_);
    if (size.height <= 0)
        return E_FAIL;

    // The thumbnail must fit as well: a panorama one pixel high would ask for a bitmap far
    // wider than any screen. The system would refuse such a bitmap for want of memory.
    const auto bytes = CheckedProduct(static_cast<std::uint64_t>(size.width), static_cast<std::uint64_t>(size.height),
                                      4);
    if (size.width > std::numeric_limits<std::int32_t>::max() ||
        size.height > std::numeric_limits<std::int32_t>::max() || !bytes || !FitsInMemory(*bytes))
        return HRESULT_FROM_WIN32(Win32ErrorFromErrno(ENOMEM));

    fresh_ = PhotoThumbnail{};
    fresh_.thumbnailWidth = static_cast<std::int32_t>(size.width);
    fresh_.thumbnailHeight = static_cast<std::int32_t>(size.height);
    if (size.width == 0)
        return S_OK;
    const auto width = static_cast<std::uint32_t>(size.width);
    const auto height = static_cast<std::uint32_t>(size.height);
    if (!FitsInMemory(*bytes + AreaShrinker::FootprintBytes(rowWidth, width, height)))
        return E_OUTOFMEMORY;
    try {
        bits_.resize(static_cast<std::size_t>(*bytes));
        shrinker_ = std::make_unique<AreaShrinker>(rowWidth, rowCount, width, height);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void ThumbnailSink::TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t stride)
{
    if (shrinker_)
        shrinker_->AddRows(first, count, pixels, stride);
}

void ThumbnailSink::Finish(PhotoThumbnail& thumbnail)
{
    if (shrinker_) {
        shrinker_->Finish(bits_.data());
        fresh_.bits = std::move(bits_);
        shrinker_.reset();
    }
    thumbnail = std::move(fresh_);
    fresh_ = PhotoThumbnail{};
}

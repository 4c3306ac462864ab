#include "image/PsdImageReader.h"

#include "image/MemoryGuard.h"
#include "image/PhotoLimits.h"
#include "platform/ByteOrder.h"
#include "platform/CheckedArithmetic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Planes each colour mode composes from, and the sample depths it is shown at.
std::size_t PlanesUsedBy(std::uint16_t mode)
{
    switch (mode) {
    case kPsdRgb:
    case kPsdLab: return 3;
    case kPsdCmyk: return 4;
    default: return 0;
    }
}

bool IsShownDepth(std::uint16_t mode, std::uint16_t depth)
{
    return depth == 8 || depth == 16 || (depth == 32 && mode == kPsdRgb);
}

std::uint64_t BytesPerRow(std::uint16_t depth, std::uint32_t width)
{
    switch (depth) {
    case 1: return (std::uint64_t{width} + 7) / 8;
    case 8: return width;
    case 16: return 2 * std::uint64_t{width};
    case 32: return 4 * std::uint64_t{width};
    default: return 0;
    }
}

// A 32-bit float sample: the square root lifts the linear values towards the screen's
// curve. Values below 0 and NaN are black, values above 1 full.
std::uint8_t FloatSample(const std::uint8_t* p)
{
    const float v = std::bit_cast<float>(LoadBig32(p));
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    const float root = static_cast<float>(std::sqrt(static_cast<double>(v)));
    return static_cast<std::uint8_t>(static_cast<int>(root * 255.0f) & 0xFF);
}

std::uint8_t Cmyk8Channel(float ink, float black)
{
    const float covered = std::min(1.0f, ink * (1.0f - black) + black);
    return static_cast<std::uint8_t>(std::trunc((1.0 - static_cast<double>(covered)) * 255.0 + 0.5));
}

std::uint8_t Cmyk16Channel(float ink, float black)
{
    const float covered = std::min(1.0f, (1.0f - black) * ink + black);
    return static_cast<std::uint8_t>(std::round((1.0f - covered) * 255.0f));
}

LabGridTable ComputeLabGrid()
{
    // CIE L*a*b* (D65 white) to XYZ, then to linear sRGB with the primaries of
    // IEC 61966-2-1, clipped, and raised to a plain 1/2.2 power.
    constexpr double kWhiteX = 0.95047;
    constexpr double kWhiteY = 1.0;
    constexpr double kWhiteZ = 1.08883;
    constexpr double kDelta = 6.0 / 29.0;
    const auto inverse = [](double t) { return t > kDelta ? t * t * t : 3.0 * kDelta * kDelta * (t - 4.0 / 29.0); };
    const auto encode = [](double c) { return 255.0 * std::pow(std::clamp(c, 0.0, 1.0), 1.0 / 2.2); };

    LabGridTable grid{};
    for (int ib = 0; ib < 17; ++ib) {
        for (int ia = 0; ia < 17; ++ia) {
            for (int iL = 0; iL < 17; ++iL) {
                const double L = std::min(16 * iL, 255) * 100.0 / 255.0;
                const double a = std::min(16 * ia, 255) - 128.0;
                const double b = std::min(16 * ib, 255) - 128.0;
                const double fy = (L + 16.0) / 116.0;
                const double X = kWhiteX * inverse(fy + a / 500.0);
                const double Y = kWhiteY * inverse(fy);
                const double Z = kWhiteZ * inverse(fy - b / 200.0);
                auto& point = grid[static_cast<std::size_t>(iL + 17 * ia + 289 * ib)];
                point[0] = encode(3.2406 * X - 1.5372 * Y - 0.4986 * Z);
                point[1] = encode(-0.9689 * X + 1.8758 * Y + 0.0415 * Z);
                point[2] = encode(0.0557 * X - 0.2040 * Y + 1.0570 * Z);
            }
        }
    }
    return grid;
}

} // namespace

HRESULT PsdImageReader::ReadPsdHeader()
{
    std::uint8_t header[26];
    if (!source_.Read(header) || std::memcmp(header, "8BPS", 4) != 0)
        return E_FAIL;
    channels = LoadBig16(header + 12);
    height = LoadBig32(header + 14);
    width = LoadBig32(header + 18);
    depth = LoadBig16(header + 22);
    colorMode = LoadBig16(header + 24);
    return S_OK;
}

HRESULT PsdImageReader::SkipPsdSections()
{
    for (int section = 0; section < 3; ++section) {
        std::uint32_t length = 0;
        if (!source_.ReadBig32(length) || !source_.Skip(length))
            return E_FAIL;
    }
    return source_.ReadBig16(compression) ? S_OK : E_FAIL;
}

namespace {

// The bytes of one plane's stream, a block of the file read ahead in pieces. Several of
// these walk the file at once, one per plane.
class PlaneBytes
{
public:
    explicit PlaneBytes(const ByteReader& block) : block_(block) {}

    // The next byte, or -1 when the stream or the file ends.
    int Next()
    {
        if (at_ == filled_ && !Refill())
            return -1;
        return buffer_[at_++];
    }

    // Up to `count` bytes; fewer when the stream or the file ends.
    std::size_t Take(std::uint8_t* out, std::size_t count)
    {
        std::size_t total = 0;
        while (total < count) {
            if (at_ == filled_ && !Refill())
                break;
            const std::size_t n = std::min(count - total, filled_ - at_);
            std::memcpy(out + total, buffer_.data() + at_, n);
            at_ += n;
            total += n;
        }
        return total;
    }

private:
    bool Refill()
    {
        if (buffer_.empty())
            buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(block_.Remaining(), 1 << 16)));
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block_.Remaining(), buffer_.size()));
        at_ = 0;
        filled_ = want > 0 && block_.Read(std::span(buffer_.data(), want)) ? want : 0;
        return filled_ > 0;
    }

    ByteReader block_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

// One PackBits stream decoded a piece at a time into a plane of `planeSize` bytes. A run
// may go on across rows; one that would go past the end of the plane, or input that ends
// before the plane is full, is damage.
class PackBitsStream
{
public:
    PackBitsStream(PlaneBytes& in, std::uint64_t planeSize) : in_(in), left_(planeSize) {}

    // The next `count` bytes of the plane; false on damage.
    bool Fill(std::uint8_t* out, std::size_t count)
    {
        while (count > 0) {
            if (literal_ > 0) {
                const std::size_t n = std::min(literal_, count);
                if (in_.Take(out, n) != n)
                    return false;
                literal_ -= n;
                out += n;
                count -= n;
            } else if (repeat_ > 0) {
                const std::size_t n = std::min(repeat_, count);
                std::memset(out, value_, n);
                repeat_ -= n;
                out += n;
                count -= n;
            } else if (!StartRun()) {
                return false;
            }
        }
        return true;
    }

private:
    bool StartRun()
    {
        const int header = in_.Next();
        if (header < 0)
            return false;
        std::size_t run = 0;
        if (header < 128) {
            run = static_cast<std::size_t>(header) + 1;
            literal_ = run;
        } else if (header > 128) {
            run = 257 - static_cast<std::size_t>(header);
            const int value = in_.Next();
            if (value < 0)
                return false;
            value_ = static_cast<std::uint8_t>(value);
            repeat_ = run;
        }
        // 128 is a no-op.
        if (run > left_)
            return false;
        left_ -= run;
        return true;
    }

    PlaneBytes& in_;
    std::uint64_t left_;
    std::size_t literal_ = 0;
    std::size_t repeat_ = 0;
    std::uint8_t value_ = 0;
};

// One row of pixels from the same row of each plane used.
void ComposeRow(std::uint16_t colorMode, std::uint16_t depth, const std::uint8_t* const* planes, std::uint32_t width,
                std::uint8_t* out)
{
    const std::size_t step = depth / 8; // bytes per sample; the high-order byte comes first
    const std::uint8_t* p0 = planes[0];
    const std::uint8_t* p1 = planes[1];
    const std::uint8_t* p2 = planes[2];
    const std::uint8_t* p3 = planes[3];
    if (colorMode == kPsdRgb && depth == 8) {
        // The common layout in a loop of its own, which the compiler turns into vector code:
        // the general loop below decides the layout again at every pixel.
        for (std::size_t i = 0; i < width; ++i, out += 4) {
            out[0] = p2[i];
            out[1] = p1[i];
            out[2] = p0[i];
            out[3] = 0;
        }
        return;
    }
    for (std::size_t i = 0, s = 0; i < width; ++i, s += step, out += 4) {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        if (colorMode == kPsdRgb && depth == 32) {
            red = FloatSample(p0 + s);
            green = FloatSample(p1 + s);
            blue = FloatSample(p2 + s);
        } else if (colorMode == kPsdRgb) {
            red = p0[s];
            green = p1[s];
            blue = p2[s];
        } else if (colorMode == kPsdLab) {
            const auto rgb = LabToRgb(p0[s], p1[s], p2[s]);
            const auto truncate = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
            red = truncate(rgb[0]);
            green = truncate(rgb[1]);
            blue = truncate(rgb[2]);
        } else {
            // Stored inverted: the largest value means no ink.
            const auto ink = [&](const std::uint8_t* plane) {
                return depth == 8 ? static_cast<float>(255 - plane[s]) * 0.003921569f
                                  : static_cast<float>(255 - plane[s]) / 255.0f;
            };
            const float k = ink(p3);
            const auto channel = depth == 8 ? Cmyk8Channel : Cmyk16Channel;
            red = channel(ink(p0), k);
            green = channel(ink(p1), k);
            blue = channel(ink(p2), k);
        }
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        out[3] = 0;
    }
}

} // namespace

HRESULT PsdImageReader::ReadPsdRows(PhotoRowSink& sink)
{
    const std::size_t used = PlanesUsedBy(colorMode);
    if (used == 0 || !IsShownDepth(colorMode, depth) || channels < used || width == 0 || height == 0)
        return E_FAIL;
    if (compression != 0 && compression != 1)
        return E_FAIL;
    if (const HRESULT hr = CheckPhotoSize(width, height); FAILED(hr))
        return hr;
    const std::uint64_t rowBytes = BytesPerRow(depth, width);
    const auto size = CheckedProduct(rowBytes, height);
    if (!size)
        return E_OUTOFMEMORY;
    channelSize = *size;

    // Where each plane's stream starts, and how long it is.
    std::vector<std::uint64_t> starts(used, 0);
    std::vector<std::uint64_t> lengths(used, channelSize);
    const std::uint64_t dataStart = source_.Position();
    // A file cut short in its last plane shows the rest of that plane black, as a cut file
    // does. One that lacks the planes before it holds a header, not a photo: decoding it
    // would invent every pixel at the cost of a whole photo.
    const auto planesBeforeLast = CheckedProduct(channelSize, used - 1);
    if (compression == 0 && (!planesBeforeLast || *planesBeforeLast > source_.Remaining()))
        return E_FAIL;
    if (compression == 0) {
        // The planes follow one another; a short file leaves the rest of them black.
        for (std::size_t k = 0; k < used; ++k) {
            const auto offset = CheckedProduct(channelSize, k);
            const auto start = offset ? CheckedSum(dataStart, *offset) : std::nullopt;
            starts[k] = start.value_or(std::numeric_limits<std::uint64_t>::max());
        }
    } else {
        // A table of channels × height row lengths comes first, channel by channel; each
        // channel's compressed bytes are the sum of its rows' lengths, and the channels'
        // bytes follow one another.
        const std::uint64_t tableBytes = std::uint64_t{channels} * height * 2;
        if (tableBytes > source_.Remaining())
            return E_FAIL;
        std::uint8_t chunk[8192];
        for (std::size_t k = 0; k < used; ++k) {
            lengths[k] = 0;
            for (std::uint64_t left = std::uint64_t{height} * 2; left > 0;) {
                const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof chunk));
                if (!source_.Read(std::span(chunk, n)))
                    return E_FAIL;
                for (std::size_t i = 0; i < n; i += 2)
                    lengths[k] += LoadBig16(chunk + i);
                left -= n;
            }
        }
        std::uint64_t start = dataStart + tableBytes;
        for (std::size_t k = 0; k < used; ++k) {
            if (lengths[k] == 0 || lengths[k] > source_.Size() - start)
                return E_FAIL;
            starts[k] = start;
            start += lengths[k];
        }
    }

    // One row of each plane and one of pixels, besides each plane's read-ahead.
    const auto rowsBytes = CheckedProduct(rowBytes + 4 * std::uint64_t{width}, used + 1);
    if (!rowsBytes || !FitsInMemory(*rowsBytes + used * (1 << 16)))
        return E_OUTOFMEMORY;
    if (const HRESULT hr = sink.Begin(width, height, width, height); FAILED(hr))
        return hr;
    PixelBytes planeRows;
    PixelBytes pixelRow;
    if (FAILED(AllocateGuarded(planeRows, rowBytes * used, true)) ||
        FAILED(AllocateGuarded(pixelRow, 4 * std::uint64_t{width}, false)))
        return E_OUTOFMEMORY;
    std::vector<PlaneBytes> inputs;
    std::vector<PackBitsStream> streams;
    inputs.reserve(used);
    streams.reserve(used);
    const std::uint8_t* rows[4] = {};
    for (std::size_t k = 0; k < used; ++k) {
        inputs.emplace_back(source_.Block(starts[k], lengths[k]));
        streams.emplace_back(inputs.back(), channelSize);
        rows[k] = planeRows.data() + k * rowBytes;
    }
    const auto rowSize = static_cast<std::size_t>(rowBytes);

    for (std::uint32_t y = 0; y < height; ++y) {
        if (sink.StopRequested())
            return E_ABORT;
        std::size_t got = 0;
        for (std::size_t k = 0; k < used; ++k) {
            auto* row = planeRows.data() + k * rowSize;
            if (compression == 1) {
                if (!streams[k].Fill(row, rowSize))
                    return E_FAIL;
                got += rowSize;
            } else {
                const std::size_t n = inputs[k].Take(row, rowSize);
                std::memset(row + n, 0, rowSize - n);
                got += n;
            }
        }
        ComposeRow(colorMode, depth, rows, width, pixelRow.data());
        if (got == 0) {
            // Raw data that has ended for every plane: the remaining rows are all alike.
            sink.TakeRows(y, height - y, pixelRow.data(), 0);
            break;
        }
        sink.TakeRows(y, 1, pixelRow.data(), 0);
    }
    return S_OK;
}

HRESULT ReadPsdImage(ByteSource& source, PhotoRowSink& sink)
{
    PsdImageReader reader(source);
    HRESULT hr = reader.ReadPsdHeader();
    if (SUCCEEDED(hr))
        hr = reader.SkipPsdSections();
    if (SUCCEEDED(hr))
        hr = reader.ReadPsdRows(sink);
    return hr;
}

HRESULT ReadPsdImage(const std::filesystem::path& path, PhotoRowSink& sink)
{
    if (path.empty())
        return E_FAIL;
    FileByteSource source(path);
    if (!source.IsOpen())
        return E_FAIL;
    return ReadPsdImage(source, sink);
}

bool DecodePackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize)
{
    SpanByteSource source(std::span(in, inSize));
    PlaneBytes bytes{ByteReader(source)};
    PackBitsStream stream(bytes, outSize);
    return stream.Fill(out, outSize);
}

const LabGridTable& LabGrid()
{
    static const LabGridTable grid = ComputeLabGrid();
    return grid;
}

std::array<double, 3> LabToRgb(float L, float a, float b)
{
    L = std::clamp(L, 0.0f, 255.0f);
    a = std::clamp(a, 0.0f, 255.0f);
    b = std::clamp(b, 0.0f, 255.0f);
    const int iL = std::min(static_cast<int>(L / 16.0f), 15);
    const int ia = std::min(static_cast<int>(a / 16.0f), 15);
    const int ib = std::min(static_cast<int>(b / 16.0f), 15);
    const float fL = (L - 16.0f * static_cast<float>(iL)) / 16.0f;
    const float fa = (a - 16.0f * static_cast<float>(ia)) / 16.0f;
    const float fb = (b - 16.0f * static_cast<float>(ib)) / 16.0f;

    const LabGridTable& grid = LabGrid();
    std::array<double, 3> rgb{0.0, 0.0, 0.0};
    for (int corner = 0; corner < 8; ++corner) {
        const int dL = corner & 1;
        const int da = (corner >> 1) & 1;
        const int db = (corner >> 2) & 1;
        const float weight = (dL ? fL : 1.0f - fL) * (da ? fa : 1.0f - fa) * (db ? fb : 1.0f - fb);
        const auto& point = grid[static_cast<std::size_t>((iL + dL) + 17 * (ia + da) + 289 * (ib + db))];
        for (int c = 0; c < 3; ++c)
            rgb[static_cast<std::size_t>(c)] += static_cast<double>(weight) * point[static_cast<std::size_t>(c)];
    }
    return rgb;
}

#include "image/JpegDcColour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The library's YCbCr to RGB conversion: fixed point with 16 fraction bits.
struct YccTables
{
    std::array<int, 256> crR{};
    std::array<int, 256> cbB{};
    std::array<std::int64_t, 256> crG{};
    std::array<std::int64_t, 256> cbG{};

    YccTables()
    {
        constexpr std::int64_t half = std::int64_t{1} << 15;
        const auto fix = [](double x) { return static_cast<std::int64_t>(x * 65536.0 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const std::int64_t x = i - 128;
            crR[static_cast<std::size_t>(i)] = static_cast<int>((fix(1.40200) * x + half) >> 16);
            cbB[static_cast<std::size_t>(i)] = static_cast<int>((fix(1.77200) * x + half) >> 16);
            crG[static_cast<std::size_t>(i)] = -fix(0.71414) * x;
            cbG[static_cast<std::size_t>(i)] = -fix(0.34414) * x + half;
        }
    }

    void Convert(int y, int cb, int cr, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
    {
        const auto clamp = [](std::int64_t v) {
            return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
        };
        r = clamp(y + crR[static_cast<std::size_t>(cr)]);
        g = clamp(y + ((cbG[static_cast<std::size_t>(cb)] + crG[static_cast<std::size_t>(cr)]) >> 16));
        b = clamp(y + cbB[static_cast<std::size_t>(cb)]);
    }
};

} // namespace

std::size_t ComponentsOf(JpegDcColour colour)
{
    switch (colour) {
    case JpegDcColour::Gray: return 1;
    case JpegDcColour::YCbCr:
    case JpegDcColour::Rgb: return 3;
    case JpegDcColour::Cmyk:
    case JpegDcColour::Ycck: return 4;
    }
    return 0;
}

namespace {

// The library's limit of an inverse transform's output to the sample range: the value is
// centred on 128, and values past the range wrap round as in the library's table.
std::uint8_t LimitSample(std::int64_t value)
{
    const auto index = static_cast<int>(value & 1023);
    if (index < 128)
        return static_cast<std::uint8_t>(index + 128);
    if (index < 512)
        return 255;
    if (index < 896)
        return 0;
    return static_cast<std::uint8_t>(index - 896);
}

// The limit of the two-by-two transform's output: there the library clamps to the sample
// range, however far past it the value lies.
std::uint8_t ClampSample(std::int64_t value)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value + 128, 0, 255));
}

// Rounded division by 2^bits, as the library's fixed point does it.
std::int64_t Descale(std::int64_t value, int bits)
{
    return (value + (std::int64_t{1} << (bits - 1))) >> bits;
}

// The weights of coefficients 1, 3, 5 and 7 in the two-point transform, with 13 fraction
// bits: sqrt(2) times sums of the cosines of k·π/16, with the signs that fold eight points
// into two.
constexpr std::array<std::int64_t, 4> kOddWeights{29692, -10426, 6967, -5906};
constexpr std::array<int, 5> kTaps{0, 1, 3, 5, 7};

} // namespace

std::uint8_t BlockMean(std::int16_t coefficient, int quant)
{
    return LimitSample((static_cast<int>(coefficient) * quant + 4) >> 3);
}

void ReducedBlock2x2(const std::array<std::int16_t, 64>& coefficients, const std::array<std::int16_t, 64>& quant,
                     std::uint8_t* out, std::size_t stride)
{
    // Columns first, into two rows of a work area with two more bits of precision; then the
    // two rows, with the transform's division by 8 folded into the last rounding.
    std::array<std::array<int, 8>, 2> work{};
    for (const int column : kTaps) {
        const auto at = [&](int row) {
            const auto i = static_cast<std::size_t>(row * 8 + column);
            return std::int64_t{coefficients[i]} * quant[i];
        };
        const std::int64_t even = at(0) << 15;
        std::int64_t odd = 0;
        for (std::size_t k = 0; k < 4; ++k)
            odd += kOddWeights[k] * at(kTaps[k + 1]);
        work[0][static_cast<std::size_t>(column)] = static_cast<int>(Descale(even + odd, 13));
        work[1][static_cast<std::size_t>(column)] = static_cast<int>(Descale(even - odd, 13));
    }
    for (std::size_t row = 0; row < 2; ++row) {
        const std::int64_t even = std::int64_t{work[row][0]} << 15;
        std::int64_t odd = 0;
        for (std::size_t k = 0; k < 4; ++k)
            odd += kOddWeights[k] * work[row][static_cast<std::size_t>(kTaps[k + 1])];
        out[row * stride] = ClampSample(Descale(even + odd, 20));
        out[row * stride + 1] = ClampSample(Descale(even - odd, 20));
    }
}

void ComposeRow(JpegDcColour colour, const std::vector<std::vector<std::uint8_t>>& lines, std::uint32_t width,
                std::uint8_t* out)
{
    static const YccTables ycc;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        const std::uint8_t c0 = lines[0][x];
        switch (colour) {
        case JpegDcColour::Gray:
            out[0] = out[1] = out[2] = c0;
            out[3] = 255;
            break;
        case JpegDcColour::Rgb:
            out[0] = lines[2][x];
            out[1] = lines[1][x];
            out[2] = c0;
            out[3] = 255;
            break;
        case JpegDcColour::YCbCr:
            ycc.Convert(c0, lines[1][x], lines[2][x], out[2], out[1], out[0]);
            out[3] = 255;
            break;
        case JpegDcColour::Cmyk:
            out[0] = c0;
            out[1] = lines[1][x];
            out[2] = lines[2][x];
            out[3] = lines[3][x];
            break;
        case JpegDcColour::Ycck: {
            std::uint8_t r = 0, g = 0, b = 0;
            ycc.Convert(c0, lines[1][x], lines[2][x], r, g, b);
            out[0] = static_cast<std::uint8_t>(255 - r);
            out[1] = static_cast<std::uint8_t>(255 - g);
            out[2] = static_cast<std::uint8_t>(255 - b);
            out[3] = lines[3][x];
            break;
        }
        }
    }
}

void ConvertInvertedCmykRow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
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

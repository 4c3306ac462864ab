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

std::uint8_t BlockMean(std::int16_t coefficient, int quant)
{
    const int product = static_cast<int>(coefficient) * quant;
    const int mean = (product + 4) >> 3;
    const int index = mean & 1023;
    if (index < 128)
        return static_cast<std::uint8_t>(index + 128);
    if (index < 512)
        return 255;
    if (index < 896)
        return 0;
    return static_cast<std::uint8_t>(index - 896);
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

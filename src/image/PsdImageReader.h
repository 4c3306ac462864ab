#pragma once
// The merged image of a Photoshop file, read by our own code: header, three skipped
// sections, then the channel planes (raw or PackBits), read row by row, each plane from
// its own place in the file, and converted to 32-bit pixels as the rows come.

#include "image/ThumbnailBuilder.h"
#include "platform/ByteSource.h"
#include "platform/WinResult.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

enum PsdColorMode : std::uint16_t { kPsdRgb = 3, kPsdCmyk = 4, kPsdLab = 9 };

// One decode. Each step returns S_OK, E_FAIL for a damaged or unsupported file, or
// E_OUTOFMEMORY when a buffer does not fit.
class PsdImageReader
{
public:
    explicit PsdImageReader(ByteSource& source) : source_(source) {}

    // The 26 header bytes; only the signature is judged here.
    HRESULT ReadPsdHeader();
    // Steps over the colour-mode data, image resources and layers, then reads the
    // compression method.
    HRESULT SkipPsdSections();
    // The planes the colour mode uses, raw or PackBits, row by row, each row converted to
    // blue, green, red and a zero byte and handed to `sink`. Files of other modes or
    // depths, with too few channels or other compression methods are refused first.
    HRESULT ReadPsdRows(PhotoRowSink& sink);

    std::uint16_t channels = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint16_t depth = 0;
    std::uint16_t colorMode = 0;
    std::uint16_t compression = 0;
    std::uint64_t channelSize = 0;

private:
    ByteReader source_;
};

// Reads the whole image of the file (or of `source`) into `sink`.
HRESULT ReadPsdImage(const std::filesystem::path& path, PhotoRowSink& sink);
HRESULT ReadPsdImage(ByteSource& source, PhotoRowSink& sink);

// Decodes one PackBits stream until `out` is full. False when a run would go past the end
// of `out` or the input ends before `out` is full.
bool DecodePackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize);

// L*a*b* to sRGB through a 17 × 17 × 17 table, indexed iL + 17 × ia + 289 × ib, each point
// red, green, blue in 0…255.
using LabGridTable = std::array<std::array<double, 3>, 17 * 17 * 17>;
const LabGridTable& LabGrid();
// L, a, b as stored (each 0…255); red, green, blue interpolated trilinearly in 0…255.
std::array<double, 3> LabToRgb(float L, float a, float b);

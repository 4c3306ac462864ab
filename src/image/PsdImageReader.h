#pragma once
// The merged image of a Photoshop file, read by our own code: header, three skipped
// sections, then the channel planes (raw or PackBits), read row by row, each plane from
// its own place in the file, and converted to 32-bit pixels as the rows come.

#include "image/ThumbnailBuilder.h"
#include "platform/WinResult.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

// The bytes the reader walks through: a file or a block of memory, behind one interface so
// that both go through the same reading code.
class PsdByteSource
{
public:
    virtual ~PsdByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual std::uint64_t Position() const = 0;
    // Moves to an absolute position no further than Size().
    virtual bool Seek(std::uint64_t position) = 0;
    // Reads up to `count` bytes; returns how many were read.
    virtual std::size_t Read(std::uint8_t* out, std::size_t count) = 0;
    // Reads up to `count` bytes at `position`, leaving Position() as it is.
    virtual std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) const = 0;

    std::uint64_t Remaining() const { return Size() - Position(); }
};

class PsdMemorySource final : public PsdByteSource
{
public:
    PsdMemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }
    bool Seek(std::uint64_t position) override;
    std::size_t Read(std::uint8_t* out, std::size_t count) override;
    std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

class PsdFileSource final : public PsdByteSource
{
public:
    // `file` stays owned by the caller; its size is taken once, at the start.
    explicit PsdFileSource(std::FILE* file);
    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }
    bool Seek(std::uint64_t position) override;
    std::size_t Read(std::uint8_t* out, std::size_t count) override;
    std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t count) const override;

private:
    std::FILE* file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

enum PsdColorMode : std::uint16_t { kPsdRgb = 3, kPsdCmyk = 4, kPsdLab = 9 };

// One decode. Each step returns S_OK, E_FAIL for a damaged or unsupported file, or
// E_OUTOFMEMORY when a buffer does not fit.
class PsdImageReader
{
public:
    explicit PsdImageReader(PsdByteSource& source) : source_(source) {}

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
    PsdByteSource& source_;
};

// Reads the whole image of the file (or of `source`) into `sink`.
HRESULT ReadPsdImage(const std::filesystem::path& path, PhotoRowSink& sink);
HRESULT ReadPsdImage(PsdByteSource& source, PhotoRowSink& sink);

// Decodes one PackBits stream until `out` is full. False when a run would go past the end
// of `out` or the input ends before `out` is full.
bool DecodePackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize);

// L*a*b* to sRGB through a 17 × 17 × 17 table, indexed iL + 17 × ia + 289 × ib, each point
// red, green, blue in 0…255.
using LabGridTable = std::array<std::array<double, 3>, 17 * 17 * 17>;
const LabGridTable& LabGrid();
// L, a, b as stored (each 0…255); red, green, blue interpolated trilinearly in 0…255.
std::array<double, 3> LabToRgb(float L, float a, float b);

#pragma once
// The decoded photo: the full-size pixels a decoder produces, and the small thumbnail
// that the preview and the printout draw.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// A byte buffer for a full-size image. It is sized without writing to it, so that the
// pages of a large image are touched only as the decoder fills them (and a refused or
// failed decode never pays for clearing them).
class PixelBytes
{
public:
    // Both return false when the memory cannot be had; the buffer is then empty.
    bool AllocateUninitialized(std::size_t size) { return Allocate(size, false); }
    bool AllocateZeroed(std::size_t size) { return Allocate(size, true); }
    void Clear()
    {
        bytes_.reset();
        size_ = 0;
    }

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t& operator[](std::size_t i) { return bytes_.get()[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return bytes_.get()[i]; }

private:
    struct FreeDeleter
    {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };

    bool Allocate(std::size_t size, bool zeroed)
    {
        Clear();
        if (size == 0)
            return true;
        void* p = zeroed ? std::calloc(size, 1) : std::malloc(size);
        if (!p)
            return false;
        bytes_.reset(static_cast<std::uint8_t*>(p));
        size_ = size;
        return true;
    }

    std::unique_ptr<std::uint8_t[], FreeDeleter> bytes_;
    std::size_t size_ = 0;
};

// Full size, rows from the top, four bytes a pixel: blue, green, red, alpha.
struct DecodedPixels
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelBytes pixels;
};

// 32-bit pixels (blue, green, red, an unused byte), top row first, no row padding.
// Stored as decoded: the Exif orientation is applied when drawing.
struct PhotoThumbnail
{
    std::vector<std::uint8_t> bits;
    std::int32_t thumbnailWidth = 0;
    std::int32_t thumbnailHeight = 0;

    bool IsEmpty() const { return bits.empty(); }
};

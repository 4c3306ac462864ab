#pragma once
// Byte builders for small photo files: TIFF structures in either byte order, JPEG
// segment runs and PSD headers with image resources. Toolkit-free, for every suite.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

enum class ByteOrder { Little, Big };
enum class Ifd { Zero, Exif };

// A byte order as its header mark, in a test's listing.
inline void PrintTo(ByteOrder order, std::ostream* os)
{
    *os << (order == ByteOrder::Little ? "II" : "MM");
}

Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Text(const std::string& text); // the characters' bytes, no terminator
// A path in the temporary folder that no other test program running at the same time uses.
std::filesystem::path TempPath(const std::string& name);
void PutBig16(Bytes& out, std::uint16_t v);
void PutBig32(Bytes& out, std::uint32_t v);

// A TIFF structure: the header, IFD0 at offset 8 and, when it has entries or is asked
// for, the Exif directory behind IFD0's data, pointed to by a 0x8769 entry appended to
// IFD0. Values longer than four bytes go out of line behind their directory. Offsets
// are relative to the first byte of the structure.
class TiffBuilder
{
public:
    explicit TiffBuilder(ByteOrder order = ByteOrder::Little) : order_(order) {}

    // ASCII text; terminated adds the zero byte to the value and its count.
    TiffBuilder& Ascii(Ifd ifd, std::uint16_t tag, const std::string& text, bool terminated = true);
    // Raw bytes with any type whose values are bytes (BYTE, ASCII, SBYTE, UNDEFINED).
    TiffBuilder& ByteValues(Ifd ifd, std::uint16_t tag, std::uint16_t type, const Bytes& bytes);
    TiffBuilder& Shorts(Ifd ifd, std::uint16_t tag, const std::vector<std::uint16_t>& values, std::uint16_t type = 3);
    TiffBuilder& Longs(Ifd ifd, std::uint16_t tag, const std::vector<std::uint32_t>& values, std::uint16_t type = 4);
    // RATIONAL by default; pass 10 for SRATIONAL (words as their 32-bit patterns).
    TiffBuilder& Rationals(Ifd ifd, std::uint16_t tag,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& values, std::uint16_t type = 5);
    // An entry written as given: the value field holds valueField (an offset or the
    // inline value, in the builder's byte order) and no data is laid out for it.
    TiffBuilder& Raw(Ifd ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t valueField);
    // An entry whose value field holds these four bytes exactly (inline values).
    TiffBuilder& RawField(Ifd ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, const Bytes& field);

    // Writes this count instead of the number of entries (the entries stay as built).
    TiffBuilder& DeclaredCount(Ifd ifd, std::uint16_t count);
    // The Exif pointer's type (LONG unless told) or its value, when it should not point
    // at the built Exif directory.
    TiffBuilder& ExifPointerType(std::uint16_t type);
    TiffBuilder& ExifPointerValue(std::uint32_t value);
    // Lays out the Exif directory (and its pointer) even without entries.
    TiffBuilder& WithExifDirectory();

    Bytes Build() const;
    // Where the Exif directory starts in Build()'s output; 0 without one.
    std::uint32_t ExifDirectoryOffset() const;

    void Put16(Bytes& out, std::uint16_t v) const;
    void Put32(Bytes& out, std::uint32_t v) const;

private:
    struct Entry
    {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        Bytes data;       // encoded value bytes
        bool raw = false; // value field given as is
        Bytes field;      // for raw entries: the four bytes of the value field
        bool exifPointer = false;
    };
    struct Directory
    {
        std::vector<Entry> entries;
        int declaredCount = -1;
    };

    Directory& Dir(Ifd ifd) { return ifd == Ifd::Zero ? ifd0_ : exif_; }
    bool HasExif() const { return withExif_ || !exif_.entries.empty(); }
    std::vector<Entry> Ifd0Entries() const;
    static std::uint32_t DirectorySize(const std::vector<Entry>& entries);
    void WriteDirectory(Bytes& out, const std::vector<Entry>& entries, int declaredCount, std::uint32_t start,
                        std::uint32_t exifOffset) const;

    ByteOrder order_;
    Directory ifd0_;
    Directory exif_;
    bool withExif_ = false;
    std::uint16_t exifPointerType_ = 4;
    bool exifPointerOverridden_ = false;
    std::uint32_t exifPointerValue_ = 0;
};

// JPEG pieces. A segment is marker, length (payload + 2) and payload.
Bytes JpegSoi();
Bytes JpegSegment(std::uint16_t marker, const Bytes& payload);
Bytes JpegExifSegment(const Bytes& tiff); // APP1 "Exif\0\0" + TIFF structure
// SOI, the segments, then a DQT segment and EOI as the rest of a tiny image.
Bytes Jpeg(std::initializer_list<Bytes> segments);

// PSD pieces, all big-endian.
struct PsdHeader
{
    std::string signature = "8BPS";
    std::uint16_t version = 1;
    std::uint8_t reservedByte = 0; // written into all six reserved bytes
    std::uint16_t channels = 3;
    std::uint32_t height = 1;
    std::uint32_t width = 1;
    std::uint16_t depth = 8;
    std::uint16_t colorMode = 3;
};
Bytes PsdHeaderBytes(const PsdHeader& header);
// One image-resource block: signature, id, padded Pascal name, size, padded data.
Bytes PsdResource(std::uint16_t id, const Bytes& data, const std::string& name = "",
                  const std::string& signature = "8BIM");
// Header, colour-mode data (length + bytes, padded), the resources section holding the
// blocks, and an empty layer section.
Bytes Psd(const PsdHeader& header, const Bytes& colorData, std::initializer_list<Bytes> resources);

} // namespace fixture

/*
 * Turns calls from the tests into the bytes of small TIFF, JPEG and PSD files, including
 * deliberately inconsistent ones. TiffBuilder encodes values as they are added, in the byte order
 * chosen at construction, and keeps them as entries of two directories. Offsets come into being
 * only in Build(), which works out the size of IFD0 first because the pointer in IFD0 must name a
 * place that is written later. The JPEG and PSD functions work from the inside out: a caller makes
 * segments or resource blocks, and the outer function joins them and adds the surrounding parts.
 */
#include "support/ExifFixtures.h"

#include <unistd.h>

#include <stdexcept>

namespace fixture {

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The process id keeps programs running side by side apart. Within one process the same name gives
// the same path again, and no file is created.
std::filesystem::path TempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

void PutBig16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutBig32(Bytes& out, std::uint32_t v)
{
    PutBig16(out, static_cast<std::uint16_t>(v >> 16));
    PutBig16(out, static_cast<std::uint16_t>(v));
}

void TiffBuilder::Put16(Bytes& out, std::uint16_t v) const
{
    if (order_ == ByteOrder::Big) {
        PutBig16(out, v);
    } else {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
}

// Little-endian puts the low half first and Put16 then swaps within the half, so 0x11223344
// becomes 44 33 22 11.
void TiffBuilder::Put32(Bytes& out, std::uint32_t v) const
{
    if (order_ == ByteOrder::Big) {
        PutBig32(out, v);
    } else {
        Put16(out, static_cast<std::uint16_t>(v));
        Put16(out, static_cast<std::uint16_t>(v >> 16));
    }
}

// The zero byte is part of the count: "Canon" is stored with count 6, or 5 when not terminated.
TiffBuilder& TiffBuilder::Ascii(Ifd ifd, std::uint16_t tag, const std::string& text, bool terminated)
{
    Bytes data = Text(text);
    if (terminated)
        data.push_back(0);
    return ByteValues(ifd, tag, 2, data);
}

// Entries are appended in call order, neither sorted by tag nor merged, so a test can store the
// same tag twice.
TiffBuilder& TiffBuilder::ByteValues(Ifd ifd, std::uint16_t tag, std::uint16_t type, const Bytes& bytes)
{
    Dir(ifd).entries.push_back(Entry{tag, type, static_cast<std::uint32_t>(bytes.size()), bytes, false, {}, false});
    return *this;
}

// The count is in values, not bytes: three values give count 3 and six bytes. Another type changes
// only the label, as the values are still written with 16 bits.
TiffBuilder& TiffBuilder::Shorts(Ifd ifd, std::uint16_t tag, const std::vector<std::uint16_t>& values,
                                 std::uint16_t type)
{
    Bytes data;
    for (const std::uint16_t v : values)
        Put16(data, v);
    Dir(ifd).entries.push_back(Entry{tag, type, static_cast<std::uint32_t>(values.size()), data, false, {}, false});
    return *this;
}

TiffBuilder& TiffBuilder::Longs(Ifd ifd, std::uint16_t tag, const std::vector<std::uint32_t>& values,
                                std::uint16_t type)
{
    Bytes data;
    for (const std::uint32_t v : values)
        Put32(data, v);
    Dir(ifd).entries.push_back(Entry{tag, type, static_cast<std::uint32_t>(values.size()), data, false, {}, false});
    return *this;
}

// One pair counts as one value of eight bytes, so even a single rational goes out of line.
TiffBuilder& TiffBuilder::Rationals(Ifd ifd, std::uint16_t tag,
                                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& values,
                                    std::uint16_t type)
{
    Bytes data;
    for (const auto& [numerator, denominator] : values) {
        Put32(data, numerator);
        Put32(data, denominator);
    }
    Dir(ifd).entries.push_back(Entry{tag, type, static_cast<std::uint32_t>(values.size()), data, false, {}, false});
    return *this;
}

// The word is written in the builder's byte order, which matters for inline values: a SHORT 100 is
// 100 in little-endian but 0x00640000 in big-endian, giving 00 64 00 00.
TiffBuilder& TiffBuilder::Raw(Ifd ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                              std::uint32_t valueField)
{
    Bytes field;
    Put32(field, valueField);
    return RawField(ifd, tag, type, count, field);
}

TiffBuilder& TiffBuilder::RawField(Ifd ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                   const Bytes& field)
{
    // A field of another size would break the 12-byte entry and shift everything behind it away
    // from the computed offsets.
    if (field.size() != 4)
        throw std::invalid_argument("a value field has four bytes");
    Dir(ifd).entries.push_back(Entry{tag, type, count, {}, true, field, false});
    return *this;
}

// Only the written number changes. Sizes and offsets still follow the entries really present.
TiffBuilder& TiffBuilder::DeclaredCount(Ifd ifd, std::uint16_t count)
{
    Dir(ifd).declaredCount = count;
    return *this;
}

TiffBuilder& TiffBuilder::ExifPointerType(std::uint16_t type)
{
    exifPointerType_ = type;
    return *this;
}

// Changes the pointer without creating one: the entry is written only if the Exif directory has
// entries or WithExifDirectory() was called.
TiffBuilder& TiffBuilder::ExifPointerValue(std::uint32_t value)
{
    exifPointerOverridden_ = true;
    exifPointerValue_ = value;
    return *this;
}

TiffBuilder& TiffBuilder::WithExifDirectory()
{
    withExif_ = true;
    return *this;
}

// Works on a copy, so the pointer is not added to ifd0_ and Build() can be called repeatedly.
std::vector<TiffBuilder::Entry> TiffBuilder::Ifd0Entries() const
{
    std::vector<Entry> entries = ifd0_.entries;
    if (HasExif())
        entries.push_back(Entry{0x8769, exifPointerType_, 1, {}, false, {}, true});
    return entries;
}

// Must match what WriteDirectory writes: two bytes of count, 12 per entry, four for the
// next-directory link, then the long values padded to even length. "Canon" with its zero plus the
// Exif pointer gives 2 + 24 + 4 + 6 = 36, so the Exif directory starts at 8 + 36 = 44.
std::uint32_t TiffBuilder::DirectorySize(const std::vector<Entry>& entries)
{
    std::uint32_t size = 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    for (const Entry& e : entries) {
        if (!e.raw && e.data.size() > 4)
            size += static_cast<std::uint32_t>(e.data.size() + (e.data.size() & 1));
    }
    return size;
}

std::uint32_t TiffBuilder::ExifDirectoryOffset() const
{
    return HasExif() ? 8 + DirectorySize(Ifd0Entries()) : 0;
}

// start must be the position in out where this directory begins, as the value offsets are computed
// from it and not from out itself.
void TiffBuilder::WriteDirectory(Bytes& out, const std::vector<Entry>& entries, int declaredCount, std::uint32_t start,
                                 std::uint32_t exifOffset) const
{
    // A negative declaredCount means that none was set. 0 is a valid choice, for a directory that
    // claims to be empty.
    Put16(out, static_cast<std::uint16_t>(declaredCount >= 0 ? declaredCount : static_cast<int>(entries.size())));
    std::uint32_t dataOffset = start + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    Bytes data;
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        // Tested first because the pointer entry carries no data and would otherwise be written as
        // a short value of four zeros.
        if (e.exifPointer) {
            Put32(out, exifPointerOverridden_ ? exifPointerValue_ : exifOffset);
        } else if (e.raw) {
            out.insert(out.end(), e.field.begin(), e.field.end());
        } else if (e.data.size() <= 4) {
            // Short values sit at the start of the field in both byte orders, so a big-endian
            // SHORT 400 is 01 90 00 00.
            Bytes field = e.data;
            field.resize(4, 0);
            out.insert(out.end(), field.begin(), field.end());
        } else {
            // The offset is taken before the value is appended, so it names the value's first
            // byte.
            Put32(out, dataOffset + static_cast<std::uint32_t>(data.size()));
            data.insert(data.end(), e.data.begin(), e.data.end());
            if (data.size() & 1)
                data.push_back(0); // values start on word boundaries
        }
    }
    Put32(out, 0); // no next directory
    out.insert(out.end(), data.begin(), data.end());
}

Bytes TiffBuilder::Build() const
{
    Bytes out;
    if (order_ == ByteOrder::Big)
        out = {'M', 'M'};
    else
        out = {'I', 'I'};
    Put16(out, 42);
    Put32(out, 8);
    // Needed before IFD0 is written, since the pointer entry there holds it. The Exif directory
    // must then follow IFD0 directly to land on this offset.
    const std::uint32_t exifOffset = ExifDirectoryOffset();
    WriteDirectory(out, Ifd0Entries(), ifd0_.declaredCount, 8, exifOffset);
    if (HasExif())
        WriteDirectory(out, exif_.entries, exif_.declaredCount, exifOffset, exifOffset);
    return out;
}

Bytes JpegSoi()
{
    return {0xFF, 0xD8};
}

// The length covers its own two bytes but not the marker, so a payload of 65 bytes gives 67. It
// has 16 bits, which limits the payload to 65533 bytes.
Bytes JpegSegment(std::uint16_t marker, const Bytes& payload)
{
    Bytes out;
    PutBig16(out, marker);
    PutBig16(out, static_cast<std::uint16_t>(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes JpegExifSegment(const Bytes& tiff)
{
    // The TIFF structure starts behind these six bytes, and its offsets count from there, not from
    // the segment.
    return JpegSegment(0xFFE1, Concat({Bytes{'E', 'x', 'i', 'f', 0, 0}, tiff}));
}

Bytes Jpeg(std::initializer_list<Bytes> segments)
{
    Bytes out = JpegSoi();
    for (const Bytes& segment : segments)
        out.insert(out.end(), segment.begin(), segment.end());
    // 65 bytes are one quantization table: a byte for precision and number, then 64 values.
    const Bytes tail = Concat({JpegSegment(0xFFDB, Bytes(65, 1)), Bytes{0xFF, 0xD9}});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// With a four-character signature this gives 26 bytes. Values are written unchecked, so a test can
// ask for a bad signature or version.
Bytes PsdHeaderBytes(const PsdHeader& header)
{
    Bytes out = Text(header.signature);
    PutBig16(out, header.version);
    out.insert(out.end(), 6, header.reservedByte);
    PutBig16(out, header.channels);
    PutBig32(out, header.height);
    PutBig32(out, header.width);
    PutBig16(out, header.depth);
    PutBig16(out, header.colorMode);
    return out;
}

// The length byte counts towards the name's padding: an empty name takes two zero bytes, "ab"
// takes 1 + 2 + 1 = 4. The name must not exceed 255 characters, as its length is a single byte.
Bytes PsdResource(std::uint16_t id, const Bytes& data, const std::string& name, const std::string& signature)
{
    Bytes out = Text(signature);
    PutBig16(out, id);
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    if ((1 + name.size()) & 1)
        out.push_back(0);
    // The size leaves out the padding byte, so a reader has to round an odd size up to reach the
    // next block.
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

Bytes Psd(const PsdHeader& header, const Bytes& colorData, std::initializer_list<Bytes> resources)
{
    Bytes out = PsdHeaderBytes(header);
    PutBig32(out, static_cast<std::uint32_t>(colorData.size()));
    out.insert(out.end(), colorData.begin(), colorData.end());
    if (colorData.size() & 1)
        out.push_back(0);
    // The blocks are joined first because their total length has to stand in front of them.
    const Bytes blocks = [&] {
        Bytes b;
        for (const Bytes& r : resources)
            b.insert(b.end(), r.begin(), r.end());
        return b;
    }();
    PutBig32(out, static_cast<std::uint32_t>(blocks.size()));
    out.insert(out.end(), blocks.begin(), blocks.end());
    PutBig32(out, 0); // layer and mask section
    return out;
}

} // namespace fixture

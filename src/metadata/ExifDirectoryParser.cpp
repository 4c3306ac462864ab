#include "metadata/ExifDirectoryParser.h"

#include "platform/ByteOrder.h"

#include <algorithm>

namespace {

// Sorted, so that a lookup is a binary search.
constexpr std::array<std::uint16_t, 38> kWantedTags = {
    0x010F, 0x0110, 0x0112, 0x0131, 0x0132, 0x013B, 0x8298, 0x829A, 0x829D, 0x8769, 0x8822, 0x8825, 0x8827,
    0x8830, 0x9000, 0x9003, 0x9004, 0x9204, 0x9207, 0x9208, 0x9209, 0x920A, 0xA002, 0xA003, 0xA402, 0xA403,
    0xA405, 0xA407, 0xA408, 0xA409, 0xA40A, 0xA40C, 0xA430, 0xA431, 0xA432, 0xA433, 0xA434, 0xA435,
};
static_assert(std::is_sorted(kWantedTags.begin(), kWantedTags.end()));

constexpr std::uint32_t kEntrySize = 12;

// Bytes per value of the numeric types held one word per value; 0 for the others.
std::uint32_t NumericValueSize(std::uint16_t type)
{
    switch (type) {
    case kTypeByte:
    case kTypeSByte: return 1;
    case kTypeShort:
    case kTypeSShort: return 2;
    case kTypeLong:
    case kTypeSLong:
    // Writers store the Exif and GPS pointers with the IFD type as often as with LONG;
    // dropping them would lose every shooting value, so they are read as LONG.
    case kTypeIfd: return 4;
    default: return 0;
    }
}

} // namespace

bool IsWantedTag(std::uint16_t tag)
{
    return std::binary_search(kWantedTags.begin(), kWantedTags.end(), tag);
}

std::optional<TiffHeader> ReadTiffHeader(const ByteReader& tiff)
{
    std::array<std::uint8_t, 8> raw{};
    if (!tiff.ReadAt(0, raw))
        return std::nullopt;
    TiffHeader header;
    header.byteOrder = {raw[0], raw[1]};
    const bool intel = raw[0] == 'I' && raw[1] == 'I';
    const bool motorola = raw[0] == 'M' && raw[1] == 'M';
    if (!intel && !motorola)
        return std::nullopt;
    header.magic = Load16(raw.data() + 2, intel);
    if (header.magic != 42)
        return std::nullopt;
    header.ifd0Offset = Load32(raw.data() + 4, intel);
    return header;
}

std::uint16_t ExifDirectoryParser::Get16(const std::uint8_t* p) const
{
    return Load16(p, littleEndian_);
}

std::uint32_t ExifDirectoryParser::Get32(const std::uint8_t* p) const
{
    return Load32(p, littleEndian_);
}

bool ExifDirectoryParser::ReadValue(std::uint32_t offset, std::uint32_t length)
{
    return tiff_.ReadAt(offset, std::span(valueBuffer_.data(), length));
}

std::optional<ExifDirectory> ExifDirectoryParser::ParseDirectory(std::uint32_t offset, ExifDirectoryKind kind)
{
    const std::uint64_t start = offset;
    std::array<std::uint8_t, 2> countBytes{};
    if (!tiff_.ReadAt(start, countBytes))
        return std::nullopt;
    const std::uint16_t count = Get16(countBytes.data());
    if (count > ExifLimits::kMaxEntries)
        return std::nullopt;

    ExifDirectory directory;
    directory.kind = kind;
    directory.entryCount = count;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::array<std::uint8_t, kEntrySize> raw{};
        if (!tiff_.ReadAt(start + 2 + std::uint64_t{kEntrySize} * index, raw))
            return std::nullopt; // a directory cut short is not trusted at all
        if (!IsWantedTag(Get16(raw.data())))
            continue;
        ExifEntry entry = DecodeEntry(raw.data());
        if (entry.type != 0)
            directory.entries.push_back(std::move(entry));
    }
    return directory;
}

std::optional<ExifDirectoryList> ExifDirectoryParser::ReadDirectories(std::uint32_t ifd0Offset)
{
    std::optional<ExifDirectory> ifd0 = ParseDirectory(ifd0Offset, ExifDirectoryKind::Ifd0);
    if (!ifd0)
        return std::nullopt;

    ExifDirectoryList list;
    list.push_back(std::move(*ifd0));
    const auto& entries = list.front().entries;
    const auto pointer = std::find_if(entries.begin(), entries.end(),
                                      [](const ExifEntry& e) { return e.tag == ExifTag::kExifPointer; });
    if (pointer != entries.end() && !pointer->noData && !pointer->values.empty() && pointer->values[0] != 0) {
        std::optional<ExifDirectory> exif = ParseDirectory(pointer->values[0], ExifDirectoryKind::ExifIfd);
        if (exif)
            list.push_back(std::move(*exif));
    }
    return list;
}

// Returns an entry with type 0 when the type is not one that is kept.
ExifEntry ExifDirectoryParser::DecodeEntry(const std::uint8_t* raw)
{
    ExifEntry entry;
    entry.tag = Get16(raw);
    entry.type = Get16(raw + 2);
    entry.count = Get32(raw + 4);
    const std::uint8_t* valueField = raw + 8;

    switch (entry.type) {
    case kTypeAscii:
    case kTypeUndefined: DecodeBytes(entry, valueField); break;
    case kTypeRational:
    case kTypeSRational: DecodeRationals(entry, Get32(valueField)); break;
    default:
        if (const std::uint32_t size = NumericValueSize(entry.type))
            DecodeNumbers(entry, valueField, size);
        else
            entry.type = 0; // FLOAT, DOUBLE, unknown: not kept
        break;
    }
    return entry;
}

void ExifDirectoryParser::DecodeBytes(ExifEntry& entry, const std::uint8_t* valueField)
{
    if (entry.count == 0) {
        entry.noData = true;
        return;
    }
    if (entry.count <= 4) {
        entry.bytes.assign(valueField, valueField + entry.count);
        return;
    }
    if (entry.count > ExifLimits::kMaxValueBytes)
        entry.count = ExifLimits::kMaxTextBytes;
    if (!ReadValue(Get32(valueField), entry.count)) {
        entry.noData = true;
        return;
    }
    entry.bytes.assign(valueBuffer_.begin(), valueBuffer_.begin() + entry.count);
}

void ExifDirectoryParser::DecodeNumbers(ExifEntry& entry, const std::uint8_t* valueField, std::uint32_t valueSize)
{
    if (entry.count == 0) {
        entry.noData = true;
        return;
    }
    const std::uint64_t total = std::uint64_t{entry.count} * valueSize;
    const std::uint8_t* data = valueField;
    if (total > 4) {
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, ExifLimits::kMaxValueBytes));
        if (!ReadValue(Get32(valueField), length)) {
            entry.noData = true;
            return;
        }
        data = valueBuffer_.data();
        entry.count = length / valueSize;
    }
    entry.values.resize(entry.count);
    for (std::uint32_t i = 0; i < entry.count; ++i) {
        const std::uint8_t* p = data + std::size_t{i} * valueSize;
        entry.values[i] = valueSize == 1 ? *p : valueSize == 2 ? Get16(p) : Get32(p);
    }
}

void ExifDirectoryParser::DecodeRationals(ExifEntry& entry, std::uint32_t valueOffset)
{
    if (entry.count == 0) {
        entry.noData = true;
        return;
    }
    // The whole declared array must lie inside the file; of a huge one only what the value
    // buffer holds is read, like the other numeric arrays.
    const std::uint64_t total = std::uint64_t{entry.count} * 8;
    if (valueOffset > tiff_.Size() || total > tiff_.Size() - valueOffset) {
        entry.noData = true;
        return;
    }
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, ExifLimits::kMaxValueBytes));
    if (!ReadValue(valueOffset, length)) {
        entry.noData = true;
        return;
    }
    entry.count = length / 8;
    entry.values.resize(std::size_t{entry.count} * 2);
    for (std::size_t i = 0; i < entry.values.size(); ++i)
        entry.values[i] = Get32(valueBuffer_.data() + i * 4);
}

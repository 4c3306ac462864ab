#pragma once
// Reads IFD0 and the Exif sub-directory of a located TIFF structure into raw entries,
// keeping only the wanted tags and bounding every count and length.

#include "metadata/ExifDirectory.h"
#include "platform/ByteSource.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ExifLimits {
inline constexpr std::uint16_t kMaxEntries = 256;     // entries in one directory
inline constexpr std::uint32_t kMaxValueBytes = 8192; // bytes read for one value
inline constexpr std::uint32_t kMaxTextBytes = 8191;  // a text longer than kMaxValueBytes is cut to this
} // namespace ExifLimits

namespace ExifTag {
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kOrientation = 0x0112;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kExposureTime = 0x829A;
inline constexpr std::uint16_t kFNumber = 0x829D;
inline constexpr std::uint16_t kExifPointer = 0x8769;
inline constexpr std::uint16_t kExposureProgram = 0x8822;
inline constexpr std::uint16_t kIsoSpeedRatings = 0x8827;
inline constexpr std::uint16_t kDateTimeOriginal = 0x9003;
inline constexpr std::uint16_t kDateTimeDigitized = 0x9004;
inline constexpr std::uint16_t kExposureBiasValue = 0x9204;
inline constexpr std::uint16_t kMeteringMode = 0x9207;
inline constexpr std::uint16_t kFocalLength = 0x920A;
inline constexpr std::uint16_t kExposureMode = 0xA402;
inline constexpr std::uint16_t kWhiteBalance = 0xA403;
inline constexpr std::uint16_t kFocalLengthIn35mmFilm = 0xA405;
inline constexpr std::uint16_t kLensMake = 0xA433;
inline constexpr std::uint16_t kLensModel = 0xA434;
} // namespace ExifTag

// The tags whose entries are kept, in whichever directory they stand.
bool IsWantedTag(std::uint16_t tag);

// The eight bytes that open a TIFF structure.
struct TiffHeader
{
    std::array<std::uint8_t, 2> byteOrder{};
    std::uint16_t magic = 0;
    std::uint32_t ifd0Offset = 0;

    bool IsLittleEndian() const { return byteOrder[0] == 'I' && byteOrder[1] == 'I'; }
};

// Reads the header at the start of a TIFF structure; none when it cannot be read whole, its
// byte-order mark is neither "II" nor "MM", or its magic number is not 42 (BigTIFF's 43
// included).
std::optional<TiffHeader> ReadTiffHeader(const ByteReader& tiff);

// One TIFF structure, read through a reader whose positions count from the structure's
// header; numbers follow the header's byte order. All state lives in the object, so reads
// on different sources may run side by side.
class ExifDirectoryParser
{
public:
    ExifDirectoryParser(const ByteReader& tiff, bool littleEndian) : tiff_(tiff), littleEndian_(littleEndian) {}

    // None when the directory is unreadable: its count or one of its entries lies
    // outside the source, or it declares more than kMaxEntries entries.
    std::optional<ExifDirectory> ParseDirectory(std::uint32_t offset, ExifDirectoryKind kind);

    // IFD0, then the Exif directory it points to when that one is readable; none when
    // IFD0 is unreadable.
    std::optional<ExifDirectoryList> ReadDirectories(std::uint32_t ifd0Offset);

private:
    ExifEntry DecodeEntry(const std::uint8_t* raw);
    void DecodeNumbers(ExifEntry& entry, const std::uint8_t* valueField, std::uint32_t valueSize);
    void DecodeRationals(ExifEntry& entry, std::uint32_t valueOffset);
    void DecodeBytes(ExifEntry& entry, const std::uint8_t* valueField);
    // Reads length bytes (at most kMaxValueBytes) at offset into valueBuffer_.
    bool ReadValue(std::uint32_t offset, std::uint32_t length);
    std::uint16_t Get16(const std::uint8_t* p) const;
    std::uint32_t Get32(const std::uint8_t* p) const;

    ByteReader tiff_;
    bool littleEndian_;
    std::array<std::uint8_t, ExifLimits::kMaxValueBytes> valueBuffer_{};
};

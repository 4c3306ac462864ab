#pragma once
// The raw metadata of one photo: IFD0 and the Exif sub-directory, holding only the
// entries of the wanted tags, with their values in host byte order.

#include <cstdint>
#include <vector>

enum class ExifDirectoryKind : std::uint8_t { Ifd0 = 1, ExifIfd = 3 };

enum ExifFieldType : std::uint16_t {
    kTypeByte = 1,
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
    kTypeSByte = 6,
    kTypeUndefined = 7,
    kTypeSShort = 8,
    kTypeSLong = 9,
    kTypeSRational = 10,
    kTypeIfd = 13,
};

struct ExifEntry
{
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    // Numeric types: one word per value, zero-extended; two per rational (numerator,
    // denominator). Empty for texts and when noData is set.
    std::vector<std::uint32_t> values;
    // ASCII and UNDEFINED: the stored bytes, nothing appended. Empty otherwise.
    std::vector<std::uint8_t> bytes;
    bool noData = false;
};

struct ExifDirectory
{
    ExifDirectoryKind kind = ExifDirectoryKind::Ifd0;
    std::uint16_t entryCount = 0;   // as declared in the file
    std::vector<ExifEntry> entries; // kept entries, in file order
};

// IFD0 first, then the Exif directory when it could be read.
using ExifDirectoryList = std::vector<ExifDirectory>;

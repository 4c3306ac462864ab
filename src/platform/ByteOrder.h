#pragma once
// Numbers stored in a file, read byte by byte so that neither the host's byte order nor
// the alignment of the bytes matters.

#include <cstdint>

inline constexpr std::uint16_t LoadBig16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline constexpr std::uint32_t LoadBig32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline constexpr std::uint16_t LoadLittle16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline constexpr std::uint32_t LoadLittle32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// In the byte order a TIFF header names.
inline constexpr std::uint16_t Load16(const std::uint8_t* p, bool littleEndian)
{
    return littleEndian ? LoadLittle16(p) : LoadBig16(p);
}

inline constexpr std::uint32_t Load32(const std::uint8_t* p, bool littleEndian)
{
    return littleEndian ? LoadLittle32(p) : LoadBig32(p);
}

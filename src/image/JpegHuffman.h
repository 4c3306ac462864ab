#pragma once
// Reading a scan's entropy-coded data as the library reads it: the bits with the stuffed
// bytes dropped, the markers that end the data or its restart intervals, and the Huffman
// tables of the DC differences.

#include "platform/ByteSource.h"

#include <array>
#include <cstdint>

// A Huffman table as a table segment defines it: the number of codes of each length 1…16 and
// the symbols in code order.
struct HuffmanDefinition
{
    bool defined = false;
    std::array<std::uint8_t, 17> counts{};
    std::array<std::uint8_t, 256> values{};
};

// A DC Huffman table as the library derives it: the largest code of each length and the
// offset from a code to its symbol's place.
struct DcTable
{
    std::array<std::int32_t, 18> maxCode{};
    std::array<std::int32_t, 18> valueOffset{};
    std::array<std::uint8_t, 256> values{};
};

// False where the library refuses the table: more codes of a length than fit, or a DC
// difference longer than 15 bits.
bool DeriveDcTable(const HuffmanDefinition& definition, DcTable& table);

// The compressed data of one scan from `position` of `stream`: bytes stuffed after 0xFF
// dropped, reading stopped at the first marker. Needing a bit beyond that marker is the
// damage the library refuses (its decoder would otherwise invent the rest).
class ScanBits
{
public:
    ScanBits(const ByteReader& stream, std::uint64_t position) : bytes_(stream, position) {}

    // At least n (at most 57) bits are buffered; false when the data ends first.
    bool Ensure(int n)
    {
        if (count_ < n)
            Fill();
        return count_ >= n;
    }
    int Count() const { return count_; }
    std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(buffer_ >> (64 - n)); }
    void Drop(int n)
    {
        buffer_ <<= n;
        count_ -= n;
    }

    // At the end of a restart interval: the bits left are padding, and the next marker should
    // be restart marker `expected` (0…7). A marker out of sequence is handled as the library's
    // default resynchronisation does: stepped over when it is far from the expected one, read
    // past when it is just behind it; when it is just ahead the interval is given up, which is
    // damage, and the answer is false. On success `expected` moves on to the next number.
    bool Restart(int& expected);

private:
    void Fill();
    // The next marker at or after the reading position, anything before it stepped over; the
    // end of the stream reads as an end-of-image marker, as the library's sources say.
    int NextMarker();

    ByteStream bytes_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    int marker_ = 0; // a marker met and not yet consumed
};

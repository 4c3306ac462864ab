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

// How many bits a table looks at at once.
inline constexpr int kHuffmanLookahead = 10;
// And how many an AC table's look for stepping over several coefficients at once takes.
inline constexpr int kSkipLookahead = 12;

// A Huffman table as the library derives it (the largest code of each length and the offset
// from a code to its symbol's place), with a table of the next kHuffmanLookahead bits that
// gives a code, and where they fit its extra bits too, in one look.
struct HuffmanTable
{
    // A symbol's meaning in the table's kind: AC symbols are a run of zeros and a size, DC
    // symbols a size alone.
    static constexpr std::uint8_t kEndOfBlock = 0xFF; // in `run`

    struct Entry
    {
        std::int16_t value = 0; // the coefficient (or DC difference) when `extra` is 0
        std::uint8_t length =
            0; // the bits to drop: the code's, and its value's when they fit; 0 when the code is longer than the look
        std::uint8_t run = 0;   // zeros before the coefficient, or kEndOfBlock
        std::uint8_t extra = 0; // the value's bits still to read, when they did not fit
    };

    // What the next kSkipLookahead bits hold of whole AC codes with their values, up to and
    // with an end of block, for stepping over them in one look.
    struct Skip
    {
        std::uint8_t bits = 0;    // the bits they take; 0 where not even the first fits
        std::uint8_t advance = 0; // the coefficients they step over, zeros of runs included
        std::uint8_t before = 0;  // the same without the last but an end of block
        std::uint8_t ends = 0;    // 1 where they end with the end of the block
    };

    std::array<std::int32_t, 18> maxCode{};
    std::array<std::int32_t, 18> valueOffset{};
    std::array<std::uint8_t, 256> values{};
    std::array<Entry, 1u << kHuffmanLookahead> fast{};
    std::array<Skip, 1u << kSkipLookahead> skip{}; // AC tables only
};

// False where the library refuses the table: more codes of a length than fit, or, for a DC
// table, a difference longer than 15 bits.
bool DeriveHuffmanTable(const HuffmanDefinition& definition, bool dc, HuffmanTable& table);

// A value of `size` bits read as JPEG stores coefficients: the lower half of the range stands
// for negative numbers.
inline int ExtendValue(std::uint32_t bits, int size)
{
    const auto r = static_cast<int>(bits);
    return r < (1 << (size - 1)) ? r - (1 << size) + 1 : r;
}

// The compressed data of one scan from `position` of `stream`: bytes stuffed after 0xFF
// dropped, reading stopped at the first marker. Needing a bit beyond that marker is the
// damage the library refuses (its decoder would otherwise invent the rest).
class ScanBits
{
public:
    // `origin` is the place of the byte at `position` in the data with its stuffed bytes
    // dropped, so that readers started at different places count the same bits alike.
    ScanBits(const ByteReader& stream, std::uint64_t position, std::uint64_t origin = 0)
        : bytes_(stream, position), taken_(origin)
    {
    }

    // The place of the next bit in the data with its stuffed bytes dropped.
    std::uint64_t BitPosition() const { return taken_ * 8 - static_cast<std::uint64_t>(count_); }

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

    // The AC coefficients of a block of a sequential scan, read and dropped: one look-up for
    // as many as the next kSkipLookahead bits hold, else one a coefficient where the code and
    // its value fit the look. False where the data ends first.
    bool SkipAc(const HuffmanTable& ac);
    // The same, handing each coefficient on as put(k, value), k its place in zigzag order
    // (past 63 where damage runs beyond the block).
    template <typename Put>
    bool ReadAc(const HuffmanTable& ac, Put&& put);

private:
    // The most bits one look-up can take: a code of the look's width and a value of 15 bits.
    static constexpr int kLongestLook = kHuffmanLookahead + 15;

    // The next coefficient's run and value the careful way, near the end of the data or for
    // a code longer than the look; the state is in the members while it runs.
    bool CarefulAc(const HuffmanTable& ac, std::uint64_t& buffer, int& count, int& run, int& value);
    // The next coefficient's run (kEndOfBlock at the end of the block) and value, from the
    // bit buffer kept in locals by the caller.
    bool NextAc(const HuffmanTable& ac, std::uint64_t& buffer, int& count, int& run, int& value);

    void Fill();
    // The same for a caller that keeps the buffer in locals.
    void Fill(std::uint64_t& buffer, int& count)
    {
        buffer_ = buffer;
        count_ = count;
        Fill();
        buffer = buffer_;
        count = count_;
    }
    // The next marker at or after the reading position, anything before it stepped over; the
    // end of the stream reads as an end-of-image marker, as the library's sources say.
    int NextMarker();

    ByteStream bytes_;
    std::uint64_t taken_ = 0; // data bytes taken into the buffer, counted from the origin
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    int marker_ = 0; // a marker met and not yet consumed
};

// The next symbol's run and value through `table`: for a DC table the run is 0 and the value
// the difference; for an AC table a run of kEndOfBlock ends the block. A code longer than 16
// bits is no code: the library warns, reads 17 bits and takes symbol 0. False when the data
// ends before the symbol or its value does.
inline bool DecodeHuffman(ScanBits& bits, const HuffmanTable& table, bool dc, int& run, int& value)
{
    bits.Ensure(kHuffmanLookahead);
    const HuffmanTable::Entry& entry = table.fast[bits.Peek(kHuffmanLookahead)];
    if (entry.length != 0 && entry.length + entry.extra <= bits.Count()) {
        bits.Drop(entry.length);
        run = entry.run;
        if (entry.extra == 0) {
            value = entry.value;
            return true;
        }
        value = ExtendValue(bits.Peek(entry.extra), entry.extra);
        bits.Drop(entry.extra);
        return true;
    }
    bits.Ensure(17);
    const int available = bits.Count();
    int symbol = -1;
    for (int length = 1; length <= 17; ++length) {
        if (length > available)
            return false;
        const auto code = static_cast<std::int32_t>(bits.Peek(length));
        if (code <= table.maxCode[static_cast<std::size_t>(length)]) {
            bits.Drop(length);
            symbol = length == 17 ? 0
                                  : table.values[static_cast<std::size_t>(
                                        (code + table.valueOffset[static_cast<std::size_t>(length)]) & 0xFF)];
            break;
        }
    }
    int size = 0;
    if (dc) {
        run = 0;
        size = symbol;
    } else {
        run = symbol >> 4;
        size = symbol & 15;
        if (size == 0 && run != 15)
            run = HuffmanTable::kEndOfBlock;
    }
    value = 0;
    if (size != 0) {
        if (!bits.Ensure(size))
            return false;
        value = ExtendValue(bits.Peek(size), size);
        bits.Drop(size);
    }
    return true;
}

inline bool ScanBits::CarefulAc(const HuffmanTable& ac, std::uint64_t& buffer, int& count, int& run, int& value)
{
    buffer_ = buffer;
    count_ = count;
    const bool ok = DecodeHuffman(*this, ac, false, run, value);
    buffer = buffer_;
    count = count_;
    return ok;
}

// The bit buffer is kept in locals by the callers: the look-up table's bytes could
// otherwise alias it, and every coefficient would store and reload it.
inline bool ScanBits::NextAc(const HuffmanTable& ac, std::uint64_t& buffer, int& count, int& run, int& value)
{
    if (count < kLongestLook)
        Fill(buffer, count);
    const HuffmanTable::Entry entry = ac.fast[buffer >> (64 - kHuffmanLookahead)];
    run = entry.run;
    value = entry.value;
    if (entry.length == 0 || count < kLongestLook)
        return CarefulAc(ac, buffer, count, run, value);
    buffer <<= entry.length;
    count -= entry.length;
    if (entry.extra != 0) {
        value = ExtendValue(static_cast<std::uint32_t>(buffer >> (64 - entry.extra)), entry.extra);
        buffer <<= entry.extra;
        count -= entry.extra;
    }
    return true;
}

template <typename Put>
bool ScanBits::ReadAc(const HuffmanTable& ac, Put&& put)
{
    std::uint64_t buffer = buffer_;
    int count = count_;
    for (int k = 1; k < 64; ++k) {
        int run = 0;
        int value = 0;
        if (!NextAc(ac, buffer, count, run, value))
            return false;
        if (run == HuffmanTable::kEndOfBlock)
            break;
        k += run;
        put(k, value);
    }
    buffer_ = buffer;
    count_ = count;
    return true;
}

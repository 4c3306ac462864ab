#include "image/JpegHuffman.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// The look-up entries of one code: every pattern of the look's width that starts with it.
void EnterCode(HuffmanTable& table, bool dc, int length, std::int32_t code, std::uint8_t symbol)
{
    HuffmanTable::Entry entry;
    entry.length = static_cast<std::uint8_t>(length);
    int size = dc ? symbol : symbol & 15;
    if (!dc) {
        entry.run = static_cast<std::uint8_t>(symbol >> 4);
        if (size == 0 && symbol >> 4 != 15)
            entry.run = HuffmanTable::kEndOfBlock;
    }
    const int spare = kHuffmanLookahead - length;
    const auto first = static_cast<std::size_t>(code) << spare;
    for (int tail = 0; tail < (1 << spare); ++tail) {
        HuffmanTable::Entry at = entry;
        if (size != 0 && size <= spare) {
            at.value = static_cast<std::int16_t>(ExtendValue(static_cast<std::uint32_t>(tail >> (spare - size)), size));
            at.length = static_cast<std::uint8_t>(length + size);
        } else {
            at.extra = static_cast<std::uint8_t>(size);
        }
        table.fast[first + static_cast<std::size_t>(tail)] = at;
    }
}

// The skip entries of an AC table from its entries of single codes: the codes and values
// that lie whole in each pattern of the skip look's width, one after the other.
void EnterSkips(HuffmanTable& table)
{
    constexpr std::uint32_t kMask = (1u << kSkipLookahead) - 1;
    for (std::uint32_t pattern = 0; pattern <= kMask; ++pattern) {
        HuffmanTable::Skip skip;
        int taken = 0;
        int advance = 0;
        while (taken < kSkipLookahead) {
            // The next codes' bits at the top of a look, the bits past the pattern zero: an
            // entry whose code and value lie inside the pattern depends on none of those.
            const std::uint32_t rest = (pattern << taken) & kMask;
            const HuffmanTable::Entry& entry = table.fast[rest >> (kSkipLookahead - kHuffmanLookahead)];
            const int used = entry.length + entry.extra;
            if (entry.length == 0 || taken + used > kSkipLookahead)
                break;
            taken += used;
            if (entry.run == HuffmanTable::kEndOfBlock) {
                skip.ends = 1;
                skip.before = static_cast<std::uint8_t>(advance);
                break;
            }
            skip.before = static_cast<std::uint8_t>(advance);
            advance += entry.run + 1;
        }
        skip.bits = static_cast<std::uint8_t>(taken);
        skip.advance = static_cast<std::uint8_t>(advance);
        table.skip[pattern] = skip;
    }
}

} // namespace

bool DeriveHuffmanTable(const HuffmanDefinition& definition, bool dc, HuffmanTable& table)
{
    table = HuffmanTable{};
    int p = 0;
    std::int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = definition.counts[static_cast<std::size_t>(length)];
        if (p + count > 256)
            return false;
        table.valueOffset[static_cast<std::size_t>(length)] = p - code;
        p += count;
        code += count;
        if (code >= (std::int32_t{1} << length))
            return false;
        table.maxCode[static_cast<std::size_t>(length)] = count ? code - 1 : -1;
        code <<= 1;
    }
    table.maxCode[17] = std::numeric_limits<std::int32_t>::max();
    for (int i = 0; i < p; ++i) {
        if (dc && definition.values[static_cast<std::size_t>(i)] > 15)
            return false;
    }
    table.values = definition.values;
    // Every code is now known to fit its length, so its patterns lie inside the look-up table.
    p = 0;
    code = 0;
    for (int length = 1; length <= kHuffmanLookahead; ++length) {
        const int count = definition.counts[static_cast<std::size_t>(length)];
        for (int i = 0; i < count; ++i, ++code, ++p)
            EnterCode(table, dc, length, code, definition.values[static_cast<std::size_t>(p)]);
        code <<= 1;
    }
    if (!dc)
        EnterSkips(table);
    return true;
}

void ScanBits::Fill()
{
    // Whole bytes straight from the stream's window while none of them is 0xFF: eight read
    // at once where none of those is, as many of them taken as the buffer has room for.
    const std::span<const std::uint8_t> window = marker_ == 0 ? bytes_.Window() : std::span<const std::uint8_t>();
    if (window.size() >= 8 && count_ <= 56) {
        std::uint64_t word = 0;
        std::memcpy(&word, window.data(), sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        const std::uint64_t inverted = ~word; // a zero byte where the data holds 0xFF
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            const int room = (64 - count_) / 8;
            buffer_ |= (word >> (64 - 8 * room)) << (64 - count_ - 8 * room);
            count_ += 8 * room;
            bytes_.Take(static_cast<std::size_t>(room));
            taken_ += static_cast<std::uint64_t>(room);
            return;
        }
    }
    std::size_t used = 0;
    while (count_ <= 56 && used < window.size() && window[used] != 0xFF) {
        buffer_ |= std::uint64_t{window[used]} << (56 - count_);
        count_ += 8;
        ++used;
    }
    bytes_.Take(used);
    taken_ += used;
    // A stuffed byte, a marker, or the window's end, a byte at a time.
    while (count_ <= 56 && marker_ == 0) {
        int c = bytes_.Next();
        if (c == 0xFF) {
            do
                c = bytes_.Next();
            while (c == 0xFF);
            if (c != 0) {
                marker_ = c < 0 ? 0xD9 : c;
                return;
            }
            c = 0xFF;
        } else if (c < 0) {
            marker_ = 0xD9;
            return;
        }
        buffer_ |= std::uint64_t{static_cast<std::uint8_t>(c)} << (56 - count_);
        count_ += 8;
        ++taken_;
    }
}

int ScanBits::NextMarker()
{
    while (marker_ == 0) {
        int c = bytes_.Next();
        while (c >= 0 && c != 0xFF)
            c = bytes_.Next();
        while (c == 0xFF)
            c = bytes_.Next();
        if (c < 0)
            marker_ = 0xD9;
        else if (c != 0)
            marker_ = c;
    }
    return marker_;
}

bool ScanBits::Restart(int& expected)
{
    buffer_ = 0;
    count_ = 0;
    int marker = NextMarker();
    for (;;) {
        if (marker == 0xD0 + expected) {
            marker_ = 0;
            break;
        }
        enum { ReadOn, StepOver, GiveUp } action = ReadOn;
        if (marker < 0xC0)
            action = StepOver;
        else if (marker < 0xD0 || marker > 0xD7)
            action = GiveUp;
        else if (marker == 0xD0 + ((expected + 1) & 7) || marker == 0xD0 + ((expected + 2) & 7))
            action = GiveUp;
        else if (marker == 0xD0 + ((expected - 1) & 7) || marker == 0xD0 + ((expected - 2) & 7))
            action = StepOver;
        if (action == GiveUp)
            return false;
        marker_ = 0;
        if (action == ReadOn)
            break;
        marker = NextMarker();
    }
    expected = (expected + 1) & 7;
    return true;
}

bool ScanBits::SkipAc(const HuffmanTable& ac)
{
    std::uint64_t buffer = buffer_;
    int count = count_;
    for (int k = 1; k < 64;) {
        if (count < kLongestLook)
            Fill(buffer, count);
        // Several codes at once where all of them lie in the bits at hand and the block goes
        // on after every one but the last.
        const HuffmanTable::Skip skip = ac.skip[buffer >> (64 - kSkipLookahead)];
        if (skip.bits != 0 && skip.bits <= count && k + skip.before < 64) {
            buffer <<= skip.bits;
            count -= skip.bits;
            if (skip.ends != 0)
                break;
            k += skip.advance;
            continue;
        }
        int run = 0;
        int value = 0;
        if (!NextAc(ac, buffer, count, run, value))
            return false;
        if (run == HuffmanTable::kEndOfBlock)
            break;
        k += run + 1;
    }
    buffer_ = buffer;
    count_ = count;
    return true;
}

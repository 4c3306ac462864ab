#include "image/JpegHuffman.h"

#include <limits>

bool DeriveDcTable(const HuffmanDefinition& definition, DcTable& table)
{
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
        if (definition.values[static_cast<std::size_t>(i)] > 15)
            return false;
    }
    table.values = definition.values;
    return true;
}

void ScanBits::Fill()
{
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

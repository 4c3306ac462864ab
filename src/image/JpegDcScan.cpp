#include "image/JpegDcScan.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// The whole stream read from a given offset, in pieces, without disturbing the library's
// own reading of it.
class StreamBytes
{
public:
    StreamBytes(const JpegSource& source, std::uint64_t offset) : source_(source), offset_(offset) {}

    // The next byte, or -1 at the end of the stream.
    int Next()
    {
        if (at_ == filled_ && !Refill())
            return -1;
        return buffer_[at_++];
    }

    // Moves past `count` bytes; false when the stream ends first.
    bool Skip(std::uint64_t count)
    {
        while (count > 0) {
            if (at_ == filled_ && !Refill())
                return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, filled_ - at_));
            at_ += n;
            count -= n;
        }
        return true;
    }

    // Moves to the next 0xFF byte and past it; false when the stream ends first.
    bool SkipPastFF()
    {
        for (;;) {
            if (at_ == filled_ && !Refill())
                return false;
            const void* hit = std::memchr(buffer_ + at_, 0xFF, filled_ - at_);
            if (hit) {
                at_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer_) + 1;
                return true;
            }
            at_ = filled_;
        }
    }

    // Where the next byte comes from.
    std::uint64_t Offset() const { return offset_ - (filled_ - at_); }

private:
    bool Refill()
    {
        at_ = 0;
        filled_ = 0;
        if (!source_.file) {
            if (offset_ >= source_.size)
                return false;
            filled_ = std::min(sizeof buffer_, source_.size - static_cast<std::size_t>(offset_));
            std::memcpy(buffer_, source_.data + offset_, filled_);
        } else {
            const ssize_t got = ::pread(::fileno(source_.file), buffer_, sizeof buffer_, static_cast<off_t>(offset_));
            if (got <= 0)
                return false;
            filled_ = static_cast<std::size_t>(got);
        }
        offset_ += filled_;
        return true;
    }

    const JpegSource& source_;
    std::uint64_t offset_;
    std::uint8_t buffer_[16384];
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

// The content of one marker segment, read through a budget so that nothing reads past it.
class SegmentBytes
{
public:
    SegmentBytes(StreamBytes& bytes, std::uint32_t length) : bytes_(bytes), left_(length) {}

    std::uint32_t Left() const { return left_; }
    // Where the segment ends in the stream.
    std::uint64_t EndOffset() const { return bytes_.Offset() + left_; }

    // The next byte, or -1 past the segment's end or the stream's.
    int Next()
    {
        if (left_ == 0)
            return -1;
        --left_;
        return bytes_.Next();
    }

    int Next16()
    {
        const int high = Next();
        const int low = Next();
        return (high < 0 || low < 0) ? -1 : (high << 8) | low;
    }

private:
    StreamBytes& bytes_;
    std::uint32_t left_;
};

enum class StreamShape { Whole, EndsInScan, CutShort, TooManyScans };

// Walks the markers of the whole stream and steps over the compressed data of every scan
// without decoding it, handing each marker segment's content to `visit(marker, content)`.
// A stream cut inside a marker segment is refused as a fully decoded one would be, and so
// is one with too many scans. The stream may end between two segments. Whether a stream
// that ends inside a scan's data lacks only its end marker or was cut short only decoding
// that scan can tell.
template <typename Visit>
StreamShape WalkJpegStream(const JpegSource& source, Visit&& visit)
{
    auto bytes = std::make_unique<StreamBytes>(source, 0);
    if (bytes->Next() != 0xFF || bytes->Next() != 0xD8)
        return StreamShape::CutShort;
    int scans = 0;
    int code = -1; // a marker already found by the scan before
    for (;;) {
        if (code < 0) {
            int c = bytes->Next();
            if (c < 0)
                return StreamShape::Whole;
            // Anything between segments but fill bytes and markers is damage the library
            // would step over; only the markers matter here.
            while (c != 0xFF) {
                if ((c = bytes->Next()) < 0)
                    return StreamShape::Whole;
            }
            while (c == 0xFF) {
                if ((c = bytes->Next()) < 0)
                    return StreamShape::CutShort;
            }
            code = c;
        }
        const int marker = code;
        code = -1;
        if (marker == 0xD9) {
            visit(marker, nullptr);
            return StreamShape::Whole;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const int high = bytes->Next();
        const int low = bytes->Next();
        if (low < 0)
            return StreamShape::CutShort;
        const int length = (high << 8) | low;
        if (length < 2)
            return StreamShape::CutShort;
        SegmentBytes content(*bytes, static_cast<std::uint32_t>(length - 2));
        visit(marker, &content);
        if (!bytes->Skip(content.Left()))
            return StreamShape::CutShort;
        if (marker != 0xDA)
            continue;
        if (++scans > kMaxJpegScans)
            return StreamShape::TooManyScans;
        // The compressed data runs up to the next marker that is neither a stuffed zero nor
        // a restart marker.
        for (;;) {
            if (!bytes->SkipPastFF())
                return StreamShape::EndsInScan;
            int c = bytes->Next();
            while (c == 0xFF)
                c = bytes->Next();
            if (c < 0)
                return StreamShape::EndsInScan;
            if (c != 0x00 && !(c >= 0xD0 && c <= 0xD7)) {
                code = c;
                break;
            }
        }
    }
}

// A DC Huffman table as the library derives it: the largest code of each length and the
// offset from a code to its symbol's place.
struct DcTable
{
    std::array<std::int32_t, 18> maxCode{};
    std::array<std::int32_t, 18> valueOffset{};
    std::array<std::uint8_t, 256> values{};
};

struct HuffmanSource
{
    bool defined = false;
    std::array<std::uint8_t, 17> counts{};
    std::array<std::uint8_t, 256> values{};
};

// False where the library refuses the table: more codes of a length than fit, or a DC
// difference longer than 15 bits.
bool DeriveDcTable(const HuffmanSource& source, DcTable& table)
{
    std::array<std::int32_t, 257> codes{};
    int p = 0;
    std::int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = source.counts[static_cast<std::size_t>(length)];
        if (p + count > 256)
            return false;
        table.valueOffset[static_cast<std::size_t>(length)] = p - code;
        for (int i = 0; i < count; ++i)
            codes[static_cast<std::size_t>(p++)] = code++;
        if (code >= (std::int32_t{1} << length))
            return false;
        table.maxCode[static_cast<std::size_t>(length)] = count ? code - 1 : -1;
        code <<= 1;
    }
    table.maxCode[17] = std::numeric_limits<std::int32_t>::max();
    for (int i = 0; i < p; ++i) {
        if (source.values[static_cast<std::size_t>(i)] > 15)
            return false;
    }
    table.values = source.values;
    return true;
}

struct FrameComponent
{
    int id = 0;
    int h = 1;
    int v = 1;
    int quantTable = 0;
    int quant = 0; // the DC quantizer, as the library's inverse transform multiplies by it
    bool latched = false;
    int dcBits = -1; // the approximation the DC coefficients are known to; -1 before any scan
    std::uint32_t widthInBlocks = 0;
    std::uint32_t heightInBlocks = 0;
};

struct ScanPlan
{
    std::uint64_t dataOffset = 0;
    int count = 0;
    std::array<int, 4> components{}; // indices into the frame, in the scan's order
    std::array<DcTable, 4> tables{}; // each component's DC table, for first scans
    int ah = 0;
    int al = 0;
    std::uint32_t restartInterval = 0;
};

constexpr int kMaxPlannedScans = 8;

// Reads the segments up to the scan that gives every component its DC coefficient, keeping
// what those scans need. Any layout the library would read differently from the plain
// reading here, or refuse, leaves the stream to the library: `usable` turns false.
class DcPlanner
{
public:
    bool usable = true;
    bool complete = false;
    std::vector<FrameComponent> components;
    std::vector<ScanPlan> scans;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int maxH = 1;
    int maxV = 1;

    void Segment(int marker, SegmentBytes* content)
    {
        if (!usable || complete)
            return;
        switch (marker) {
        case 0xC2: ReadFrame(*content); break;
        case 0xC4: ReadHuffman(*content); break;
        case 0xDB: ReadQuant(*content); break;
        case 0xDD: ReadRestart(*content); break;
        case 0xDA: ReadScan(*content); break;
        case 0xD9: usable = false; break; // the image ends before its block means
        default:
            // Application data and comments are skipped by the library as here; every other
            // frame type, arithmetic coding or a second start of image is not ours to read.
            if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
                usable = false;
            break;
        }
    }

private:
    void ReadFrame(SegmentBytes& in)
    {
        if (sawFrame_) {
            usable = false;
            return;
        }
        sawFrame_ = true;
        const int precision = in.Next();
        const int h = in.Next16();
        const int w = in.Next16();
        const int n = in.Next();
        if (precision != 8 || h <= 0 || w <= 0 || n < 1 || n > 4 || in.Left() != static_cast<std::uint32_t>(n * 3)) {
            usable = false;
            return;
        }
        width = static_cast<std::uint32_t>(w);
        height = static_cast<std::uint32_t>(h);
        for (int i = 0; i < n; ++i) {
            FrameComponent c;
            c.id = in.Next();
            const int sampling = in.Next();
            c.quantTable = in.Next();
            c.h = sampling >> 4;
            c.v = sampling & 15;
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable < 0 || c.quantTable > 3) {
                usable = false;
                return;
            }
            for (const FrameComponent& other : components) {
                if (other.id == c.id)
                    usable = false; // the library renames repeated identifiers
            }
            components.push_back(c);
            maxH = std::max(maxH, c.h);
            maxV = std::max(maxV, c.v);
        }
        for (FrameComponent& c : components) {
            // A block of a sampled component must cover whole pixels of the reduced image.
            if (maxH % c.h != 0 || maxV % c.v != 0)
                usable = false;
            c.widthInBlocks = static_cast<std::uint32_t>(
                (std::uint64_t{width} * static_cast<unsigned>(c.h) + 8u * static_cast<unsigned>(maxH) - 1) /
                (8u * static_cast<unsigned>(maxH)));
            c.heightInBlocks = static_cast<std::uint32_t>(
                (std::uint64_t{height} * static_cast<unsigned>(c.v) + 8u * static_cast<unsigned>(maxV) - 1) /
                (8u * static_cast<unsigned>(maxV)));
        }
    }

    void ReadHuffman(SegmentBytes& in)
    {
        while (in.Left() > 16) {
            const int index = in.Next();
            HuffmanSource table;
            table.defined = true;
            int count = 0;
            for (int l = 1; l <= 16; ++l) {
                table.counts[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(in.Next());
                count += table.counts[static_cast<std::size_t>(l)];
            }
            if (count > 256 || static_cast<std::uint32_t>(count) > in.Left()) {
                usable = false;
                return;
            }
            for (int i = 0; i < count; ++i)
                table.values[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(in.Next());
            if (index >= 0 && index <= 3)
                dc_[static_cast<std::size_t>(index)] = table;
            else if (!(index >= 0x10 && index <= 0x13))
                usable = false;
        }
        if (in.Left() != 0)
            usable = false;
    }

    void ReadQuant(SegmentBytes& in)
    {
        while (in.Left() > 0) {
            const int n = in.Next();
            const int precision = n >> 4;
            const std::uint32_t size = precision ? 128u : 64u;
            if (n < 0 || precision > 1 || (n & 15) > 3 || in.Left() < size) {
                usable = false;
                return;
            }
            // The first value in zigzag order is the DC quantizer; the library keeps it as a
            // signed 16-bit multiplier.
            const int first = precision ? in.Next16() : in.Next();
            quant_[static_cast<std::size_t>(n & 15)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(first));
            quantDefined_[static_cast<std::size_t>(n & 15)] = true;
            for (std::uint32_t i = precision ? 2u : 1u; i < size; ++i)
                in.Next();
        }
    }

    void ReadRestart(SegmentBytes& in)
    {
        const int interval = in.Next16();
        if (in.Left() != 0 || interval < 0)
            usable = false;
        else
            restartInterval_ = static_cast<std::uint32_t>(interval);
    }

    void ReadScan(SegmentBytes& in)
    {
        const int n = in.Next();
        if (!sawFrame_ || n < 1 || n > 4 || in.Left() != static_cast<std::uint32_t>(n * 2 + 3) ||
            scans.size() >= kMaxPlannedScans) {
            usable = false;
            return;
        }
        ScanPlan scan;
        scan.count = n;
        std::array<int, 4> dcTable{};
        int previous = -1;
        for (int i = 0; i < n; ++i) {
            const int id = in.Next();
            const int tables = in.Next();
            int found = -1;
            for (std::size_t c = 0; c < components.size(); ++c) {
                if (components[c].id == id)
                    found = static_cast<int>(c);
            }
            // Components in the frame's order, each once: the only order the library reads
            // the same way in every version.
            if (found <= previous) {
                usable = false;
                return;
            }
            previous = found;
            scan.components[static_cast<std::size_t>(i)] = found;
            dcTable[static_cast<std::size_t>(i)] = tables >> 4;
        }
        const int ss = in.Next();
        const int se = in.Next();
        const int approximation = in.Next();
        scan.ah = approximation >> 4;
        scan.al = approximation & 15;
        scan.restartInterval = restartInterval_;
        // Only DC scans before every block mean is known; an AC scan there would change
        // the chroma the library interpolates at this size.
        if (ss != 0 || se != 0 || scan.al > 13 || (scan.ah != 0 && scan.al != scan.ah - 1)) {
            usable = false;
            return;
        }
        int blocksInMcu = 0;
        for (int i = 0; i < n; ++i) {
            FrameComponent& c = components[static_cast<std::size_t>(scan.components[static_cast<std::size_t>(i)])];
            blocksInMcu += c.h * c.v;
            if (scan.ah == 0 ? c.dcBits >= 0 : c.dcBits != scan.ah) {
                usable = false;
                return;
            }
            c.dcBits = scan.al;
            if (!c.latched) {
                // The library takes a component's quantizers as they stand at its first scan.
                if (!quantDefined_[static_cast<std::size_t>(c.quantTable)]) {
                    usable = false;
                    return;
                }
                c.quant = quant_[static_cast<std::size_t>(c.quantTable)];
                c.latched = true;
            }
            if (scan.ah == 0) {
                const HuffmanSource& source = dc_[static_cast<std::size_t>(dcTable[static_cast<std::size_t>(i)] & 3)];
                if (dcTable[static_cast<std::size_t>(i)] > 3 || !source.defined ||
                    !DeriveDcTable(source, scan.tables[static_cast<std::size_t>(i)])) {
                    usable = false;
                    return;
                }
            }
        }
        if (n > 1 && blocksInMcu > 10) {
            usable = false;
            return;
        }
        scans.push_back(scan);
        complete = std::all_of(components.begin(), components.end(),
                               [](const FrameComponent& c) { return c.dcBits >= 0; });
    }

    bool sawFrame_ = false;
    std::array<HuffmanSource, 4> dc_{};
    std::array<int, 4> quant_{};
    std::array<bool, 4> quantDefined_{};
    std::uint32_t restartInterval_ = 0;
};

// The compressed data of one scan, read as the library reads it: bytes stuffed after 0xFF
// dropped, reading stopped at the first marker. Needing a bit beyond that marker is the
// damage the library refuses (its decoder would otherwise invent the rest).
class ScanBits
{
public:
    ScanBits(const JpegSource& source, std::uint64_t offset) : bytes_(source, offset) {}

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
    // The bits left of a restart interval are padding.
    void DropAll()
    {
        buffer_ = 0;
        count_ = 0;
    }
    int UnreadMarker() const { return marker_; }
    void ClearMarker() { marker_ = 0; }

    // The next marker at or after the reading position, anything before it stepped over;
    // the end of the stream reads as an end-of-image marker, as the library's sources say.
    int NextMarker()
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

private:
    void Fill()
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

    StreamBytes bytes_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    int marker_ = 0;
};

// One DC scan decoded a row of MCUs at a time.
class DcScanDecoder
{
public:
    DcScanDecoder(const JpegSource& source, const ScanPlan& plan) : plan_(plan), bits_(source, plan.dataOffset)
    {
        restartsToGo_ = plan.restartInterval;
    }

    // Decodes the MCUs of iMCU row `row` into the components' block rows. False on damage
    // the library refuses.
    bool DecodeRow(std::uint32_t row, std::vector<FrameComponent>& frame, std::uint32_t mcusPerRow,
                   std::vector<std::vector<std::int16_t>>& blocks, const std::vector<std::uint32_t>& strides)
    {
        if (plan_.count > 1) {
            for (std::uint32_t mx = 0; mx < mcusPerRow; ++mx) {
                if (!StartMcu())
                    return false;
                for (int i = 0; i < plan_.count; ++i) {
                    const auto ci = static_cast<std::size_t>(plan_.components[static_cast<std::size_t>(i)]);
                    const FrameComponent& c = frame[ci];
                    for (int y = 0; y < c.v; ++y) {
                        std::int16_t* at = blocks[ci].data() + static_cast<std::size_t>(y) * strides[ci] +
                                           std::size_t{mx} * static_cast<unsigned>(c.h);
                        for (int x = 0; x < c.h; ++x) {
                            if (!DecodeBlock(i, at[x]))
                                return false;
                        }
                    }
                }
            }
            return true;
        }
        const auto ci = static_cast<std::size_t>(plan_.components[0]);
        const FrameComponent& c = frame[ci];
        for (int y = 0; y < c.v; ++y) {
            const std::uint64_t by = std::uint64_t{row} * static_cast<unsigned>(c.v) + static_cast<unsigned>(y);
            if (by >= c.heightInBlocks)
                break;
            std::int16_t* at = blocks[ci].data() + static_cast<std::size_t>(y) * strides[ci];
            for (std::uint32_t bx = 0; bx < c.widthInBlocks; ++bx) {
                if (!StartMcu() || !DecodeBlock(0, at[bx]))
                    return false;
            }
        }
        return true;
    }

private:
    // Before each MCU: at the end of a restart interval the predictions start again after
    // the next restart marker. A marker out of sequence is handled as the library's default
    // resynchronisation does: stepped over when it is far from the expected one, read past
    // when it is just behind it, and otherwise the interval is given up, which is damage.
    bool StartMcu()
    {
        if (plan_.restartInterval == 0)
            return true;
        if (restartsToGo_ == 0) {
            bits_.DropAll();
            int marker = bits_.NextMarker();
            const int desired = nextRestart_;
            for (;;) {
                if (marker == 0xD0 + desired) {
                    bits_.ClearMarker();
                    break;
                }
                int action = 1;
                if (marker < 0xC0)
                    action = 2;
                else if (marker < 0xD0 || marker > 0xD7)
                    action = 3;
                else if (marker == 0xD0 + ((desired + 1) & 7) || marker == 0xD0 + ((desired + 2) & 7))
                    action = 3;
                else if (marker == 0xD0 + ((desired - 1) & 7) || marker == 0xD0 + ((desired - 2) & 7))
                    action = 2;
                if (action == 3)
                    return false;
                bits_.ClearMarker();
                if (action == 1)
                    break;
                marker = bits_.NextMarker();
            }
            nextRestart_ = (nextRestart_ + 1) & 7;
            predictions_ = {};
            restartsToGo_ = plan_.restartInterval;
        }
        --restartsToGo_;
        return true;
    }

    bool DecodeBlock(int slot, std::int16_t& coefficient)
    {
        if (plan_.ah != 0) {
            if (!bits_.Ensure(1))
                return false;
            if (bits_.Peek(1))
                coefficient = static_cast<std::int16_t>(coefficient | (1 << plan_.al));
            bits_.Drop(1);
            return true;
        }
        int s = 0;
        if (!DecodeSymbol(plan_.tables[static_cast<std::size_t>(slot)], s))
            return false;
        int difference = 0;
        if (s != 0) {
            if (!bits_.Ensure(s))
                return false;
            const auto r = static_cast<int>(bits_.Peek(s));
            bits_.Drop(s);
            difference = r < (1 << (s - 1)) ? r - (1 << s) + 1 : r;
        }
        int& prediction = predictions_[static_cast<std::size_t>(slot)];
        const std::int64_t sum = std::int64_t{prediction} + difference;
        if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
            return false;
        prediction = static_cast<int>(sum);
        coefficient = static_cast<std::int16_t>(static_cast<std::uint32_t>(prediction) << plan_.al);
        return true;
    }

    // A code longer than 16 bits is no code: the library warns, reads 17 bits and takes a
    // difference of zero.
    bool DecodeSymbol(const DcTable& table, int& symbol)
    {
        bits_.Ensure(17);
        const int available = bits_.Count();
        for (int length = 1; length <= 17; ++length) {
            if (length > available)
                return false;
            const auto code = static_cast<std::int32_t>(bits_.Peek(length));
            if (code <= table.maxCode[static_cast<std::size_t>(length)]) {
                bits_.Drop(length);
                symbol = length == 17 ? 0
                                      : table.values[static_cast<std::size_t>(
                                            (code + table.valueOffset[static_cast<std::size_t>(length)]) & 0xFF)];
                return true;
            }
        }
        return false;
    }

    const ScanPlan& plan_;
    ScanBits bits_;
    std::array<int, 4> predictions_{};
    std::uint32_t restartsToGo_ = 0;
    int nextRestart_ = 0;
};

// The library's one-by-one inverse transform of a block that holds only its DC coefficient,
// and its limit to the sample range: values past it wrap round as in the library's table.
std::uint8_t BlockMean(std::int16_t coefficient, int quant)
{
    const int product = static_cast<int>(coefficient) * quant;
    const int mean = (product + 4) >> 3;
    const int index = mean & 1023;
    if (index < 128)
        return static_cast<std::uint8_t>(index + 128);
    if (index < 512)
        return 255;
    if (index < 896)
        return 0;
    return static_cast<std::uint8_t>(index - 896);
}

// The library's YCbCr to RGB conversion: fixed point with 16 fraction bits.
struct YccTables
{
    std::array<int, 256> crR{};
    std::array<int, 256> cbB{};
    std::array<std::int64_t, 256> crG{};
    std::array<std::int64_t, 256> cbG{};

    YccTables()
    {
        constexpr std::int64_t half = std::int64_t{1} << 15;
        const auto fix = [](double x) { return static_cast<std::int64_t>(x * 65536.0 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const std::int64_t x = i - 128;
            crR[static_cast<std::size_t>(i)] = static_cast<int>((fix(1.40200) * x + half) >> 16);
            cbB[static_cast<std::size_t>(i)] = static_cast<int>((fix(1.77200) * x + half) >> 16);
            crG[static_cast<std::size_t>(i)] = -fix(0.71414) * x;
            cbG[static_cast<std::size_t>(i)] = -fix(0.34414) * x + half;
        }
    }

    void Convert(int y, int cb, int cr, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
    {
        const auto clamp = [](std::int64_t v) {
            return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
        };
        r = clamp(y + crR[static_cast<std::size_t>(cr)]);
        g = clamp(y + ((cbG[static_cast<std::size_t>(cb)] + crG[static_cast<std::size_t>(cr)]) >> 16));
        b = clamp(y + cbB[static_cast<std::size_t>(cb)]);
    }
};

// Turns the block means of one row of the reduced image into the library's output layout:
// blue, green, red, 255, or C, M, Y, K for the CMYK layouts.
void ComposeRow(JpegDcColour colour, const std::vector<std::vector<std::uint8_t>>& lines, std::uint32_t width,
                std::uint8_t* out)
{
    static const YccTables ycc;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        const std::uint8_t c0 = lines[0][x];
        switch (colour) {
        case JpegDcColour::Gray:
            out[0] = out[1] = out[2] = c0;
            out[3] = 255;
            break;
        case JpegDcColour::Rgb:
            out[0] = lines[2][x];
            out[1] = lines[1][x];
            out[2] = c0;
            out[3] = 255;
            break;
        case JpegDcColour::YCbCr:
            ycc.Convert(c0, lines[1][x], lines[2][x], out[2], out[1], out[0]);
            out[3] = 255;
            break;
        case JpegDcColour::Cmyk:
            out[0] = c0;
            out[1] = lines[1][x];
            out[2] = lines[2][x];
            out[3] = lines[3][x];
            break;
        case JpegDcColour::Ycck: {
            std::uint8_t r = 0, g = 0, b = 0;
            ycc.Convert(c0, lines[1][x], lines[2][x], r, g, b);
            out[0] = static_cast<std::uint8_t>(255 - r);
            out[1] = static_cast<std::uint8_t>(255 - g);
            out[2] = static_cast<std::uint8_t>(255 - b);
            out[3] = lines[3][x];
            break;
        }
        }
    }
}

std::size_t ComponentsOf(JpegDcColour colour)
{
    switch (colour) {
    case JpegDcColour::Gray: return 1;
    case JpegDcColour::YCbCr:
    case JpegDcColour::Rgb: return 3;
    case JpegDcColour::Cmyk:
    case JpegDcColour::Ycck: return 4;
    }
    return 0;
}

JpegDcOutcome DecodePlanned(const JpegSource& source, const JpegDcFrame& frame, DcPlanner& plan, PhotoRowSink& sink,
                            HRESULT& result, std::string& message)
{
    std::vector<FrameComponent>& components = plan.components;
    const auto maxH = static_cast<unsigned>(plan.maxH);
    const auto maxV = static_cast<unsigned>(plan.maxV);
    const std::uint32_t mcusPerRow = static_cast<std::uint32_t>((std::uint64_t{plan.width} + 8 * maxH - 1) /
                                                                (8 * maxH));
    const std::uint32_t mcuRows = static_cast<std::uint32_t>((std::uint64_t{plan.height} + 8 * maxV - 1) / (8 * maxV));

    std::vector<std::uint32_t> strides;
    std::vector<std::vector<std::int16_t>> blocks;
    std::vector<std::vector<std::uint8_t>> lines;
    std::vector<std::uint8_t> row;
    std::vector<std::unique_ptr<DcScanDecoder>> decoders;
    for (const FrameComponent& c : components) {
        strides.push_back(std::max(c.widthInBlocks, mcusPerRow * static_cast<unsigned>(c.h)));
        blocks.emplace_back(std::size_t{strides.back()} * static_cast<unsigned>(c.v));
        lines.emplace_back(frame.rowWidth + maxH);
    }
    row.resize(std::size_t{frame.rowWidth} * 4);
    for (const ScanPlan& scan : plan.scans)
        decoders.push_back(std::make_unique<DcScanDecoder>(source, scan));
    std::vector<std::uint8_t> converted(
        frame.colour == JpegDcColour::Cmyk || frame.colour == JpegDcColour::Ycck ? row.size() : 0);

    if (const HRESULT hr = sink.Begin(frame.photoWidth, frame.photoHeight, frame.rowWidth, frame.rowCount);
        FAILED(hr)) {
        result = hr;
        message = "The thumbnail cannot be made.";
        return JpegDcOutcome::Failed;
    }
    std::uint32_t y = 0;
    for (std::uint32_t mcuRow = 0; mcuRow < mcuRows && y < frame.rowCount; ++mcuRow) {
        if (sink.StopRequested()) {
            result = E_ABORT;
            message = "The load was stopped.";
            return JpegDcOutcome::Failed;
        }
        for (auto& decoder : decoders) {
            if (!decoder->DecodeRow(mcuRow, components, mcusPerRow, blocks, strides)) {
                result = E_FAIL;
                message = "The JPEG stream is damaged.";
                return JpegDcOutcome::Failed;
            }
        }
        for (unsigned sub = 0; sub < maxV && y < frame.rowCount; ++sub, ++y) {
            for (std::size_t ci = 0; ci < components.size(); ++ci) {
                const FrameComponent& c = components[ci];
                const unsigned step = maxH / static_cast<unsigned>(c.h);
                const std::int16_t* source16 = blocks[ci].data() +
                                               std::size_t{sub * static_cast<unsigned>(c.v) / maxV} * strides[ci];
                std::uint8_t* line = lines[ci].data();
                for (std::uint32_t x = 0, bx = 0; x < frame.rowWidth; ++bx) {
                    const std::uint8_t mean = BlockMean(source16[bx], c.quant);
                    for (unsigned k = 0; k < step; ++k)
                        line[x++] = mean;
                }
            }
            ComposeRow(frame.colour, lines, frame.rowWidth, row.data());
            if (converted.empty()) {
                sink.TakeRows(y, 1, row.data(), 0);
            } else {
                ConvertInvertedCmykRow(row.data(), converted.data(), frame.rowWidth);
                sink.TakeRows(y, 1, converted.data(), 0);
            }
        }
    }
    result = S_OK;
    return JpegDcOutcome::Decoded;
}

} // namespace

void ConvertInvertedCmykRow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        const float k = 255.0f - static_cast<float>(in[3]);
        for (int c = 0; c < 3; ++c) {
            const float s = static_cast<float>(in[c]);
            float v = std::trunc((255.0f - s) / 255.0f * (255.0f - k) + k);
            v = std::clamp(v, 0.0f, 255.0f);
            out[2 - c] = static_cast<std::uint8_t>(255.0f - v);
        }
        out[3] = 255;
    }
}

JpegDcOutcome DecodeJpegDcScans(const JpegSource& source, const JpegDcFrame& frame, PhotoRowSink& sink, HRESULT& result,
                                std::string& message)
{
    try {
        DcPlanner plan;
        const StreamShape shape = WalkJpegStream(source, [&](int marker, SegmentBytes* content) {
            const std::size_t before = plan.scans.size();
            plan.Segment(marker, content);
            // A scan's compressed data starts right after its header.
            if (plan.scans.size() > before)
                plan.scans.back().dataOffset = content->EndOffset();
        });
        switch (shape) {
        case StreamShape::Whole: break;
        case StreamShape::EndsInScan: return JpegDcOutcome::DecodeFully;
        case StreamShape::CutShort:
            result = E_FAIL;
            message = "The JPEG stream is cut short.";
            return JpegDcOutcome::Failed;
        case StreamShape::TooManyScans:
            result = E_FAIL;
            message = "Too many scans in the JPEG stream.";
            return JpegDcOutcome::Failed;
        }
        if (!plan.usable || !plan.complete || plan.components.size() != ComponentsOf(frame.colour) ||
            plan.width != frame.photoWidth || plan.height != frame.photoHeight ||
            frame.rowWidth != (plan.width + 7) / 8 || frame.rowCount != (plan.height + 7) / 8)
            return JpegDcOutcome::UseLibrary;
        return DecodePlanned(source, frame, plan, sink, result, message);
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
        message = "Out of memory.";
        return JpegDcOutcome::Failed;
    }
}

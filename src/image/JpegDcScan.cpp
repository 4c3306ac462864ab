#include "image/JpegDcScan.h"

#include "image/JpegHuffman.h"
#include "image/JpegMarkers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// A byte of a segment, or -1 past its end.
int Next(ByteReader& in)
{
    std::uint8_t byte = 0;
    return in.Read(std::span(&byte, 1)) ? byte : -1;
}

// A big-endian 16-bit number of a segment, or -1 past its end.
int Next16(ByteReader& in)
{
    std::uint16_t value = 0;
    return in.ReadBig16(value) ? value : -1;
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
class DcPlanner final : public JpegSegmentVisitor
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

    // Application data and comments are skipped by the library as here.
    bool Wants(int marker) const override
    {
        return usable && !complete && !((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE);
    }

    void Segment(int marker, ByteReader* content, std::uint64_t end) override
    {
        if (!usable || complete)
            return;
        switch (marker) {
        case 0xC2: ReadFrame(*content); break;
        case 0xC4: ReadHuffman(*content); break;
        case 0xDB: ReadQuant(*content); break;
        case 0xDD: ReadRestart(*content); break;
        case 0xDA: ReadScan(*content, end); break;
        case 0xD9: usable = false; break; // the image ends before its block means
        default:
            // Every other frame type, arithmetic coding or a second start of image is not
            // ours to read.
            usable = false;
            break;
        }
    }

private:
    void ReadFrame(ByteReader& in)
    {
        if (sawFrame_) {
            usable = false;
            return;
        }
        sawFrame_ = true;
        const int precision = Next(in);
        const int h = Next16(in);
        const int w = Next16(in);
        const int n = Next(in);
        if (precision != 8 || h <= 0 || w <= 0 || n < 1 || n > 4 ||
            in.Remaining() != static_cast<std::uint64_t>(n * 3)) {
            usable = false;
            return;
        }
        width = static_cast<std::uint32_t>(w);
        height = static_cast<std::uint32_t>(h);
        for (int i = 0; i < n; ++i) {
            FrameComponent c;
            c.id = Next(in);
            const int sampling = Next(in);
            c.quantTable = Next(in);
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

    void ReadHuffman(ByteReader& in)
    {
        while (in.Remaining() > 16) {
            const int index = Next(in);
            HuffmanDefinition table;
            table.defined = true;
            int count = 0;
            for (int l = 1; l <= 16; ++l) {
                table.counts[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(Next(in));
                count += table.counts[static_cast<std::size_t>(l)];
            }
            if (count > 256 || static_cast<std::uint64_t>(count) > in.Remaining()) {
                usable = false;
                return;
            }
            for (int i = 0; i < count; ++i)
                table.values[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Next(in));
            if (index >= 0 && index <= 3)
                dc_[static_cast<std::size_t>(index)] = table;
            else if (!(index >= 0x10 && index <= 0x13))
                usable = false;
        }
        if (in.Remaining() != 0)
            usable = false;
    }

    void ReadQuant(ByteReader& in)
    {
        while (in.Remaining() > 0) {
            const int n = Next(in);
            const int precision = n >> 4;
            const std::uint32_t size = precision ? 128u : 64u;
            if (n < 0 || precision > 1 || (n & 15) > 3 || in.Remaining() < size) {
                usable = false;
                return;
            }
            // The first value in zigzag order is the DC quantizer; the library keeps it as a
            // signed 16-bit multiplier.
            const int first = precision ? Next16(in) : Next(in);
            quant_[static_cast<std::size_t>(n & 15)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(first));
            quantDefined_[static_cast<std::size_t>(n & 15)] = true;
            for (std::uint32_t i = precision ? 2u : 1u; i < size; ++i)
                Next(in);
        }
    }

    void ReadRestart(ByteReader& in)
    {
        const int interval = Next16(in);
        if (in.Remaining() != 0 || interval < 0)
            usable = false;
        else
            restartInterval_ = static_cast<std::uint32_t>(interval);
    }

    void ReadScan(ByteReader& in, std::uint64_t dataOffset)
    {
        const int n = Next(in);
        if (!sawFrame_ || n < 1 || n > 4 || in.Remaining() != static_cast<std::uint64_t>(n * 2 + 3) ||
            scans.size() >= kMaxPlannedScans) {
            usable = false;
            return;
        }
        ScanPlan scan;
        scan.dataOffset = dataOffset;
        scan.count = n;
        std::array<int, 4> dcTable{};
        int previous = -1;
        for (int i = 0; i < n; ++i) {
            const int id = Next(in);
            const int tables = Next(in);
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
        const int ss = Next(in);
        const int se = Next(in);
        const int approximation = Next(in);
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
                const HuffmanDefinition& definition =
                    dc_[static_cast<std::size_t>(dcTable[static_cast<std::size_t>(i)] & 3)];
                if (dcTable[static_cast<std::size_t>(i)] > 3 || !definition.defined ||
                    !DeriveDcTable(definition, scan.tables[static_cast<std::size_t>(i)])) {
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
    std::array<HuffmanDefinition, 4> dc_{};
    std::array<int, 4> quant_{};
    std::array<bool, 4> quantDefined_{};
    std::uint32_t restartInterval_ = 0;
};

// One DC scan decoded a row of MCUs at a time.
class DcScanDecoder
{
public:
    DcScanDecoder(const ByteReader& stream, const ScanPlan& plan) : plan_(plan), bits_(stream, plan.dataOffset)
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
    // the next restart marker.
    bool StartMcu()
    {
        if (plan_.restartInterval == 0)
            return true;
        if (restartsToGo_ == 0) {
            if (!bits_.Restart(nextRestart_))
                return false;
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

JpegDcOutcome DecodePlanned(const ByteReader& stream, const JpegDcFrame& frame, DcPlanner& plan, PhotoRowSink& sink,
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
        decoders.push_back(std::make_unique<DcScanDecoder>(stream, scan));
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

JpegDcOutcome DecodeJpegDcScans(const JpegSource& source, const JpegDcFrame& frame, PhotoRowSink& sink, HRESULT& result,
                                std::string& message)
{
    try {
        const std::unique_ptr<ByteSource> bytes = JpegBytesOf(source);
        const ByteReader stream(*bytes);
        DcPlanner plan;
        switch (WalkJpegStream(stream, plan)) {
        case JpegStreamShape::Whole: break;
        case JpegStreamShape::EndsInScan: return JpegDcOutcome::DecodeFully;
        case JpegStreamShape::CutShort:
            result = E_FAIL;
            message = "The JPEG stream is cut short.";
            return JpegDcOutcome::Failed;
        case JpegStreamShape::TooManyScans:
            result = E_FAIL;
            message = "Too many scans in the JPEG stream.";
            return JpegDcOutcome::Failed;
        }
        if (!plan.usable || !plan.complete || plan.components.size() != ComponentsOf(frame.colour) ||
            plan.width != frame.photoWidth || plan.height != frame.photoHeight ||
            frame.rowWidth != (plan.width + 7) / 8 || frame.rowCount != (plan.height + 7) / 8)
            return JpegDcOutcome::UseLibrary;
        return DecodePlanned(stream, frame, plan, sink, result, message);
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
        message = "Out of memory.";
        return JpegDcOutcome::Failed;
    }
}

#include "image/JpegDcScan.h"

#include "image/JpegHuffman.h"
#include "image/JpegMarkers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <utility>
#include <new>
#include <numeric>
#include <thread>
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

// Where the coefficients stored in zigzag order lie in a block, row by row; the positions
// past the last stand for the last, where the library puts what a damaged run of zeros
// pushes beyond the block.
struct NaturalOrder
{
    std::array<std::uint8_t, 64 + 16> at{};

    NaturalOrder()
    {
        std::size_t k = 0;
        for (int sum = 0; sum < 15; ++sum) {
            // Each anti-diagonal, walked up and down in turn.
            for (int i = 0; i <= sum; ++i) {
                const int row = sum % 2 == 0 ? sum - i : i;
                const int column = sum - row;
                if (row < 8 && column < 8)
                    at[k++] = static_cast<std::uint8_t>(row * 8 + column);
            }
        }
        for (; k < at.size(); ++k)
            at[k] = 63;
    }
};
const NaturalOrder kNatural;

// The places in natural order that the library's two-by-two transform reads: rows and
// columns 0, 1, 3, 5 and 7.
constexpr std::uint64_t kTwoByTwoTaps = [] {
    std::uint64_t mask = 0;
    for (const int row : {0, 1, 3, 5, 7}) {
        for (const int column : {0, 1, 3, 5, 7})
            mask |= std::uint64_t{1} << (row * 8 + column);
    }
    return mask;
}();

// What a block of a sequential scan leaves for its samples, kept as bytes so that a block
// decoded once from a guessed start need not be decoded again once the guess is confirmed:
// the DC difference, and for a block the library transforms two by two the count of the
// coefficients that transform reads, each as its place in natural order and its value. A
// number is kept by its low 16 bits, all that a sample needs: one byte where it fits, else a
// mark and two.
constexpr std::uint8_t kWideNumber = 0x80;

void RecordNumber(std::uint8_t*& out, int number)
{
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(number));
    const auto narrow = static_cast<std::int16_t>(low);
    if (narrow >= -127 && narrow <= 127) {
        *out++ = static_cast<std::uint8_t>(static_cast<std::int8_t>(narrow));
    } else {
        out[0] = kWideNumber;
        out[1] = static_cast<std::uint8_t>(low & 0xFF);
        out[2] = static_cast<std::uint8_t>(low >> 8);
        out += 3;
    }
}

// The most a block records: a wide difference, a count, and 63 coefficients with places.
constexpr std::size_t kMostRecordedForABlock = 3 + 1 + 63 * 4;

// A chunk's records, appended through a cursor with room made for a block's most first.
class Records
{
public:
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_.get(); }
    void Reserve(std::size_t bytes)
    {
        if (bytes > capacity_)
            Grow(bytes - size_);
    }
    // Forgets what was recorded after the first `bytes`.
    void CutTo(std::size_t bytes) { size_ = std::min(size_, bytes); }

    // Where the next block's records go, with room for the most a block records.
    std::uint8_t* Room()
    {
        if (capacity_ - size_ < kMostRecordedForABlock)
            Grow(kMostRecordedForABlock);
        return data_.get() + size_;
    }
    // What was written from Room() up to `end` is kept.
    void Keep(const std::uint8_t* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

private:
    void Grow(std::size_t more)
    {
        const std::size_t capacity = std::max({capacity_ * 2, size_ + more, std::size_t{4096}});
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (size_ != 0)
            std::copy_n(data_.get(), size_, grown.get());
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

std::uint32_t RecordedNumber(const std::uint8_t*& at)
{
    const std::uint8_t first = *at++;
    if (first != kWideNumber)
        return static_cast<std::uint32_t>(static_cast<int>(static_cast<std::int8_t>(first)));
    const auto low = static_cast<std::uint32_t>(at[0] | at[1] << 8);
    at += 2;
    return low;
}

struct FrameComponent
{
    int id = 0;
    int h = 1;
    int v = 1;
    int quantTable = 0;
    bool latched = false;
    std::array<std::int16_t, 64> quant{}; // natural order, as the library's inverse transform multiplies
    int dcBits = -1;                      // the approximation the DC coefficients are known to; -1 before any scan
    int blockSize = 1;                    // samples across a block at one eighth: 1, or 2 where the library doubles it
    std::uint32_t widthInBlocks = 0;
    std::uint32_t heightInBlocks = 0;
};

struct ScanPlan
{
    std::uint64_t dataOffset = 0;
    bool sequential = false; // DC and AC of every block in this scan
    int count = 0;
    std::array<int, 4> components{};                               // indices into the frame, in the scan's order
    std::array<std::shared_ptr<const HuffmanTable>, 4> dcTables{}; // each component's, for first scans
    std::array<std::shared_ptr<const HuffmanTable>, 4> acTables{}; // for sequential scans
    int ah = 0;
    int al = 0;
    std::array<int, 4> selectors{}; // each component's table numbers, DC in the high four bits
    std::uint32_t restartInterval = 0;
};

constexpr int kMaxPlannedScans = 8;

// Where a scan's restart intervals start, for decoding them on several threads: the intervals
// that begin a row of MCUs on a chosen band boundary, found while the scan's data is stepped
// over, and whether the markers came in order.
struct RestartMap
{
    std::uint32_t rowsPerStep = 0;     // band boundaries lie on multiples of this many MCU rows
    std::uint32_t stepsPerBand = 0;    // and a band is this many steps
    std::uint64_t wantedEvery = 0;     // the intervals to note: every this many
    std::uint64_t markers = 0;         // restart markers seen in the scan
    bool inOrder = true;               // each was the number after the one before
    std::vector<std::uint64_t> starts; // the data offset of every noted interval after the first
};

// Reads the segments up to the scans that give every component its block means, keeping
// what those scans need: the DC scans of a progressive stream, the one or more scans of a
// sequential one. Any layout the library would read differently from the plain reading
// here, or refuse, leaves the stream to the library: `usable` turns false.
class DcPlanner final : public JpegSegmentVisitor
{
public:
    bool usable = true;
    bool complete = false;
    bool progressive = false;
    std::vector<FrameComponent> components;
    std::vector<ScanPlan> scans;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int maxH = 1;
    int maxV = 1;
    // The threads a single sequential scan may be decoded on, and the least data a thread
    // takes where the scan has no restart markers to split at.
    unsigned threads = 1;
    std::uint64_t smallestChunk = 1;
    std::uint64_t streamSize = 0;
    RestartMap restarts;
    // Where such a scan may be split all the same: places in its data a chunk apart, each
    // right after a stuffed zero, with its place in the data with the stuffing dropped.
    struct Checkpoint
    {
        std::uint64_t offset = 0;
        std::uint64_t destuffed = 0;
    };
    std::vector<Checkpoint> checkpoints;

    std::uint32_t McusPerRow() const
    {
        return static_cast<std::uint32_t>((std::uint64_t{width} + 8u * static_cast<unsigned>(maxH) - 1) /
                                          (8u * static_cast<unsigned>(maxH)));
    }
    std::uint32_t McuRows() const
    {
        return static_cast<std::uint32_t>((std::uint64_t{height} + 8u * static_cast<unsigned>(maxV) - 1) /
                                          (8u * static_cast<unsigned>(maxV)));
    }

    // Application data and comments are skipped by the library as here. Once the block
    // means are planned, a sequential stream is still watched up to its end, which the
    // library reads to: another scan would be read over the first, and a table, a frame or
    // a marker it does not know it reads and may refuse, so any of them leaves the stream
    // to the library.
    bool Wants(int marker) const override
    {
        if (!usable || (complete && progressive))
            return false;
        return !((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE);
    }

    void Segment(int marker, ByteReader* content, std::uint64_t end) override
    {
        if (!usable || (complete && progressive))
            return;
        if (complete) {
            if (marker != 0xD9)
                usable = false;
            return;
        }
        switch (marker) {
        case 0xC0:
        case 0xC1: ReadFrame(*content, false); break;
        case 0xC2: ReadFrame(*content, true); break;
        case 0xC4: ReadHuffman(*content); break;
        case 0xDB: ReadQuant(*content); break;
        case 0xDD: ReadRestart(*content); break;
        case 0xDA: ReadScan(*content, end); break;
        case 0xD9: usable = false; break; // the image ends before its block means
        default:
            // Every other frame type (lossless, arithmetic coding, 12 bits are refused in the
            // frame), arithmetic conditioning or a second start of image is not ours to read.
            usable = false;
            break;
        }
    }

    void RestartMarker(int marker, std::uint64_t after) override
    {
        if (restarts.rowsPerStep == 0)
            return;
        if (marker != 0xD0 + static_cast<int>(restarts.markers & 7))
            restarts.inOrder = false;
        ++restarts.markers;
        if (restarts.markers % restarts.wantedEvery == 0 && restarts.starts.size() < kMaxNotedRestarts)
            restarts.starts.push_back(after);
    }

    void StuffedZero(std::uint64_t after, int fills) override
    {
        if (chunkBytes_ == 0)
            return;
        stuffed_ += 1 + static_cast<std::uint64_t>(fills);
        const std::uint64_t into = after - dataStart_;
        if (into >= nextCheckpoint_ && checkpoints.size() + 1 < kMaxChunks) {
            checkpoints.push_back({after, into - stuffed_});
            nextCheckpoint_ = into + chunkBytes_;
        }
    }

private:
    static constexpr std::size_t kMaxNotedRestarts = 4096;
    static constexpr std::size_t kMaxChunks = 256;

    void ReadFrame(ByteReader& in, bool isProgressive)
    {
        if (sawFrame_) {
            usable = false;
            return;
        }
        sawFrame_ = true;
        progressive = isProgressive;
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
            // The library decodes a sampled component at a larger block size where that
            // spares it the upsampling: doubled while the doubled block still divides the
            // largest sampling both ways.
            while (c.blockSize < 8 && maxH % (c.h * c.blockSize * 2) == 0 && maxV % (c.v * c.blockSize * 2) == 0)
                c.blockSize *= 2;
            // A block of a sampled component must cover whole pixels of the reduced image.
            if (c.blockSize > 2 || maxH % (c.h * c.blockSize) != 0 || maxV % (c.v * c.blockSize) != 0)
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
            if (index >= 0 && index <= 3) {
                dc_[static_cast<std::size_t>(index)] = table;
                dcDerived_[static_cast<std::size_t>(index)].reset();
            } else if (index >= 0x10 && index <= 0x13) {
                ac_[static_cast<std::size_t>(index - 0x10)] = table;
                acDerived_[static_cast<std::size_t>(index - 0x10)].reset();
            } else {
                usable = false;
            }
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
            // The values come in zigzag order; the library keeps them as signed 16-bit
            // multipliers.
            auto& table = quant_[static_cast<std::size_t>(n & 15)];
            for (std::size_t k = 0; k < 64; ++k) {
                const int value = precision ? Next16(in) : Next(in);
                table[kNatural.at[k]] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
            }
            quantDefined_[static_cast<std::size_t>(n & 15)] = true;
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

    // A table as the scan's header names it, derived once for all the components and scans
    // that use it (until it is defined again).
    std::shared_ptr<const HuffmanTable> TableFor(int index, bool dc)
    {
        if (index < 0 || index > 3)
            return nullptr;
        const auto slot = static_cast<std::size_t>(index);
        std::shared_ptr<const HuffmanTable>& derived = (dc ? dcDerived_ : acDerived_)[slot];
        if (derived)
            return derived;
        const HuffmanDefinition& definition = (dc ? dc_ : ac_)[slot];
        if (!definition.defined)
            return nullptr;
        auto table = std::make_shared<HuffmanTable>();
        if (!DeriveHuffmanTable(definition, dc, *table))
            return nullptr;
        derived = std::move(table);
        return derived;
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
        scan.sequential = !progressive;
        scan.count = n;
        std::array<int, 4> tables{};
        int previous = -1;
        for (int i = 0; i < n; ++i) {
            const int id = Next(in);
            tables[static_cast<std::size_t>(i)] = Next(in);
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
        }
        const int ss = Next(in);
        const int se = Next(in);
        const int approximation = Next(in);
        scan.ah = approximation >> 4;
        scan.al = approximation & 15;
        scan.restartInterval = restartInterval_;
        if (scan.sequential) {
            // What a sequential scan must say; the library only warns about anything else.
            if (ss != 0 || se != 63 || approximation != 0) {
                usable = false;
                return;
            }
        } else if (ss != 0 || se != 0 || scan.al > 13 || (scan.ah != 0 && scan.al != scan.ah - 1)) {
            // Only DC scans before every block mean is known; an AC scan there would change
            // the chroma the library interpolates at this size.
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
            const int selectors = tables[static_cast<std::size_t>(i)];
            scan.selectors[static_cast<std::size_t>(i)] = selectors;
            if (scan.ah == 0) {
                auto& dc = scan.dcTables[static_cast<std::size_t>(i)];
                if (!(dc = TableFor(selectors >> 4, true))) {
                    usable = false;
                    return;
                }
            }
            if (scan.sequential) {
                auto& ac = scan.acTables[static_cast<std::size_t>(i)];
                if (!(ac = TableFor(selectors & 15, false))) {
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
        if (complete && scans.size() == 1 && scan.sequential && scan.restartInterval != 0)
            PlanRestarts(scan.restartInterval);
        if (complete && scans.size() == 1 && scan.sequential && scan.restartInterval == 0)
            PlanChunks(scan);
    }

    // The bands of MCU rows a single scan can be split into at its restart markers: a band
    // must start with an interval, so its first row is a multiple of the rows after which
    // an interval starts a row.
    void PlanRestarts(std::uint32_t interval)
    {
        const std::uint32_t mcusPerRow = McusPerRow();
        const std::uint32_t rows = McuRows();
        const std::uint64_t step = interval / std::gcd(std::uint64_t{interval}, std::uint64_t{mcusPerRow});
        const std::uint64_t steps = rows / step;
        if (threads < 2 || steps < 2)
            return;
        // A few bands a thread, so that a thread whose bands decode fast takes more.
        const std::uint64_t bands = std::min<std::uint64_t>(steps, std::uint64_t{threads} * 4);
        restarts.rowsPerStep = static_cast<std::uint32_t>(step);
        restarts.stepsPerBand = static_cast<std::uint32_t>((steps + bands - 1) / bands);
        // The interval that starts band b begins at MCU b × rows of the band × MCUs a row,
        // after that many intervals' markers.
        restarts.wantedEvery = std::uint64_t{restarts.stepsPerBand} * step * mcusPerRow / interval;
    }

    // Chunks of about equal data, a few a thread, none smaller than the smallest: a scan of
    // several components interleaved, or of one component a row of blocks high.
    void PlanChunks(const ScanPlan& scan)
    {
        if (scan.count == 1 && components[static_cast<std::size_t>(scan.components[0])].v != 1)
            return;
        const std::uint64_t data = streamSize > scan.dataOffset ? streamSize - scan.dataOffset : 0;
        const std::uint64_t chunks = std::min<std::uint64_t>(
            {std::uint64_t{threads} * 2, data / smallestChunk, kMaxChunks});
        if (threads < 2 || chunks < 2)
            return;
        dataStart_ = scan.dataOffset;
        chunkBytes_ = data / chunks;
        nextCheckpoint_ = chunkBytes_;
    }

    std::uint64_t dataStart_ = 0;
    std::uint64_t chunkBytes_ = 0;
    std::uint64_t nextCheckpoint_ = 0;
    std::uint64_t stuffed_ = 0;

    bool sawFrame_ = false;
    std::array<HuffmanDefinition, 4> dc_{};
    std::array<HuffmanDefinition, 4> ac_{};
    std::array<std::shared_ptr<const HuffmanTable>, 4> dcDerived_{};
    std::array<std::shared_ptr<const HuffmanTable>, 4> acDerived_{};
    std::array<std::array<std::int16_t, 64>, 4> quant_{};
    std::array<bool, 4> quantDefined_{};
    std::uint32_t restartInterval_ = 0;
};

// One row of MCUs of one component: the DC coefficients where later scans refine them, and
// the samples at one eighth (a block's mean, or two by two).
struct ComponentRow
{
    std::uint32_t blockStride = 0;
    std::vector<std::int16_t> coefficients; // blockStride × v, for progressive scans
    std::uint32_t sampleStride = 0;
    std::vector<std::uint8_t> samples; // sampleStride × v × blockSize
};

// A sequential block's samples at one eighth into its component's row: its mean where the
// component's block is one sample, else the two-by-two transform of `block`, whose DC
// coefficient is set here.
void PutMean(const FrameComponent& c, ComponentRow& row, std::uint32_t by, std::uint32_t bx, std::int16_t dc)
{
    row.samples[std::size_t{by} * row.sampleStride + bx] = BlockMean(dc, c.quant[0]);
}

void PutTwoByTwo(const FrameComponent& c, ComponentRow& row, std::uint32_t by, std::uint32_t bx, std::int16_t dc,
                 std::array<std::int16_t, 64>& block)
{
    block[0] = dc;
    ReducedBlock2x2(block, c.quant, &row.samples[std::size_t{by} * 2 * row.sampleStride + std::size_t{bx} * 2],
                    row.sampleStride);
}

// One scan decoded a row of MCUs at a time.
class ScanDecoder
{
public:
    // From `position` of the stream, where a restart interval starts; `restart` is the number
    // of the marker expected at its end.
    // `origin` is the place of that byte in the data with its stuffed bytes dropped.
    ScanDecoder(const ByteReader& stream, const ScanPlan& plan, std::uint64_t position, int restart,
                std::uint64_t origin = 0)
        : plan_(plan), bits_(stream, position, origin), restartsToGo_(plan.restartInterval), nextRestart_(restart)
    {
    }

    std::uint64_t BitPosition() const { return bits_.BitPosition(); }
    std::array<std::uint32_t, 4> Predictions() const
    {
        std::array<std::uint32_t, 4> values{};
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = static_cast<std::uint32_t>(predictions_[i]);
        return values;
    }
    // One MCU of a sequential scan without restart markers (one block where the scan holds one
    // component), its DC differences added up and what its blocks leave for their samples
    // appended to `records`. False on damage the library refuses, or where the data ends.
    bool RecordUnit(const std::vector<FrameComponent>& frame, Records& records)
    {
        for (int i = 0; i < plan_.count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            const FrameComponent& c = frame[static_cast<std::size_t>(plan_.components[slot])];
            const int blocks = plan_.count > 1 ? c.h * c.v : 1;
            for (int b = 0; b < blocks; ++b) {
                if (!RecordBlock(slot, c.blockSize, records))
                    return false;
            }
        }
        return true;
    }

    // One block of the scan's component `slot`, the same way.
    bool RecordBlock(std::size_t slot, int blockSize, Records& records)
    {
        int run = 0;
        int difference = 0;
        if (!DecodeHuffman(bits_, *plan_.dcTables[slot], true, run, difference))
            return false;
        predictions_[slot] = static_cast<int>(static_cast<std::uint32_t>(predictions_[slot]) +
                                              static_cast<std::uint32_t>(difference));
        std::uint8_t* out = records.Room();
        RecordNumber(out, difference);
        const HuffmanTable& ac = *plan_.acTables[slot];
        if (blockSize == 1) {
            records.Keep(out);
            return bits_.SkipAc(ac);
        }
        std::uint8_t* counted = out++;
        *counted = 0;
        const bool read = bits_.ReadAc(ac, [&](int k, int value) {
            const std::uint8_t at = kNatural.at[static_cast<std::size_t>(k)];
            if ((kTwoByTwoTaps >> at & 1) == 0)
                return;
            *out++ = at;
            RecordNumber(out, value);
            ++*counted;
        });
        records.Keep(out);
        return read;
    }

    // Decodes the MCUs of iMCU row `row` into the components' rows. False on damage the
    // library refuses.
    bool DecodeRow(std::uint32_t row, const std::vector<FrameComponent>& frame, std::uint32_t mcusPerRow,
                   std::vector<ComponentRow>& rows)
    {
        if (plan_.count > 1) {
            for (std::uint32_t mx = 0; mx < mcusPerRow; ++mx) {
                if (!StartMcu())
                    return false;
                for (int i = 0; i < plan_.count; ++i) {
                    const auto ci = static_cast<std::size_t>(plan_.components[static_cast<std::size_t>(i)]);
                    const FrameComponent& c = frame[ci];
                    for (int y = 0; y < c.v; ++y) {
                        for (int x = 0; x < c.h; ++x) {
                            if (!DecodeBlock(i, c, rows[ci], static_cast<std::uint32_t>(y),
                                             mx * static_cast<unsigned>(c.h) + static_cast<unsigned>(x)))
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
            for (std::uint32_t bx = 0; bx < c.widthInBlocks; ++bx) {
                if (!StartMcu() || !DecodeBlock(0, c, rows[ci], static_cast<std::uint32_t>(y), bx))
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

    bool DecodeBlock(int slot, const FrameComponent& c, ComponentRow& row, std::uint32_t by, std::uint32_t bx)
    {
        if (plan_.ah != 0) {
            if (!bits_.Ensure(1))
                return false;
            std::int16_t& coefficient = row.coefficients[std::size_t{by} * row.blockStride + bx];
            if (bits_.Peek(1))
                coefficient = static_cast<std::int16_t>(coefficient | (1 << plan_.al));
            bits_.Drop(1);
            return true;
        }
        int run = 0;
        int difference = 0;
        if (!DecodeHuffman(bits_, *plan_.dcTables[static_cast<std::size_t>(slot)], true, run, difference))
            return false;
        int& prediction = predictions_[static_cast<std::size_t>(slot)];
        if (!plan_.sequential) {
            const std::int64_t sum = std::int64_t{prediction} + difference;
            if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
                return false;
            prediction = static_cast<int>(sum);
            row.coefficients[std::size_t{by} * row.blockStride + bx] = static_cast<std::int16_t>(
                static_cast<std::uint32_t>(prediction) << plan_.al);
            return true;
        }
        // A sequential scan's predictions wrap round, as the library lets them.
        prediction = static_cast<int>(static_cast<std::uint32_t>(prediction) + static_cast<std::uint32_t>(difference));
        const auto dc = static_cast<std::int16_t>(prediction);
        const HuffmanTable& ac = *plan_.acTables[static_cast<std::size_t>(slot)];
        if (c.blockSize == 1) {
            PutMean(c, row, by, bx, dc);
            return bits_.SkipAc(ac);
        }
        std::array<std::int16_t, 64> block{};
        if (!bits_.ReadAc(ac, [&](int k, int value) {
                block[kNatural.at[static_cast<std::size_t>(k)]] = static_cast<std::int16_t>(value);
            }))
            return false;
        PutTwoByTwo(c, row, by, bx, dc, block);
        return true;
    }

    const ScanPlan& plan_;
    ScanBits bits_;
    std::array<int, 4> predictions_{};
    std::uint32_t restartsToGo_ = 0;
    int nextRestart_ = 0;
};

// The rows of one band of MCU rows, from its decoders to the sink.
class BandWriter
{
public:
    BandWriter(const JpegDcFrame& frame, const DcPlanner& plan) : frame_(frame), plan_(plan)
    {
        const auto mcusPerRow = plan.McusPerRow();
        for (const FrameComponent& c : plan.components) {
            ComponentRow row;
            row.blockStride = std::max(c.widthInBlocks, mcusPerRow * static_cast<unsigned>(c.h));
            row.sampleStride = row.blockStride * static_cast<unsigned>(c.blockSize);
            if (plan.progressive)
                row.coefficients.resize(std::size_t{row.blockStride} * static_cast<unsigned>(c.v));
            row.samples.resize(std::size_t{row.sampleStride} * static_cast<unsigned>(c.v * c.blockSize));
            rows.push_back(std::move(row));
            lines_.emplace_back(frame.rowWidth + static_cast<unsigned>(plan.maxH));
        }
        row_.resize(std::size_t{frame.rowWidth} * 4);
        if (frame.colour == JpegDcColour::Cmyk || frame.colour == JpegDcColour::Ycck)
            converted_.resize(row_.size());
    }

    std::vector<ComponentRow> rows;

    // Once every scan has decoded MCU row `mcuRow`: its rows of the reduced image to the sink.
    void Write(std::uint32_t mcuRow, PhotoRowSink& sink)
    {
        const auto maxH = static_cast<unsigned>(plan_.maxH);
        const auto maxV = static_cast<unsigned>(plan_.maxV);
        if (plan_.progressive) {
            // A block known only by its DC coefficient is its mean all over.
            for (std::size_t ci = 0; ci < rows.size(); ++ci) {
                const FrameComponent& c = plan_.components[ci];
                ComponentRow& row = rows[ci];
                const auto size = static_cast<unsigned>(c.blockSize);
                for (unsigned by = 0; by < static_cast<unsigned>(c.v); ++by) {
                    for (std::uint32_t bx = 0; bx < row.blockStride; ++bx) {
                        const std::uint8_t mean = BlockMean(row.coefficients[std::size_t{by} * row.blockStride + bx],
                                                            c.quant[0]);
                        for (unsigned sy = 0; sy < size; ++sy) {
                            for (unsigned sx = 0; sx < size; ++sx)
                                row.samples[(std::size_t{by} * size + sy) * row.sampleStride + bx * size + sx] = mean;
                        }
                    }
                }
            }
        }
        for (unsigned sub = 0; sub < maxV; ++sub) {
            const std::uint64_t y = std::uint64_t{mcuRow} * maxV + sub;
            if (y >= frame_.rowCount)
                break;
            for (std::size_t ci = 0; ci < rows.size(); ++ci) {
                const FrameComponent& c = plan_.components[ci];
                const auto samplesDown = static_cast<unsigned>(c.v * c.blockSize);
                const unsigned step = maxH / static_cast<unsigned>(c.h * c.blockSize);
                const std::uint8_t* samples = rows[ci].samples.data() +
                                              std::size_t{sub * samplesDown / maxV} * rows[ci].sampleStride;
                std::uint8_t* line = lines_[ci].data();
                if (step == 1) {
                    std::copy_n(samples, frame_.rowWidth, line);
                    continue;
                }
                for (std::uint32_t x = 0, sx = 0; x < frame_.rowWidth; ++sx) {
                    for (unsigned k = 0; k < step; ++k)
                        line[x++] = samples[sx];
                }
            }
            ComposeRow(frame_.colour, lines_, frame_.rowWidth, row_.data());
            if (converted_.empty()) {
                sink.TakeRows(static_cast<std::uint32_t>(y), 1, row_.data(), 0);
            } else {
                ConvertInvertedCmykRow(row_.data(), converted_.data(), frame_.rowWidth);
                sink.TakeRows(static_cast<std::uint32_t>(y), 1, converted_.data(), 0);
            }
        }
    }

private:
    const JpegDcFrame& frame_;
    const DcPlanner& plan_;
    std::vector<std::vector<std::uint8_t>> lines_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> converted_;
};

// How a band of MCU rows ended.
enum class BandEnd { Done, Damaged, Stopped, OutOfMemory, NotInStep };

BandEnd DecodeBand(std::vector<std::unique_ptr<ScanDecoder>>& decoders, const DcPlanner& plan, const JpegDcFrame& frame,
                   std::uint32_t first, std::uint32_t end, PhotoRowSink& sink)
{
    BandWriter writer(frame, plan);
    const std::uint32_t mcusPerRow = plan.McusPerRow();
    for (std::uint32_t mcuRow = first; mcuRow < end; ++mcuRow) {
        if (sink.StopRequested())
            return BandEnd::Stopped;
        for (auto& decoder : decoders) {
            if (!decoder->DecodeRow(mcuRow, plan.components, mcusPerRow, writer.rows))
                return BandEnd::Damaged;
        }
        writer.Write(mcuRow, sink);
    }
    return BandEnd::Done;
}

// The rows of MCUs the reduced image needs: the last MCU row may lie below it only where
// the image's height is no multiple of the MCU's.
std::uint32_t RowsNeeded(const DcPlanner& plan, const JpegDcFrame& frame)
{
    const auto maxV = static_cast<std::uint32_t>(plan.maxV);
    return std::min(plan.McuRows(), (frame.rowCount + maxV - 1) / maxV);
}

// The bands of a single scan with restart markers, each on a thread of its own where it can
// have one. Only when the markers came in order and as many as the scan's intervals need;
// otherwise the one-thread decode meets the damage where the library does.
bool CanSplitAtRestarts(const DcPlanner& plan)
{
    const RestartMap& map = plan.restarts;
    if (map.rowsPerStep == 0 || !map.inOrder)
        return false;
    const std::uint64_t mcus = std::uint64_t{plan.McusPerRow()} * plan.McuRows();
    const std::uint64_t interval = plan.scans[0].restartInterval;
    const std::uint64_t intervals = (mcus + interval - 1) / interval;
    return map.markers == intervals - 1;
}

// Runs task(0 … count − 1) on up to `threads` threads, each taking the next index until none
// is left or a task answers false. False when a task did, or could not get its memory.
template <typename Task>
bool OnThreads(unsigned threads, std::size_t count, Task&& task)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    const auto work = [&] {
        try {
            for (;;) {
                const std::size_t index = next.fetch_add(1);
                if (index >= count || failed.load())
                    return;
                if (!task(index)) {
                    failed.store(true);
                    return;
                }
            }
        } catch (const std::bad_alloc&) {
            outOfMemory.store(true);
            failed.store(true);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < std::min<std::size_t>(threads, count); ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::exception&) {
            break; // no more threads: the ones running do the work
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    if (outOfMemory.load())
        throw std::bad_alloc();
    return !failed.load();
}

BandEnd DecodeAtRestarts(const ByteReader& stream, const DcPlanner& plan, const JpegDcFrame& frame, PhotoRowSink& sink,
                         std::size_t& bandCount)
{
    const RestartMap& map = plan.restarts;
    const ScanPlan& scan = plan.scans[0];
    const std::uint32_t rows = RowsNeeded(plan, frame);
    const std::uint32_t bandRows = map.rowsPerStep * map.stepsPerBand;
    const std::uint32_t bands = (rows + bandRows - 1) / bandRows;
    bandCount = bands;
    std::atomic<int> end{static_cast<int>(BandEnd::Done)};
    OnThreads(plan.threads, bands, [&](std::size_t band) {
        // Band b starts after the restart marker that ends interval b × noted − 1.
        if (band > 0 && band - 1 >= map.starts.size()) {
            end.store(static_cast<int>(BandEnd::Damaged));
            return false;
        }
        const std::uint64_t position = band == 0 ? scan.dataOffset : map.starts[band - 1];
        const int restart = static_cast<int>((std::uint64_t{band} * map.wantedEvery) & 7);
        std::vector<std::unique_ptr<ScanDecoder>> decoders;
        decoders.push_back(std::make_unique<ScanDecoder>(stream, scan, position, restart));
        const auto first = static_cast<std::uint32_t>(band * bandRows);
        const BandEnd result = DecodeBand(decoders, plan, frame, first, std::min(rows, first + bandRows), sink);
        if (result != BandEnd::Done)
            end.store(static_cast<int>(result));
        return result == BandEnd::Done;
    });
    return static_cast<BandEnd>(end.load());
}

// A decoder's state at the start of an MCU, counted from where it started.
struct UnitState
{
    std::uint64_t position = 0; // in the data with the stuffing dropped
    std::uint64_t unit = 0;
    std::array<std::uint32_t, 4> predictions{};
    std::size_t recorded = 0; // the bytes of records before this MCU's
};

// One chunk of the data decoded from a guess: that its first byte starts an MCU. A Huffman
// stream falls into step within a few codes, so a few MCUs on the guess is on the MCUs the
// decoder of the chunk before meets; from there on both agree, and what the chunk recorded
// of its blocks from there on is what a decoder started at the scan's start would have read.
struct Chunk
{
    std::unique_ptr<ScanDecoder> decoder;
    std::vector<UnitState> starts; // the first MCUs' starts
    UnitState end; // the first MCU start at or after the next chunk's first byte; for the last, where it stopped
    bool ended = false;
    Records records; // every MCU's blocks it read
};

// The MCUs a chunk's first starts are noted for; a chunk that has not fallen into step
// with the one before by then is given up, and the scan decoded on one thread.
constexpr std::size_t kStepUnits = 256;

// The most the chunks' records may hold together: a large photo's take some megabytes, but
// crafted data can make a byte of data many bytes of records.
constexpr std::uint64_t kRecordBytes = 64u << 20;

std::array<std::uint32_t, 4> Add(std::array<std::uint32_t, 4> a, const std::array<std::uint32_t, 4>& b)
{
    for (std::size_t i = 0; i < 4; ++i)
        a[i] += b[i];
    return a;
}

std::array<std::uint32_t, 4> Subtract(std::array<std::uint32_t, 4> a, const std::array<std::uint32_t, 4>& b)
{
    for (std::size_t i = 0; i < 4; ++i)
        a[i] -= b[i];
    return a;
}

// Where the scan's MCUs counted from its start are read from once the chunks are in step:
// from `unit` on, the records of a chunk from byte `from`, with the true predictions there.
struct RecordedSpan
{
    const Records* records = nullptr;
    std::size_t from = 0;
    std::uint64_t unit = 0;
    std::array<std::uint32_t, 4> predictions{};
};

// A single sequential scan without restart markers on several threads, each block decoded
// once. First every chunk is decoded from its guess, noting where its first MCUs start,
// MCU counts and DC predictions counted from its start, and recording every block. Then,
// chunk by chunk, the decoder of the chunk before, known to be in step, goes on from its end
// (recording on) until it meets an MCU start the next chunk noted, which puts that chunk's
// counts in step: its records from there on are the scan's. Last the rows are made from the
// records, a band of rows a chunk, side by side. NotInStep, before any row is handed on,
// where a chunk never fell into step or one ran into the data's end.
BandEnd DecodeInChunks(const ByteReader& stream, const DcPlanner& plan, const JpegDcFrame& frame, PhotoRowSink& sink,
                       std::size_t& bandCount)
{
    const ScanPlan& scan = plan.scans[0];
    const auto& checkpoints = plan.checkpoints;
    const std::size_t count = checkpoints.size() + 1;
    // Where every component has one block an MCU and all share their tables, a guess falls into
    // step with the blocks but perhaps not with the MCUs: the blocks read the same whichever
    // component each is taken for. Such a scan is followed block by block, a block's component
    // told by its place, and a chunk's predictions turned round by its offset.
    bool byBlock = scan.count > 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(scan.count); ++i) {
        const FrameComponent& c = plan.components[static_cast<std::size_t>(scan.components[i])];
        byBlock = byBlock && c.h * c.v == 1 && scan.selectors[i] == scan.selectors[0];
    }
    const std::size_t slots = byBlock ? static_cast<std::size_t>(scan.count) : 1;
    const std::uint32_t mcusPerRow = plan.McusPerRow();
    const std::uint64_t unitsPerRow = byBlock ? std::uint64_t{mcusPerRow} * slots
                                      : scan.count > 1
                                          ? mcusPerRow
                                          : plan.components[static_cast<std::size_t>(scan.components[0])].widthInBlocks;
    // A decoder's next unit, `own` counted from where it started, read and recorded.
    const auto record = [&](Chunk& chunk, std::uint64_t own) {
        return byBlock ? chunk.decoder->RecordBlock(own % slots, 1, chunk.records)
                       : chunk.decoder->RecordUnit(plan.components, chunk.records);
    };
    // Predictions kept by the place a block had in a decoder's own count, by true component.
    const auto turned = [&](const std::array<std::uint32_t, 4>& own, std::uint64_t offset) {
        if (!byBlock)
            return own;
        std::array<std::uint32_t, 4> predictions{};
        for (std::size_t c = 0; c < slots; ++c)
            predictions[c] = own[(c + slots - offset % slots) % slots];
        return predictions;
    };
    const std::uint32_t rows = RowsNeeded(plan, frame);
    const std::uint64_t units = unitsPerRow * rows;

    const std::uint64_t mostRecords = kRecordBytes / count; // a chunk's
    std::vector<Chunk> chunks(count);
    std::atomic<bool> stopped{false};
    OnThreads(plan.threads, count, [&](std::size_t j) {
        Chunk& chunk = chunks[j];
        chunk.decoder = j == 0 ? std::make_unique<ScanDecoder>(stream, scan, scan.dataOffset, 0)
                               : std::make_unique<ScanDecoder>(stream, scan, checkpoints[j - 1].offset, 0,
                                                               checkpoints[j - 1].destuffed);
        const bool last = j + 1 == count;
        const std::uint64_t endBit = last ? std::numeric_limits<std::uint64_t>::max() : checkpoints[j].destuffed * 8;
        // Records take about half the data's bytes where the sampled chroma is transformed two
        // by two, a tenth where none is.
        const std::uint64_t chunkBytes = last ? plan.streamSize - std::min(plan.streamSize, checkpoints[j - 1].offset)
                                       : j == 0 ? checkpoints[0].offset - scan.dataOffset
                                                : checkpoints[j].offset - checkpoints[j - 1].offset;
        chunk.records.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes / 2, mostRecords)));
        for (std::uint64_t unit = 0;; ++unit) {
            const UnitState state{chunk.decoder->BitPosition(), unit, chunk.decoder->Predictions(),
                                  chunk.records.size()};
            if (j > 0 && chunk.starts.size() < kStepUnits)
                chunk.starts.push_back(state);
            if (state.position >= endBit || unit >= units) {
                chunk.end = state;
                chunk.ended = true;
                return true;
            }
            if (unit % 256 == 0 && sink.StopRequested()) {
                stopped.store(true);
                return false;
            }
            if (chunk.records.size() > mostRecords)
                return true; // more than real photos hold: the scan is decoded on one thread, keeping nothing
            if (!record(chunk, unit)) {
                // The last chunk counts its MCUs from its guess, so it reads on to the data's
                // end; whether it read every MCU of the scan is known once it is in step. Any
                // other chunk's guess that runs into the data's end says nothing about the data.
                if (last) {
                    chunk.end = state;
                    chunk.ended = true;
                    chunk.records.CutTo(state.recorded);
                }
                return true;
            }
        }
    });
    if (stopped.load())
        return BandEnd::Stopped;

    std::vector<RecordedSpan> spans;
    spans.push_back({&chunks[0].records, 0, 0, {}});
    std::uint64_t offset = 0;                  // chunk j − 1's MCUs counted from the scan's start
    std::array<std::uint32_t, 4> correction{}; // and its true predictions less its own
    std::size_t reached = 0;                   // the last chunk in step
    for (std::size_t j = 1; j < count; ++j) {
        Chunk& before = chunks[j - 1];
        const Chunk& next = chunks[j];
        if (!before.ended)
            return BandEnd::NotInStep;
        std::uint64_t unit = before.end.unit + offset;
        if (unit >= units)
            break; // the chunk before reached the last MCU
        ScanDecoder& decoder = *before.decoder;
        std::size_t e = 0;
        for (;;) {
            const std::uint64_t position = decoder.BitPosition();
            while (e < next.starts.size() && next.starts[e].position < position)
                ++e;
            if (e == next.starts.size())
                return BandEnd::NotInStep;
            if (next.starts[e].position == position) {
                // In step only where the chunk still decoded from its guess there.
                const UnitState& start = next.starts[e];
                if ((next.ended && start.unit > next.end.unit) || start.unit > unit)
                    return BandEnd::NotInStep;
                const std::array<std::uint32_t, 4> predictions = Add(turned(decoder.Predictions(), offset), correction);
                const std::uint64_t nextOffset = unit - start.unit;
                correction = Subtract(predictions, turned(start.predictions, nextOffset));
                offset = nextOffset;
                spans.push_back({&next.records, start.recorded, unit, predictions});
                break;
            }
            if (unit >= units || before.records.size() > mostRecords || !record(before, unit - offset))
                return BandEnd::NotInStep;
            ++unit;
        }
        before.decoder.reset();
        reached = j;
    }
    // The chunk in step last must have read the scan's MCUs to its last.
    if (!chunks[reached].ended || chunks[reached].end.unit + offset < units)
        return BandEnd::NotInStep;
    for (Chunk& chunk : chunks)
        chunk.decoder.reset();

    // A band of rows from the first row that starts in each span to the first that starts in
    // the next, its MCUs read from as many spans as it needs.
    std::vector<std::uint32_t> firstRows;
    for (const RecordedSpan& span : spans)
        firstRows.push_back(static_cast<std::uint32_t>((span.unit + unitsPerRow - 1) / unitsPerRow));
    firstRows.push_back(rows);
    bandCount = 0;
    for (std::size_t b = 0; b + 1 < firstRows.size(); ++b)
        bandCount += firstRows[b] < firstRows[b + 1] ? 1 : 0;

    std::atomic<int> end{static_cast<int>(BandEnd::Done)};
    OnThreads(plan.threads, spans.size(), [&](std::size_t b) {
        if (firstRows[b] >= firstRows[b + 1])
            return true;
        BandWriter writer(frame, plan);
        std::size_t s = b;
        const std::uint8_t* at = spans[s].records->data() + spans[s].from;
        std::uint64_t unit = spans[s].unit;
        std::array<std::uint32_t, 4> predictions = spans[s].predictions;
        std::array<std::int16_t, 64> block{};
        // The next MCU's blocks from the records into the writer's rows where `put`.
        const auto read = [&](bool put) {
            while (s + 1 < spans.size() && unit == spans[s + 1].unit) {
                ++s;
                at = spans[s].records->data() + spans[s].from;
            }
            const std::uint64_t across = unit % unitsPerRow;
            const auto one = [&](std::size_t slot, std::uint32_t by, std::uint32_t bx) {
                predictions[slot] += RecordedNumber(at);
                const auto ci = static_cast<std::size_t>(scan.components[slot]);
                const FrameComponent& c = plan.components[ci];
                const auto dc = static_cast<std::int16_t>(predictions[slot]);
                if (c.blockSize == 1) {
                    if (put)
                        PutMean(c, writer.rows[ci], by, bx, dc);
                    return;
                }
                block.fill(0);
                for (std::uint8_t n = *at++; n > 0; --n) {
                    const std::uint8_t place = *at++;
                    block[place] = static_cast<std::int16_t>(RecordedNumber(at));
                }
                if (put)
                    PutTwoByTwo(c, writer.rows[ci], by, bx, dc, block);
            };
            if (byBlock) {
                one(across % slots, 0, static_cast<std::uint32_t>(across / slots));
            } else if (scan.count > 1) {
                for (std::size_t slot = 0; slot < static_cast<std::size_t>(scan.count); ++slot) {
                    const FrameComponent& c = plan.components[static_cast<std::size_t>(scan.components[slot])];
                    for (int y = 0; y < c.v; ++y) {
                        for (int x = 0; x < c.h; ++x)
                            one(slot, static_cast<std::uint32_t>(y),
                                static_cast<std::uint32_t>(across) * static_cast<unsigned>(c.h) +
                                    static_cast<unsigned>(x));
                    }
                }
            } else {
                one(0, 0, static_cast<std::uint32_t>(across));
            }
            ++unit;
        };
        const std::uint64_t first = std::uint64_t{firstRows[b]} * unitsPerRow;
        while (unit < first)
            read(false); // moves `unit` on
        for (std::uint32_t row = firstRows[b]; row < firstRows[b + 1]; ++row) {
            if (sink.StopRequested()) {
                end.store(static_cast<int>(BandEnd::Stopped));
                return false;
            }
            for (std::uint64_t u = 0; u < unitsPerRow; ++u)
                read(true);
            writer.Write(row, sink);
        }
        return true;
    });
    return static_cast<BandEnd>(end.load());
}

JpegDcOutcome DecodePlanned(const ByteReader& stream, const JpegDcFrame& frame, const DcPlanner& plan,
                            PhotoRowSink& sink, HRESULT& result, std::string& message, std::size_t& bands)
{
    if (const HRESULT hr = sink.Begin(frame.photoWidth, frame.photoHeight, frame.rowWidth, frame.rowCount);
        FAILED(hr)) {
        result = hr;
        message = "The thumbnail cannot be made.";
        return JpegDcOutcome::Failed;
    }
    BandEnd end = BandEnd::NotInStep;
    if (CanSplitAtRestarts(plan))
        end = DecodeAtRestarts(stream, plan, frame, sink, bands);
    else if (!plan.checkpoints.empty())
        end = DecodeInChunks(stream, plan, frame, sink, bands);
    if (end == BandEnd::NotInStep) {
        bands = 1;
        std::vector<std::unique_ptr<ScanDecoder>> decoders;
        for (const ScanPlan& scan : plan.scans)
            decoders.push_back(std::make_unique<ScanDecoder>(stream, scan, scan.dataOffset, 0));
        end = DecodeBand(decoders, plan, frame, 0, RowsNeeded(plan, frame), sink);
    }
    switch (end) {
    case BandEnd::Done: break;
    case BandEnd::Damaged:
        result = E_FAIL;
        message = "The JPEG stream is damaged.";
        return JpegDcOutcome::Failed;
    case BandEnd::Stopped:
        result = E_ABORT;
        message = "The load was stopped.";
        return JpegDcOutcome::Failed;
    case BandEnd::OutOfMemory: throw std::bad_alloc();
    case BandEnd::NotInStep: break; // never left after the one-thread decode
    }
    result = S_OK;
    return JpegDcOutcome::Decoded;
}

// One thread per core, but only for photos large enough that each thread has a few
// milliseconds of work: a thread costs far more than a small photo's decode takes.
unsigned ThreadsFor(const JpegDcFrame& frame)
{
    constexpr std::uint64_t kBlocksPerThread = 32768;
    const std::uint64_t blocks = std::uint64_t{frame.rowWidth} * frame.rowCount;
    return static_cast<unsigned>(
        std::clamp<std::uint64_t>(blocks / kBlocksPerThread, 1, std::max(1u, std::thread::hardware_concurrency())));
}

} // namespace

JpegDcOutcome DecodeJpegDcScans(const JpegSource& source, const JpegDcFrame& frame, PhotoRowSink& sink, HRESULT& result,
                                std::string& message, JpegDcStats* stats)
{
    JpegDcStats ignored;
    JpegDcStats& watched = stats ? *stats : ignored;
    try {
        const std::unique_ptr<ByteSource> bytes = JpegBytesOf(source);
        const ByteReader stream(*bytes);
        DcPlanner plan;
        plan.threads = frame.threads != 0 ? frame.threads : ThreadsFor(frame);
        // A chunk should hold some milliseconds of decoding; where the threads are asked for
        // (the tests), small photos are split too.
        plan.smallestChunk = frame.threads != 0 ? 512 : 256 * 1024;
        plan.streamSize = stream.Size();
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
        for (std::size_t ci = 0; ci < plan.components.size(); ++ci) {
            if (frame.blockSizes[ci] != 0 && frame.blockSizes[ci] != plan.components[ci].blockSize)
                return JpegDcOutcome::UseLibrary;
        }
        return DecodePlanned(stream, frame, plan, sink, result, message, watched.bands);
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
        message = "Out of memory.";
        return JpegDcOutcome::Failed;
    }
}

#include "image/TiffDecoder.h"

#include "image/MemoryGuard.h"
#include "image/PhotoLimits.h"
#include "platform/ByteSource.h"
#include "platform/CheckedArithmetic.h"
#include "platform/RegularFile.h"

#include <tiffio.h>

#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace {

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using UniqueTiff = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFreer
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The library's messages are of no use to the user and nothing is logged: a handler that
// swallows them tells the library they have been dealt with.
int SwallowTiffMessage(TIFF*, void*, const char* module, const char* format, va_list)
{
    // The library's allocation wrappers report an allocation beyond the open options' limit.
    if (module && format && std::strncmp(module, "_TIFF", 5) == 0 && std::strstr(format, "byte limit"))
        NoteLibraryMemoryRefusal();
    return 1;
}

// Options for every handle: silent, and the library's own single allocations (strip and
// tile buffers) held to the decode budget.
std::unique_ptr<TIFFOpenOptions, OptionsFreer> MakeOptions()
{
    // Some messages are raised where no handle exists yet; those go to the process-wide
    // handlers, which are switched off once.
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options)
        return options;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), SwallowTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), SwallowTiffMessage, nullptr);
    const std::uint64_t budget = std::min<std::uint64_t>(LibraryMemoryLimit(), std::numeric_limits<tmsize_t>::max());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(budget));
    return options;
}

struct RgbaImageEnder
{
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// One reader of bands: a handle of its own (libtiff handles are not shared between
// threads), the library's RGBA converter on it, and a raster for one band.
class BandReader
{
public:
    // False when the library cannot convert this image to RGBA.
    bool Start(TIFF* tif)
    {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image_, tif, 0, message))
            return false;
        started_.reset(&image_);
        // Asking for the file's own orientation leaves the rows as stored: the preview
        // turns the photo by the Exif orientation, and a second turn here would undo or
        // double it.
        image_.req_orientation = image_.orientation;
        return true;
    }

    // Rows first … first + count − 1 into `raster` (width × count words), converted to
    // blue, green, red and alpha. A damaged strip or tile does not end the reading: what
    // the library cannot read stays black.
    bool Read(std::uint32_t first, std::uint32_t count, std::uint32_t* raster)
    {
        const std::size_t words = std::size_t{image_.width} * count;
        std::memset(raster, 0, words * 4);
        image_.row_offset = static_cast<int>(first);
        image_.col_offset = 0;
        if (!TIFFRGBAImageGet(&image_, raster, image_.width, count))
            return false;
        ToBlueGreenRed(raster, words);
        return true;
    }

    // True where one row of samples as stored converts on its own, as rows of a strip do:
    // contiguous samples of a layout whose conversion works pixel by pixel (not YCbCr,
    // whose subsampled blocks span rows, nor the JPEG codecs that deliver them).
    bool ConvertsRowByRow(TIFF* tif) const
    {
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        const bool pixelByPixel = image_.photometric == PHOTOMETRIC_MINISWHITE ||
                                  image_.photometric == PHOTOMETRIC_MINISBLACK ||
                                  image_.photometric == PHOTOMETRIC_RGB || image_.photometric == PHOTOMETRIC_PALETTE ||
                                  image_.photometric == PHOTOMETRIC_SEPARATED;
        return image_.isContig && pixelByPixel && compression != COMPRESSION_JPEG && compression != COMPRESSION_OJPEG &&
               image_.put.contig != nullptr;
    }

    // One row of samples as the library decoded it into one row of `raster`, converted as
    // the strip reader converts it.
    void ConvertRow(std::uint32_t row, unsigned char* samples, std::uint32_t* raster)
    {
        std::memset(raster, 0, std::size_t{image_.width} * 4);
        (*image_.put.contig)(&image_, raster, 0, row, image_.width, 1, 0, 0, samples);
        ToBlueGreenRed(raster, image_.width);
    }

private:
    // The library packs red into the lowest byte of each word; we want blue, green, red.
    static void ToBlueGreenRed(std::uint32_t* raster, std::size_t words)
    {
        auto* p = reinterpret_cast<std::uint8_t*>(raster);
        for (std::size_t i = 0; i < words; ++i, p += 4) {
            std::uint32_t word;
            std::memcpy(&word, p, 4);
            p[0] = static_cast<std::uint8_t>(TIFFGetB(word));
            p[1] = static_cast<std::uint8_t>(TIFFGetG(word));
            p[2] = static_cast<std::uint8_t>(TIFFGetR(word));
            p[3] = static_cast<std::uint8_t>(TIFFGetA(word));
        }
    }

    TIFFRGBAImage image_{};
    std::unique_ptr<TIFFRGBAImage, RgbaImageEnder> started_;
};

// Band buffers of all threads together stay below this; an image whose single band is
// larger is read on one thread.
constexpr std::uint64_t kBandMemory = 8u << 20;
// Rows a band should at least hold, so that each call into the library does some work.
constexpr std::uint32_t kBandRows = 16;

// Threads beyond this bring little: the bands come out faster than the shrink takes them,
// and every thread holds a handle, its buffers and a band.
constexpr unsigned kMostThreads = 6;

// What the library holds on one handle while it converts a band: the strip or tile it
// decodes into, for a planar file one per colour plane (three, or four with alpha). None
// when the library cannot size them.
std::optional<std::uint64_t> LibraryPieceBytes(TIFF* tif)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const std::uint64_t piece = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    if (piece == 0)
        return std::nullopt;
    return CheckedProduct(piece, planar == PLANARCONFIG_SEPARATE ? 4 : 1);
}

// Opens another handle on the same file, for another thread.
using TiffOpener = std::function<UniqueTiff()>;
// True while the file is still the one the first handle read (its size unchanged).
using SameFileCheck = std::function<bool()>;

// What decides the size and shape of the rows a handle gives: two handles that agree on
// these convert bands of the same width from the same pieces.
struct TiffLayoutFacts
{
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    std::uint32_t pieces = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t planar = 0;
    std::uint16_t photometric = 0;
    std::uint16_t compression = 0;
    std::uint16_t orientation = 0;
    int tiled = 0;
    bool operator==(const TiffLayoutFacts&) const = default;
};

TiffLayoutFacts LayoutOf(TIFF* tif)
{
    TiffLayoutFacts facts;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &facts.length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &facts.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &facts.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &facts.tileLength);
    facts.tiled = TIFFIsTiled(tif);
    facts.pieces = facts.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &facts.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &facts.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &facts.planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &facts.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &facts.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &facts.orientation);
    return facts;
}

// Rows of one strip through the library's scanline reader, handed over a band at a time.
// A row that cannot be decoded ends the decoding as a damaged strip does: what was decoded
// of it is kept, and the rows after are converted from zero samples, as the rest of a
// damaged strip is.
HRESULT ReadRowByRow(TIFF* tif, BandReader& reader, std::uint32_t width, std::uint32_t length, PhotoRowSink& sink)
{
    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0)
        return E_FAIL;
    const std::uint32_t bandRows = std::min(kBandRows, length);
    PixelBytes samples;
    PixelBytes raster;
    if (const HRESULT hr = AllocateGuarded(samples, static_cast<std::uint64_t>(scanline), true); FAILED(hr))
        return hr;
    if (const HRESULT hr = AllocateGuarded(raster, std::uint64_t{width} * bandRows * 4, false); FAILED(hr))
        return hr;
    auto* words = reinterpret_cast<std::uint32_t*>(raster.data());
    bool damaged = false;
    for (std::uint32_t start = 0; start < length; start += bandRows) {
        if (sink.StopRequested())
            return E_ABORT;
        const std::uint32_t rows = std::min(bandRows, length - start);
        for (std::uint32_t i = 0; i < rows; ++i) {
            // Zeroed first: a codec that fails inside a row leaves the rest of it as it was.
            std::memset(samples.data(), 0, samples.size());
            if (!damaged)
                damaged = TIFFReadScanline(tif, samples.data(), start + i, 0) < 0;
            reader.ConvertRow(start + i, samples.data(), words + std::size_t{width} * i);
        }
        sink.TakeRows(start, rows, raster.data(), std::size_t{width} * 4);
    }
    return S_OK;
}

HRESULT DecodeOpenTiff(TIFF* tif, const TiffOpener& openAnother, const SameFileCheck& sameFile, PhotoRowSink& sink,
                       unsigned threads)
{
    std::uint16_t bitsPerSample = 0;
    std::uint16_t photometric = 0;
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t resolutionUnit = 0;
    // The first directory must describe an image; only the sizes are used further.
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || !TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &resolutionUnit))
        return E_FAIL;
    if (width == 0 || length == 0)
        return E_FAIL;
    if (const HRESULT hr = CheckPhotoSize(width, length); FAILED(hr))
        return hr;
    // The library addresses a raster with 32-bit sizes; an image beyond that is refused
    // as the whole-image read refused it.
    const auto bytes = CheckedProduct(width, length, 4);
    if (!bytes || *bytes > std::numeric_limits<std::uint32_t>::max())
        return E_OUTOFMEMORY;

    BandReader first;
    if (!first.Start(tif))
        return E_FAIL;
    const TiffLayoutFacts layout = LayoutOf(tif);

    // Bands follow the file's own pieces, so that no strip or tile is decoded twice: whole
    // strips, or whole rows of tiles.
    std::uint32_t piece = length;
    if (TIFFIsTiled(tif)) {
        std::uint32_t tileLength = 0;
        if (TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength) && tileLength > 0)
            piece = tileLength;
    } else {
        std::uint32_t rowsPerStrip = 0;
        if (TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) && rowsPerStrip > 0)
            piece = rowsPerStrip;
    }
    piece = std::min(piece, length);
    const std::uint32_t bandRows = std::min<std::uint64_t>(length,
                                                           std::uint64_t{piece} * ((kBandRows + piece - 1) / piece));
    const std::uint32_t bands = (length + bandRows - 1) / bandRows;
    const std::uint64_t bandBytes = std::uint64_t{width} * bandRows * 4;

    if (const HRESULT hr = sink.Begin(width, length, width, length); FAILED(hr))
        return hr;

    // A file of one strip, compressed, is one band as tall as the image: the library would
    // hold it decoded, and the band its converted pixels. Read row by row instead, the
    // library decodes each row as it is asked for and only rows are held here.
    if (!TIFFIsTiled(tif) && TIFFNumberOfStrips(tif) == 1 && first.ConvertsRowByRow(tif))
        return ReadRowByRow(tif, first, width, length, sink);

    // Every thread holds its band and the library's pieces behind it; both are checked
    // before either is allocated (a single tile or strip of a crafted file may claim
    // gigabytes).
    const std::optional<std::uint64_t> pieceBytes = LibraryPieceBytes(tif);
    if (!pieceBytes)
        return E_FAIL;
    const std::uint64_t threadBytes = bandBytes + *pieceBytes;
    if (!FitsInMemory(threadBytes))
        return E_OUTOFMEMORY;
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    threads = static_cast<unsigned>(
        std::min<std::uint64_t>({threads, bands, std::max<std::uint64_t>(1, kBandMemory / bandBytes),
                                 std::max<std::uint64_t>(1, DecodeMemoryBudget() / threadBytes)}));

    // Each thread takes the next band until none is left, or until one fails.
    std::atomic<std::uint32_t> nextBand{0};
    std::atomic<HRESULT> failure{S_OK};
    const auto work = [&](BandReader& reader) {
        PixelBytes raster;
        if (const HRESULT hr = AllocateGuarded(raster, bandBytes, false); FAILED(hr)) {
            failure.store(hr);
            return;
        }
        for (;;) {
            const std::uint32_t band = nextBand.fetch_add(1);
            if (band >= bands || failure.load() != S_OK)
                return;
            if (sink.StopRequested()) {
                failure.store(E_ABORT);
                return;
            }
            const std::uint32_t start = band * bandRows;
            const std::uint32_t rows = std::min(bandRows, length - start);
            auto* words = reinterpret_cast<std::uint32_t*>(raster.data());
            if (!reader.Read(start, rows, words)) {
                failure.store(E_FAIL);
                return;
            }
            sink.TakeRows(start, rows, raster.data(), std::size_t{width} * 4);
        }
    };
    const auto helper = [&] {
        // Its bands go into rasters sized by the first handle's layout: a file that has
        // changed meanwhile is refused as damaged.
        if (!sameFile()) {
            failure.store(E_FAIL);
            return;
        }
        const UniqueTiff another = openAnother();
        if (!another)
            return; // a handle that cannot be had only means fewer helpers; the others go on
        if (!(LayoutOf(another.get()) == layout)) {
            failure.store(E_FAIL);
            return;
        }
        BandReader reader;
        if (reader.Start(another.get()))
            work(reader);
    };

    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(helper);
        } catch (const std::exception&) {
            break; // no more threads: the ones running do the work
        }
    }
    work(first);
    for (std::thread& t : helpers)
        t.join();
    return failure.load();
}

// A read-only libtiff client on a source of bytes (in memory, or an open file read by
// offset), so that every handle of one decode, on whichever thread, reads the same bytes
// with a position of its own. Nothing beyond the size the source had when the decode
// began is read.
struct ClientFile
{
    ByteSource* source = nullptr;
    std::uint64_t position = 0;
};

ClientFile& AsClient(thandle_t handle)
{
    return *static_cast<ClientFile*>(handle);
}

tmsize_t ReadClient(thandle_t handle, void* buffer, tmsize_t count)
{
    ClientFile& file = AsClient(handle);
    const std::uint64_t size = file.source->Size();
    if (count <= 0 || file.position >= size)
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), size - file.position);
    // A read error, or a file cut short meanwhile, reads as the end of the file.
    if (!file.source->ReadAt(file.position, std::span(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(n))))
        return 0;
    file.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteClient(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SeekClient(thandle_t handle, toff_t offset, int whence)
{
    ClientFile& file = AsClient(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file.position;
    else if (whence == SEEK_END)
        base = file.source->Size();
    const std::optional<std::uint64_t> target = CheckedSum<std::uint64_t>(base, offset);
    if (!target)
        return static_cast<toff_t>(-1);
    file.position = *target;
    return *target;
}

int CloseClient(thandle_t)
{
    return 0;
}

toff_t SizeOfClient(thandle_t handle)
{
    return AsClient(handle).source->Size();
}

int MapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// Every handle of the decode, each with its own position on the same bytes. `sameFile`
// tells whether the file is still the one the first handle read.
HRESULT DecodeClientTiff(ByteSource& source, const SameFileCheck& sameFile, PhotoRowSink& sink, unsigned threads)
{
    const auto options = MakeOptions();
    if (!options)
        return E_OUTOFMEMORY;
    std::vector<std::unique_ptr<ClientFile>> files;
    std::mutex filesLock;
    const auto open = [&]() -> UniqueTiff {
        ClientFile* file = nullptr;
        {
            const std::lock_guard<std::mutex> lock(filesLock);
            files.push_back(std::make_unique<ClientFile>(ClientFile{&source, 0}));
            file = files.back().get();
        }
        // "m": read, never map.
        return UniqueTiff(TIFFClientOpenExt("photo", "rm", file, ReadClient, WriteClient, SeekClient, CloseClient,
                                            SizeOfClient, MapNothing, UnmapNothing, options.get()));
    };
    const UniqueTiff tif = open();
    if (!tif)
        return E_FAIL;
    return DecodeOpenTiff(tif.get(), open, sameFile, sink, threads);
}

} // namespace

HRESULT DecodeTiffRows(const std::filesystem::path& path, PhotoRowSink& sink, unsigned threads)
{
    const UniqueDescriptor file(OpenRegularFileDescriptor(path));
    if (!file)
        return E_FAIL;
    return DecodeTiffRows(file.get(), sink, threads);
}

HRESULT DecodeTiffRows(int descriptor, PhotoRowSink& sink, unsigned threads)
{
    DescriptorByteSource source(descriptor);
    if (!source.IsOpen())
        return E_FAIL;
    // A file rewritten in place while it is read is no longer the file the first handle
    // described: a band read from it would be of another image.
    const auto sameFile = [&] {
        struct stat info
        {
        };
        return ::fstat(descriptor, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == source.Size();
    };
    return DecodeClientTiff(source, sameFile, sink, threads);
}

HRESULT DecodeTiffRowsFromMemory(const std::uint8_t* data, std::size_t size, PhotoRowSink& sink, unsigned threads)
{
    SpanByteSource source(std::span(data, size));
    return DecodeClientTiff(source, [] { return true; }, sink, threads);
}

#include "image/PhotoImageLoader.h"

#include "image/JpegDecoder.h"
#include "image/PsdImageReader.h"
#include "image/ThumbnailBuilder.h"
#include "image/TiffDecoder.h"
#include "platform/ByteSource.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

namespace {

// The common end of every decoder: the thumbnail the rows were shrunk into replaces the
// old one, or the old one is dropped if memory ran out.
HRESULT FinishPhotoDecode(HRESULT decoded, ThumbnailSink& sink, PhotoThumbnail& thumbnail)
{
    if (SUCCEEDED(decoded))
        sink.Finish(thumbnail);
    else if (IsOutOfMemoryResult(decoded))
        thumbnail = PhotoThumbnail{};
    return decoded;
}

HRESULT LoadPhotoImageOrThrow(int descriptor, PhotoImageKind kind, int pixelsPerInch, PhotoThumbnail& thumbnail,
                              std::stop_token stop);
HRESULT DecodeMemoryOrThrow(PhotoImageKind kind, const std::uint8_t* data, std::size_t size, int pixelsPerInch,
                            PhotoThumbnail& thumbnail);

} // namespace

bool IsOutOfMemoryResult(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY) || hr == E_OUTOFMEMORY;
}

PhotoImageKind PhotoImageKindOf(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    const std::size_t dot = text.rfind('.');
    std::string extension = dot == std::string::npos ? text : text.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return PhotoImageKindOfExtension(extension);
}

HRESULT LoadPhotoImage(const std::filesystem::path& path, int pixelsPerInch, PhotoThumbnail& thumbnail,
                       std::stop_token stop)
{
    const PhotoImageKind kind = PhotoImageKindOf(path);
    if (kind == PhotoImageKind::Unsupported)
        return E_FAIL;
    const UniqueDescriptor file(OpenRegularFileDescriptor(path));
    if (!file)
        return E_FAIL;
    return LoadPhotoImage(file.get(), kind, pixelsPerInch, thumbnail, stop);
}

HRESULT LoadPhotoImage(int descriptor, PhotoImageKind kind, int pixelsPerInch, PhotoThumbnail& thumbnail,
                       std::stop_token stop)
{
    // No exception leaves the loader: a small allocation that fails anywhere on the way
    // counts as memory running out, with the same consequence for the thumbnail.
    try {
        return LoadPhotoImageOrThrow(descriptor, kind, pixelsPerInch, thumbnail, stop);
    } catch (const std::bad_alloc&) {
        thumbnail = PhotoThumbnail{};
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodePhotoFromMemory(PhotoImageKind kind, const std::uint8_t* data, std::size_t size, int pixelsPerInch,
                              PhotoThumbnail& thumbnail)
{
    try {
        return DecodeMemoryOrThrow(kind, data, size, pixelsPerInch, thumbnail);
    } catch (const std::bad_alloc&) {
        thumbnail = PhotoThumbnail{};
        return E_OUTOFMEMORY;
    }
}

namespace {

HRESULT DecodeJpegMemory(const std::uint8_t* data, std::size_t size, PhotoRowSink& sink)
{
    JpegSource source;
    source.data = data;
    source.size = size;
    return DecodeJpegRows(source, sink);
}

HRESULT DecodeTiffMemory(const std::uint8_t* data, std::size_t size, PhotoRowSink& sink)
{
    return DecodeTiffRowsFromMemory(data, size, sink);
}

HRESULT DecodePsdMemory(const std::uint8_t* data, std::size_t size, PhotoRowSink& sink)
{
    SpanByteSource source(std::span(data, size));
    return ReadPsdImage(source, sink);
}

// The decoders of each photo format, from a file and from bytes in memory, in the order
// of the table of formats.
struct PhotoDecoders
{
    PhotoImageKind kind;
    HRESULT (*file)(int descriptor, int, PhotoThumbnail&, std::stop_token);
    HRESULT (*memory)(const std::uint8_t*, std::size_t, PhotoRowSink&);
};
constexpr PhotoDecoders kDecoders[] = {
    {PhotoImageKind::Jpeg, DecodeJpegPhoto, DecodeJpegMemory},
    {PhotoImageKind::Tiff, DecodeTiffPhoto, DecodeTiffMemory},
    {PhotoImageKind::Psd, DecodePsdPhoto, DecodePsdMemory},
};
static_assert(std::size(kDecoders) == kPhotoFormatCount, "a decoder for every photo format");

constexpr bool DecodersFollowTheFormats()
{
    for (std::size_t i = 0; i < kPhotoFormatCount; ++i)
        if (kDecoders[i].kind != kPhotoFormats[i].kind)
            return false;
    return true;
}
static_assert(DecodersFollowTheFormats(), "the decoders in the order of the formats");

// The decoders of `kind`; null for an unsupported one.
const PhotoDecoders* DecodersOf(PhotoImageKind kind)
{
    const std::size_t index = PhotoFormatIndex(kind);
    return index < kPhotoFormatCount ? &kDecoders[index] : nullptr;
}

HRESULT LoadPhotoImageOrThrow(int descriptor, PhotoImageKind kind, int pixelsPerInch, PhotoThumbnail& thumbnail,
                              std::stop_token stop)
{
    const PhotoDecoders* decoders = DecodersOf(kind);
    return decoders ? decoders->file(descriptor, pixelsPerInch, thumbnail, stop) : E_FAIL;
}

} // namespace

HRESULT DecodeJpegPhoto(int descriptor, int pixelsPerInch, PhotoThumbnail& thumbnail, std::stop_token stop)
{
    // A stream of our own on the same open file, read from its start whatever was read
    // through the descriptor before.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return E_FAIL;
    const UniqueFile file(::fdopen(own, "rb"));
    if (!file) {
        ::close(own);
        return E_FAIL;
    }
    if (fseeko(file.get(), 0, SEEK_SET) != 0)
        return E_FAIL;
    // Large reads: the library asks for a few kilobytes at a time.
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 18);
    JpegSource source;
    source.file = file.get();
    ThumbnailSink sink(pixelsPerInch, stop);
    return FinishPhotoDecode(DecodeJpegRows(source, sink), sink, thumbnail);
}

HRESULT DecodeTiffPhoto(int descriptor, int pixelsPerInch, PhotoThumbnail& thumbnail, std::stop_token stop)
{
    ThumbnailSink sink(pixelsPerInch, stop);
    return FinishPhotoDecode(DecodeTiffRows(descriptor, sink), sink, thumbnail);
}

HRESULT DecodePsdPhoto(int descriptor, int pixelsPerInch, PhotoThumbnail& thumbnail, std::stop_token stop)
{
    DescriptorByteSource source(descriptor);
    if (!source.IsOpen())
        return E_FAIL;
    ThumbnailSink sink(pixelsPerInch, stop);
    return FinishPhotoDecode(ReadPsdImage(source, sink), sink, thumbnail);
}

namespace {

HRESULT DecodeMemoryOrThrow(PhotoImageKind kind, const std::uint8_t* data, std::size_t size, int pixelsPerInch,
                            PhotoThumbnail& thumbnail)
{
    const PhotoDecoders* decoders = DecodersOf(kind);
    if (decoders == nullptr)
        return E_FAIL;
    ThumbnailSink sink(pixelsPerInch);
    return FinishPhotoDecode(decoders->memory(data, size, sink), sink, thumbnail);
}

} // namespace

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
    if (extension == "jpg" || extension == "jpeg")
        return PhotoImageKind::Jpeg;
    if (extension == "tif" || extension == "tiff")
        return PhotoImageKind::Tiff;
    if (extension == "psd")
        return PhotoImageKind::Psd;
    return PhotoImageKind::Unsupported;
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

HRESULT LoadPhotoImageOrThrow(int descriptor, PhotoImageKind kind, int pixelsPerInch, PhotoThumbnail& thumbnail,
                              std::stop_token stop)
{
    switch (kind) {
    case PhotoImageKind::Jpeg: return DecodeJpegPhoto(descriptor, pixelsPerInch, thumbnail, stop);
    case PhotoImageKind::Tiff: return DecodeTiffPhoto(descriptor, pixelsPerInch, thumbnail, stop);
    case PhotoImageKind::Psd: return DecodePsdPhoto(descriptor, pixelsPerInch, thumbnail, stop);
    case PhotoImageKind::Unsupported: break;
    }
    return E_FAIL;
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
    ThumbnailSink sink(pixelsPerInch);
    HRESULT hr = E_FAIL;
    switch (kind) {
    case PhotoImageKind::Jpeg: {
        JpegSource source;
        source.data = data;
        source.size = size;
        hr = DecodeJpegRows(source, sink);
        break;
    }
    case PhotoImageKind::Tiff: hr = DecodeTiffRowsFromMemory(data, size, sink); break;
    case PhotoImageKind::Psd: {
        SpanByteSource source(std::span(data, size));
        hr = ReadPsdImage(source, sink);
        break;
    }
    case PhotoImageKind::Unsupported: return E_FAIL;
    }
    return FinishPhotoDecode(hr, sink, thumbnail);
}

} // namespace

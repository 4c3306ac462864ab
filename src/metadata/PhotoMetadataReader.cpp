#include "metadata/PhotoMetadataReader.h"

#include "metadata/PhotoFormats.h"

#include "metadata/ExifDirectoryParser.h"
#include "platform/ByteOrder.h"
#include "platform/ByteSource.h"

#include <array>
#include <cstring>

namespace {

using namespace MetadataResult;


constexpr std::uint16_t kMarkerApp0 = 0xFFE0;
constexpr std::uint16_t kMarkerApp1 = 0xFFE1;
constexpr std::uint16_t kMarkerApp15 = 0xFFEF;

constexpr std::uint16_t kPsdResourceExif1 = 1058;
constexpr std::uint16_t kPsdResourceExif3 = 1059;
constexpr std::uint16_t kPsdIndexedColor = 2;
constexpr std::uint32_t kPsdColorTableSize = 768;

std::uint64_t RoundUpEven(std::uint64_t n)
{
    return n + (n & 1);
}

// Only the run of APPn segments right after SOI is searched. On success the cursor
// stands on the TIFF header behind "Exif\0\0".
int WalkJpeg(ByteReader& cursor)
{
    cursor.Seek(0);
    std::uint16_t soi = 0;
    if (!cursor.ReadBig16(soi))
        return kReadFailed;
    if (PhotoImageKindOfSignature(soi) != PhotoImageKind::Jpeg)
        return kJpegNoSoi;

    std::uint16_t marker = 0;
    if (!cursor.ReadBig16(marker))
        return kReadFailed;
    while (marker >= kMarkerApp0 && marker <= kMarkerApp15) {
        const std::uint64_t lengthPosition = cursor.Position();
        std::uint16_t length = 0;
        if (!cursor.ReadBig16(length))
            return kReadFailed;
        if (marker == kMarkerApp1) {
            std::array<std::uint8_t, 6> id{};
            if (!cursor.Read(id))
                return kReadFailed;
            if (std::memcmp(id.data(), "Exif", 4) == 0 && id[4] == 0)
                return kOk; // the sixth byte is padding and not examined
        }
        // The length counts itself but not the marker.
        cursor.Seek(lengthPosition + length);
        if (!cursor.ReadBig16(marker))
            return kReadFailed;
        if (cursor.Position() >= cursor.Size())
            return kJpegEndOfFile;
    }
    return kJpegNoExifSegment;
}

bool IsKnownResourceSignature(const std::array<std::uint8_t, 4>& signature)
{
    // Photoshop writes "8BIM"; other image programs sign their blocks with their own
    // four letters but lay them out the same way.
    static constexpr const char* kSignatures[] = {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"};
    for (const char* known : kSignatures) {
        if (std::memcmp(signature.data(), known, 4) == 0)
            return true;
    }
    return false;
}

// Header, colour-mode data, then the image resources up to the first Exif resource. On
// success the cursor stands on that resource's first data byte.
int WalkPsd(ByteReader& cursor)
{
    cursor.Seek(0);
    std::array<std::uint8_t, 26> header{};
    if (!cursor.Read(header))
        return kPsdBadHeader;
    const auto big16 = [&](std::size_t at) { return LoadBig16(header.data() + at); };
    const auto big32 = [&](std::size_t at) { return LoadBig32(header.data() + at); };
    if (std::memcmp(header.data(), "8BPS", 4) != 0 || big16(4) != 1)
        return kPsdBadHeader;
    for (std::size_t i = 6; i < 12; ++i) {
        if (header[i] != 0)
            return kPsdBadHeader;
    }
    const std::uint16_t channels = big16(12);
    if (channels < 1 || channels > 56)
        return kPsdBadChannels;
    const std::uint32_t height = big32(14);
    const std::uint32_t width = big32(18);
    if (height < 1 || height > 30000 || width < 1 || width > 30000)
        return kPsdBadSize;
    const std::uint16_t depth = big16(22);
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32)
        return kPsdBadDepth;
    const std::uint16_t colorMode = big16(24);
    if (colorMode == 5 || colorMode == 6 || colorMode > 9)
        return kPsdBadColorMode;

    std::uint32_t colorDataLength = 0;
    if (!cursor.ReadBig32(colorDataLength))
        return kReadFailed;
    if (colorDataLength != 0) {
        if (colorMode == kPsdIndexedColor && colorDataLength != kPsdColorTableSize)
            return kPsdBadColorTable;
        cursor.Seek(cursor.Position() + RoundUpEven(colorDataLength));
    }

    const std::uint64_t sectionStart = cursor.Position();
    std::uint32_t sectionLength = 0;
    if (!cursor.ReadBig32(sectionLength))
        return kReadFailed;
    if (sectionLength == 0)
        return kPsdNoResources;
    // Counted from the length field itself, as the reader always has: the section's
    // last four bytes cannot start a block anyway.
    const std::uint64_t sectionEnd = sectionStart + sectionLength;
    while (cursor.Position() < sectionEnd) {
        std::array<std::uint8_t, 4> signature{};
        if (!cursor.Read(signature) || !IsKnownResourceSignature(signature))
            return kReadFailed;
        std::uint16_t id = 0;
        std::array<std::uint8_t, 1> nameLength{};
        if (!cursor.ReadBig16(id) || !cursor.Read(nameLength))
            return kReadFailed;
        // The Pascal name, length byte included, is padded to an even size.
        cursor.Seek(cursor.Position() + RoundUpEven(1u + nameLength[0]) - 1);
        std::uint32_t dataSize = 0;
        if (!cursor.ReadBig32(dataSize))
            return kReadFailed;
        if (id == kPsdResourceExif1 || id == kPsdResourceExif3)
            return kOk;
        cursor.Seek(cursor.Position() + RoundUpEven(dataSize));
    }
    return kPsdNoExifResource;
}

// Container step, TIFF header, then the directories.
PhotoMetadata ReadFrom(ByteSource& source)
{
    PhotoMetadata metadata;
    ByteReader cursor(source);
    std::uint16_t signature = 0;
    if (!cursor.ReadBig16(signature)) {
        metadata.result = kReadFailed;
        return metadata;
    }

    int result = kReadFailed;
    switch (PhotoImageKindOfSignature(signature)) {
    case PhotoImageKind::Tiff:
        cursor.Seek(0);
        result = kOk;
        break;
    case PhotoImageKind::Jpeg: result = WalkJpeg(cursor); break;
    case PhotoImageKind::Psd: result = WalkPsd(cursor); break;
    case PhotoImageKind::Unsupported: break;
    }
    if (result != kOk) {
        metadata.result = result;
        return metadata;
    }

    // Offsets inside the TIFF structure count from its header; they may point anywhere up
    // to the end of the file.
    const std::uint64_t tiffBase = cursor.Position();
    const ByteReader tiff = cursor.Block(tiffBase, cursor.Size());
    const std::optional<TiffHeader> header = ReadTiffHeader(tiff);
    if (!header) {
        // Without a byte order there is nothing to walk; the offset behind a broken
        // header would only be guessed at.
        metadata.result = kBadTiffHeader;
        return metadata;
    }
    ExifDirectoryParser parser(tiff, header->IsLittleEndian());
    metadata.directories = parser.ReadDirectories(header->ifd0Offset);
    metadata.result = metadata.directories ? kOk : kReadFailed;
    return metadata;
}

} // namespace

PhotoMetadata ReadPhotoMetadata(const std::filesystem::path& path)
{
    FileByteSource file(path);
    if (!file.IsOpen())
        return PhotoMetadata{kReadFailed, std::nullopt};
    return ReadFrom(file);
}

PhotoMetadata ReadPhotoMetadata(int descriptor)
{
    DescriptorByteSource file(descriptor);
    if (!file.IsOpen())
        return PhotoMetadata{kReadFailed, std::nullopt};
    return ReadFrom(file);
}

PhotoMetadata ReadPhotoMetadata(std::span<const std::uint8_t> bytes)
{
    SpanByteSource memory(bytes);
    return ReadFrom(memory);
}

const char* MetadataResultName(int result)
{
    switch (result) {
    case kOk: return "ok";
    case kReadFailed: return "notJpegTiffPsd";
    case kPsdNoResources:
    case kPsdNoExifResource:
    case kJpegNoExifSegment: return "noExif";
    case kBadTiffHeader: return "badTiffHeader";
    case kPsdBadHeader: return "badPsdHeader";
    case kPsdBadChannels: return "badPsdChannels";
    case kPsdBadSize: return "badPsdSize";
    case kPsdBadDepth: return "badPsdDepth";
    case kPsdBadColorMode: return "badPsdColorMode";
    case kPsdBadColorTable: return "badPsdColorTable";
    case kJpegNoSoi: return "badJpegStart";
    case kJpegEndOfFile: return "jpegEndsEarly";
    default: return "unknown";
    }
}

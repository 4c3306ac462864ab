#pragma once
// Finds the Exif block of a JPEG, TIFF or PSD file and parses IFD0 and the Exif
// sub-directory. The same read runs on a file and on bytes in memory.

#include "metadata/ExifDirectory.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

// Result codes of a read.
namespace MetadataResult {
inline constexpr int kOk = 1;
inline constexpr int kReadFailed = -1;      // cannot open / unknown signature / failed read
inline constexpr int kPsdNoResources = -20; // no shooting data
inline constexpr int kBadTiffHeader = -100;
inline constexpr int kPsdBadHeader = -200;
inline constexpr int kPsdBadChannels = -212;
inline constexpr int kPsdBadSize = -213;
inline constexpr int kPsdBadDepth = -214;
inline constexpr int kPsdBadColorMode = -215;
inline constexpr int kPsdBadColorTable = -220;
inline constexpr int kPsdNoExifResource = -232; // no shooting data
inline constexpr int kJpegNoSoi = -300;
inline constexpr int kJpegNoExifSegment = -302; // no shooting data
inline constexpr int kJpegEndOfFile = -303;
} // namespace MetadataResult

// A short name for a result code, for reports that scripts read: "ok", "noExif" for the
// three codes of a photo without shooting data, "notJpegTiffPsd" for a file the reader
// cannot take, and a name per damaged structure; "unknown" for a code it never returns.
const char* MetadataResultName(int result);

struct PhotoMetadata
{
    int result = MetadataResult::kReadFailed;
    std::optional<ExifDirectoryList> directories; // present exactly when result is kOk
};

PhotoMetadata ReadPhotoMetadata(const std::filesystem::path& path);
// The file open on `descriptor`, which the caller keeps open (and reads on afterwards).
PhotoMetadata ReadPhotoMetadata(int descriptor);
PhotoMetadata ReadPhotoMetadata(std::span<const std::uint8_t> bytes);

// True for the codes after which the photo can still be shown (with or without
// shooting data).
constexpr bool IsUsableMetadataResult(int result)
{
    return result == MetadataResult::kOk || result == MetadataResult::kJpegNoExifSegment ||
           result == MetadataResult::kPsdNoExifResource || result == MetadataResult::kPsdNoResources;
}

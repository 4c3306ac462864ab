#pragma once
// The photo formats the program reads, in one table: how each is told from its file
// name's extension (the image loader's choice) and from its first two bytes (the metadata
// reader's). Both dispatch through it: a format is named here once, and the compiler then
// asks for its metadata walk and its decoders where they are chosen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class PhotoImageKind { Jpeg, Tiff, Psd, Unsupported };

struct PhotoFormat
{
    PhotoImageKind kind;
    // Lower case, without the dot.
    std::span<const std::string_view> extensions;
    // The file's first two bytes, big-endian: one per byte order the format may be written in.
    std::span<const std::uint16_t> signatures;
};

namespace photo_format_detail {
inline constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg"};
inline constexpr std::uint16_t kJpegSignatures[] = {0xFFD8}; // start of image
inline constexpr std::string_view kTiffExtensions[] = {"tif", "tiff"};
inline constexpr std::uint16_t kTiffSignatures[] = {0x4D4D, 0x4949}; // "MM", "II"
inline constexpr std::string_view kPsdExtensions[] = {"psd"};
inline constexpr std::uint16_t kPsdSignatures[] = {0x3842}; // "8B"
} // namespace photo_format_detail

inline constexpr std::array<PhotoFormat, 3> kPhotoFormats{{
    {PhotoImageKind::Jpeg, photo_format_detail::kJpegExtensions, photo_format_detail::kJpegSignatures},
    {PhotoImageKind::Tiff, photo_format_detail::kTiffExtensions, photo_format_detail::kTiffSignatures},
    {PhotoImageKind::Psd, photo_format_detail::kPsdExtensions, photo_format_detail::kPsdSignatures},
}};
inline constexpr std::size_t kPhotoFormatCount = kPhotoFormats.size();

// The row of a kind, in table order; kPhotoFormatCount for Unsupported.
constexpr std::size_t PhotoFormatIndex(PhotoImageKind kind)
{
    for (std::size_t i = 0; i < kPhotoFormatCount; ++i)
        if (kPhotoFormats[i].kind == kind)
            return i;
    return kPhotoFormatCount;
}

// The format whose extension is exactly `extension` (already lower case).
constexpr PhotoImageKind PhotoImageKindOfExtension(std::string_view extension)
{
    for (const PhotoFormat& format : kPhotoFormats)
        for (const std::string_view known : format.extensions)
            if (extension == known)
                return format.kind;
    return PhotoImageKind::Unsupported;
}

// The format that starts with these two bytes.
constexpr PhotoImageKind PhotoImageKindOfSignature(std::uint16_t firstTwoBytes)
{
    for (const PhotoFormat& format : kPhotoFormats)
        for (const std::uint16_t signature : format.signatures)
            if (firstTwoBytes == signature)
                return format.kind;
    return PhotoImageKind::Unsupported;
}

// No extension and no first bytes belong to two formats: the second would never be chosen.
constexpr bool PhotoFormatsAreTellable()
{
    for (const PhotoFormat& format : kPhotoFormats) {
        for (const std::string_view extension : format.extensions)
            if (PhotoImageKindOfExtension(extension) != format.kind)
                return false;
        for (const std::uint16_t signature : format.signatures)
            if (PhotoImageKindOfSignature(signature) != format.kind)
                return false;
    }
    return true;
}
static_assert(PhotoFormatsAreTellable());

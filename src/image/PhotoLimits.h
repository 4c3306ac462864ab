#pragma once
// What one photo may cost, judged from the sizes in its header before anything is allocated
// or decoded, so that a small crafted file cannot make the program hold gigabytes or decode
// for minutes.

#include "platform/WinResult.h"

#include <cstdint>

// The longest label made room for: 1 m. The photo is drawn 43 points high on the label, so
// a photo more than 1 m / 43 pt (about 65.9) times as wide as it is high would make a
// longer label, and a thumbnail of millions of pixels; it is refused.
inline constexpr std::uint64_t kMaxLabelMicrometres = 1'000'000;
inline constexpr std::uint64_t kPhotoHeightMicrometres = 43 * 25'400 / 72; // 43 pt

// The most pixels a photo may have: above any camera's (about 200 megapixels today).
inline constexpr std::uint64_t kMaxPhotoPixels = 256'000'000;

// A progressive JPEG passes over its pixels once per scan; the scans × pixels it may take,
// as many as sixteen scans of the largest photo (cameras write about ten).
inline constexpr std::uint64_t kMaxJpegScanPixels = 16 * kMaxPhotoPixels;

// S_OK, E_PHOTO_TOO_WIDE, or E_PHOTO_TOO_LARGE for a photo of width × height pixels.
constexpr HRESULT CheckPhotoSize(std::uint32_t width, std::uint32_t height)
{
    if (std::uint64_t{width} * kPhotoHeightMicrometres > std::uint64_t{height} * kMaxLabelMicrometres)
        return E_PHOTO_TOO_WIDE;
    if (std::uint64_t{width} * height > kMaxPhotoPixels)
        return E_PHOTO_TOO_LARGE;
    return S_OK;
}

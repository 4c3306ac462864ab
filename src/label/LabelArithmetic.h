#pragma once
// The label's arithmetic as plain functions of numbers: photo widths by orientation,
// label lengths, the ruler's scale, the paper length, and the turns of the photo.

#include "image/PhotoLimits.h"
#include "label/LabelGeometry.h"
#include "platform/RotateFlip.h"

#include <cstdint>

// The photo's shape on the label: the thumbnail's pixel size and its Exif orientation.
struct PhotoShape
{
    std::int32_t thumbnailWidth = 0;
    std::int32_t thumbnailHeight = 0;
    std::int32_t orientationKnown = 0;
    std::uint16_t orientation = 0;

    friend bool operator==(const PhotoShape&, const PhotoShape&) = default;
};

// True when the photo is stored turned by a quarter (orientations 5 to 8, known).
bool IsStoredQuarterTurned(const PhotoShape& photo);

// trunc(scale × length) in single precision, as every preview length is made.
std::int32_t ScaledLength(float scale, std::int32_t length);

// The photo's width on the preview: trunc(scale × 1517 × w ÷ h) in single precision,
// w and h swapped for a quarter-turned photo; 0 without a usable thumbnail.
std::int32_t PreviewPhotoWidth(float previewScale, const PhotoShape& photo);

// The photo's width on paper: (photoHeight × w) ÷ h in integers, w and h swapped
// likewise; 0 without a usable thumbnail.
std::int32_t PrinterPhotoWidth(std::int32_t photoHeight, const PhotoShape& photo);

// Photo + 4 gaps + both columns.
std::int32_t LabelLength(std::int32_t photoWidth, std::int32_t gap, const LabelMetrics& metrics);

// The longest label made, in 0.01 mm: 1 m, the length a photo's width is held to when it
// loads. A label that its texts make longer is refused as well.
inline constexpr std::int32_t kMaxLabelLength = static_cast<std::int32_t>(kMaxLabelMicrometres / 10);
constexpr bool IsLabelTooLong(std::int32_t labelLength)
{
    return labelLength > kMaxLabelLength;
}

// Preview units per printed unit. 0 when nothing was measured on a printer (printed
// length not positive): the ruler then draws no ticks.
float RulerScale(std::int32_t screenLength, std::int32_t printedLength);

// A printer length given in points, as the printer measures it: device pixels by
// MulDiv(points, pixelsPerInch, 72), then 0.01 mm of those pixels.
std::int32_t PrinterPointsToHimetric(int points, int pixelsPerInch);

// The page length the driver is given, in 0.1 mm.
std::int32_t PaperLengthTenthsOfMm(std::int32_t labelLength);

// The turn that shows the stored photo upright.
RotateFlipType UprightRotateFlip(const PhotoShape& photo);
// On paper: upright, then mirrored left to right; drawn into a y-up page it comes out
// turned by 180°, like the rest of the printed label.
RotateFlipType PrintRotateFlip(const PhotoShape& photo);

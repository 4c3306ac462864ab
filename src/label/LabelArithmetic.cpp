/*
 * Works out label lengths and photo turns from the numbers passed in, keeping no state between
 * calls. Preview lengths are computed in float and cut to whole units, while printed ones stay in
 * integers. Both photo widths use the same quarter-turn test to decide which stored side runs
 * across, and the label's length adds the photo, the gaps and the widest text of each column.
 */
#include "label/LabelArithmetic.h"

#include "platform/WinResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinity have no integer value to
// convert to and give 0.
std::int32_t TruncateFloat(float value)
{
    if (!std::isfinite(value))
        return 0;
    return ClampToInt32(static_cast<std::int64_t>(std::trunc(static_cast<double>(value))));
}

bool HasUsableThumbnail(const PhotoShape& photo)
{
    return photo.thumbnailWidth > 0 && photo.thumbnailHeight > 0;
}

} // namespace

std::int32_t LeftColumnWidth(const LabelMetrics& metrics)
{
    return std::max({metrics.titleCaptionWidth, metrics.authorCaptionWidth, metrics.titleWidth, metrics.authorWidth});
}

std::int32_t RightColumnWidth(const LabelMetrics& metrics)
{
    // Needs at least one info line width, since the result of the search is dereferenced
    // unchecked.
    return *std::max_element(metrics.infoLineWidth.begin(), metrics.infoLineWidth.end());
}

bool IsStoredQuarterTurned(const PhotoShape& photo)
{
    return photo.orientationKnown == 1 && photo.orientation >= 5 && photo.orientation <= 8;
}

std::int32_t ScaledLength(float scale, std::int32_t length)
{
    return TruncateFloat(scale * static_cast<float>(length));
}

std::int32_t PreviewPhotoWidth(float previewScale, const PhotoShape& photo)
{
    if (!HasUsableThumbnail(photo))
        return 0;
    const bool turned = IsStoredQuarterTurned(photo);
    const float across = static_cast<float>(turned ? photo.thumbnailHeight : photo.thumbnailWidth);
    const float down = static_cast<float>(turned ? photo.thumbnailWidth : photo.thumbnailHeight);
    // With scale 0.5, photo height 1517 and a 160 by 120 thumbnail, 758.5 × 160 / 120 gives 1011;
    // quarter-turned, 758.5 × 120 / 160 gives 568.
    return TruncateFloat(previewScale * static_cast<float>(LabelGeometry::kPhotoHeight) * across / down);
}

std::int32_t PrinterPhotoWidth(std::int32_t photoHeight, const PhotoShape& photo)
{
    // A bitmap of zero height would divide by zero; it has no width on paper either.
    if (!HasUsableThumbnail(photo))
        return 0;
    const bool turned = IsStoredQuarterTurned(photo);
    const std::int64_t across = turned ? photo.thumbnailHeight : photo.thumbnailWidth;
    const std::int64_t down = turned ? photo.thumbnailWidth : photo.thumbnailHeight;
    // Multiplies in 64 bits before dividing, as dividing first would lose the ratio's fraction:
    // height 1500 with 160 by 120 gives 2000, not 1500.
    return ClampToInt32(static_cast<std::int64_t>(photoHeight) * across / down);
}

std::int32_t LabelLength(std::int32_t photoWidth, std::int32_t gap, const LabelMetrics& metrics)
{
    // The first operand is 64-bit, so the whole sum is, and a total too large for the result stops
    // at the 32-bit limit instead of wrapping.
    return ClampToInt32(static_cast<std::int64_t>(photoWidth) + 4 * static_cast<std::int64_t>(gap) +
                        LeftColumnWidth(metrics) + RightColumnWidth(metrics));
}

float RulerScale(std::int32_t screenLength, std::int32_t printedLength)
{
    if (printedLength <= 0)
        return 0.0f;
    return static_cast<float>(screenLength) / static_cast<float>(printedLength);
}

std::int32_t PrinterPointsToHimetric(int points, int pixelsPerInch)
{
    if (pixelsPerInch <= 0)
        return 0;
    // MulDiv rounds to nearest at both steps, so the result follows whole device pixels: 10 points
    // at 600 per inch become 83 pixels, then 351, where a direct conversion would give 353.
    return MulDiv(MulDiv(points, pixelsPerInch, 72), 2540, pixelsPerInch);
}

std::int32_t PaperLengthTenthsOfMm(std::int32_t labelLength)
{
    // The remainder is dropped, so 3509 becomes 350.
    return labelLength / 10;
}

RotateFlipType UprightRotateFlip(const PhotoShape& photo)
{
    if (photo.orientationKnown != 1)
        return RotateFlipType::RotateNoneFlipNone;
    // Orientations 2, 4, 5 and 7 are stored mirrored, so their turns carry a flip; 1 and values
    // outside 1 to 8 leave the photo as stored.
    switch (photo.orientation) {
    case 2: return RotateFlipType::RotateNoneFlipX;
    case 3: return RotateFlipType::Rotate180FlipNone;
    case 4: return RotateFlipType::Rotate180FlipX;
    case 5: return RotateFlipType::Rotate90FlipX;
    case 6: return RotateFlipType::Rotate90FlipNone;
    case 7: return RotateFlipType::Rotate270FlipX;
    case 8: return RotateFlipType::Rotate270FlipNone;
    default: return RotateFlipType::RotateNoneFlipNone;
    }
}

RotateFlipType PrintRotateFlip(const PhotoShape& photo)
{
    // The mirror has to follow the turn: applied before a quarter turn, it would come out as a
    // top-to-bottom flip.
    return ThenMirrorLeftRight(UprightRotateFlip(photo));
}

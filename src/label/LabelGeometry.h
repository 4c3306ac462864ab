#pragma once
// The fixed geometry of the 18 mm label, in 0.01 mm with the y axis up (positions below
// the label's top edge are negative), and the widths measured on one device.

#include "shootinginfo/InfoComposer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace LabelGeometry {

inline constexpr std::int32_t kGap = 212;          // 6 pt: each end, and between photo and columns
inline constexpr std::int32_t kPhotoHeight = 1517; // 43 pt
inline constexpr std::int32_t kTopMargin = 141;
inline constexpr std::int32_t kLabelHeight = 1800; // 141 + 1517 + 142

// Character heights of the four label fonts at scale 1 (7, 10, 12 and 14 pt).
inline constexpr std::int32_t kCaptionFontHeight = 247;
inline constexpr std::int32_t kInfoFontHeight = 353;
inline constexpr std::int32_t kAuthorFontHeight = 423;
inline constexpr std::int32_t kTitleFontHeight = 494;

// The same lengths as points, for the printer, which measures them on itself.
inline constexpr int kGapPoints = 6;
inline constexpr int kPhotoHeightPoints = 43;
inline constexpr int kCaptionFontPoints = 7;
inline constexpr int kInfoFontPoints = 10;
inline constexpr int kAuthorFontPoints = 12;
inline constexpr int kTitleFontPoints = 14;

// The texts of the label, in the order they are drawn: the left column's four, then the
// shooting-information lines of the right column.
enum LabelText : int {
    kTitleCaptionText = 0,
    kAuthorCaptionText,
    kTitleText,
    kAuthorText,
    kInfoLine1Text,
    kInfoLine2Text,
    kInfoLine3Text,
    kInfoLine4Text,
};
inline constexpr int kLabelTextCount = kInfoLine1Text + static_cast<int>(kInfoLineCount);

// The information lines follow one another at this pitch, down from the first.
inline constexpr std::int32_t kInfoLinePitch = 362;

// The vertical places of all texts: the left column's four as given, then one per
// information line from `firstInfoLine`, each `step` further (down on the preview, up
// on the turned page).
constexpr std::array<std::int32_t, kLabelTextCount> TextPlaces(std::array<std::int32_t, kInfoLine1Text> leftColumn,
                                                               std::int32_t firstInfoLine, std::int32_t step)
{
    std::array<std::int32_t, kLabelTextCount> places{};
    for (int i = 0; i < kInfoLine1Text; ++i)
        places[static_cast<std::size_t>(i)] = leftColumn[static_cast<std::size_t>(i)];
    for (std::size_t line = 0; line < kInfoLineCount; ++line)
        places[kInfoLine1Text + line] = firstInfoLine + static_cast<std::int32_t>(line) * step;
    return places;
}

// Tops of the texts below the label's top edge, before scaling, on the preview
// (information lines at −141, −503, −865, −1227).
inline constexpr std::array<std::int32_t, kLabelTextCount> kPreviewTextOffsets =
    TextPlaces({-141, -882, -388, -1182}, -141, -kInfoLinePitch);
// On paper the label is turned by 180°: each anchor is the lower-right corner of its text
// (information lines at −1517, −1155, −793, −431).
inline constexpr std::array<std::int32_t, kLabelTextCount> kPrintTextY =
    TextPlaces({-1517, -776, -1270, -520}, -1517, kInfoLinePitch);

// The preview view: the label's top edge lies 15 mm (times the fit scale) below the top,
// after an unscaled 5 mm margin, and the view scrolls 10 mm past the label's end.
inline constexpr std::int32_t kPreviewLabelTop = 1500;
inline constexpr std::int32_t kPreviewLeftMargin = 500;
inline constexpr std::int32_t kPreviewScrollExtra = 1000;
// Label top plus the label at the largest zoom: 1500 + 1.4 × 1800.
inline constexpr std::int32_t kPreviewFitHeight = 4020;

} // namespace LabelGeometry

// The widths of the eight texts measured on one device, in its logical units.
struct LabelMetrics
{
    std::int32_t titleCaptionWidth = 0;
    std::int32_t titleWidth = 0;
    std::int32_t authorCaptionWidth = 0;
    std::int32_t authorWidth = 0;
    std::array<std::int32_t, kInfoLineCount> infoLineWidth{};

    friend bool operator==(const LabelMetrics&, const LabelMetrics&) = default;
};

// The widths of the label's two columns of text: the left one (captions, title,
// photographer) and the right one (the information lines).
std::int32_t LeftColumnWidth(const LabelMetrics& metrics);
std::int32_t RightColumnWidth(const LabelMetrics& metrics);

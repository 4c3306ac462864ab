#pragma once
// The page of a paged device (a printer, a PDF file) as the label printer's driver expects
// it: the page's length follows the label, the paper's width (the tape) stays as it is,
// and the label is drawn in the page's own coordinates, from its corner.

#include "label/LabelGeometry.h"

#include <cstdint>

class QPageSize;
class QPagedPaintDevice;

inline constexpr int kLandscapeOrientation = 2;

// Sets the paper's length (the long side of the portrait page) to `tenthsOfMm`, keeping
// its width and the orientation. False, and nothing changed, for a length that is not
// positive.
bool SetPaperLength(QPagedPaintDevice& device, int tenthsOfMm);

// Sets the paper's width (the tape), keeping the length.
bool SetPaperWidth(QPagedPaintDevice& device, int tenthsOfMm);
bool SetPaperWidthMm(QPagedPaintDevice& device, double mm);

void SetLandscape(QPagedPaintDevice& device);

// Where the printer can put ink across the tape (the portrait paper's width), in 0.01 mm
// from the paper's two long edges: the portrait left and right minimum margins.
struct PrintableBand
{
    std::int32_t paperWidth = 0;
    std::int32_t leftMargin = 0;
    std::int32_t rightMargin = 0;
    std::int32_t Printable() const { return paperWidth - leftMargin - rightMargin; }
    // True when the printer prints less across the tape than the label's band (the
    // photo's height, which holds every text) `scale` times: the label loses its edges.
    bool CutsLabel(double scale = 1.0) const;
};
PrintableBand PrintableAcrossPaper(const QPagedPaintDevice& device);

// True for paper no wider across its feed than label tape comes (62 mm): any tape,
// narrower or wider than the label's 18 mm; false for a sheet.
bool IsTapePaper(const QPageSize& size);

// The widest tape, 0.01 mm.
inline constexpr std::int32_t kMaxTapeWidth = 6200;

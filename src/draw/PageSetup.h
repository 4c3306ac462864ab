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

void SetLandscape(QPagedPaintDevice& device);

// Where the printer can put ink across the tape (the portrait paper's width), in 0.01 mm
// from the paper's two long edges: the portrait left and right minimum margins.
struct PrintableBand
{
    std::int32_t paperWidth = 0;
    std::int32_t leftMargin = 0;
    std::int32_t rightMargin = 0;
    std::int32_t Printable() const { return paperWidth - leftMargin - rightMargin; }
    // True on tape that the printer does not print all across: the label's edges are cut.
    bool CutsLabel() const
    {
        return paperWidth > 0 && paperWidth <= LabelGeometry::kLabelHeight + kTapeWidthPlay &&
               paperWidth >= LabelGeometry::kLabelHeight - kTapeWidthPlay &&
               Printable() < LabelGeometry::kLabelHeight - kCutTolerance;
    }
    // How far tape may differ from the label's 18 mm and still be 18 mm tape, 0.01 mm.
    static constexpr std::int32_t kTapeWidthPlay = 50;
    // What the toolkit's sizes in whole points take off a tape that prints to its edges.
    static constexpr std::int32_t kCutTolerance = 10;
};
PrintableBand PrintableAcrossPaper(const QPagedPaintDevice& device);

// True for paper as wide as the label (18 mm tape, within half a millimetre) across its
// feed.
bool IsTapePaper(const QPageSize& size);

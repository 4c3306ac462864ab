#pragma once
// The printer's page as the label printer's driver expects it: the page's length follows
// the label, the paper's width (the tape) stays as the driver has it, and the label is
// drawn in the page's own coordinates, from its corner.

#include "label/LabelGeometry.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QPageSize;
class QPrinter;

inline constexpr int kLandscapeOrientation = 2;

// Sets the paper's length (the long side of the portrait page) to `tenthsOfMm`, keeping
// its width and the orientation. False, and nothing changed, for a length that is not
// positive.
bool SetPaperLength(QPrinter& printer, int tenthsOfMm);

// Sets the paper's width (the tape), keeping the length.
bool SetPaperWidth(QPrinter& printer, int tenthsOfMm);

void SetLandscape(QPrinter& printer);

// Drawing starts at the paper's corner, not at a margin: a tape has no room for the
// 10-point margins a new printer starts with. The margins become the queue's own minimum
// ones (0 where it prints to the edge), which only say where the printer stops printing.
void UseWholePage(QPrinter& printer);

// A printer made for a queue starts on a sheet of its own choosing; this puts it on the
// queue's default paper (the tape loaded), and on the whole page. Nothing changes for a
// printer that writes a file.
void UseQueueDefaults(QPrinter& printer);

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
PrintableBand PrintableAcrossPaper(const QPrinter& printer);

// True for paper as wide as the label (18 mm tape, within half a millimetre) across its
// feed.
bool IsTapePaper(const QPageSize& size);

// The queues whose default paper is tape, in the scheduler's order.
QStringList TapeQueueNames();

// What to tell the user before printing on `printer`, as it is set up now: that it prints
// only part of the label's 18 mm across the tape, or that its paper is not tape at all
// (with the tape queues there are). Empty when the label fits.
QStringList PrintWarnings(const QPrinter& printer);

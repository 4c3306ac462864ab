#pragma once
// Laying the label out: the texts measured with the user's font on the preview and on
// the printer, the photo's width, and the ruler's scale between the two.

#include "draw/LabelMeasure.h"
#include "draw/PageSetup.h"
#include "label/LabelArithmetic.h"
#include "label/LabelFonts.h"
#include "label/LabelGeometry.h"
#include "label/LabelTexts.h"
#include "settings/AppSettings.h"

class QPaintDevice;

// What the preview keeps of the last layout.
struct LabelLayoutState
{
    LabelMetrics screenMetrics;  // preview units (0.01 mm × previewScale)
    LabelMetrics printerMetrics; // 0.01 mm on the measuring printer
    // The gap and photo height measured with printerMetrics, so that a layout without a
    // printer still sets the ruler by a whole printed label.
    std::int32_t printerGap = 0;
    std::int32_t printerPhotoHeight = 0;
    std::int32_t photoWidth = 0; // preview units
    // The whole printed label measured with printerMetrics (0.01 mm).
    std::int32_t printedLength = 0;
    float rulerScale = 0.0f;     // preview units per printed 0.01 mm; 0 when unknown
    // The resolution of the last printer that measured, which the stand-in printer takes
    // while none answers; 0 before any.
    int printerPixelsPerInch = 0;
    // Where the measuring printer prints across the tape; all 0 when no printer measured.
    PrintableBand printerBand;
};

// The stand-in printer's resolution before any printer has measured: a label printer's.
inline constexpr int kStandInPrinterPixelsPerInch = 360;

// The printer-side lengths and fonts, measured on the printer itself from points.
struct PrinterLengths
{
    std::int32_t gap = 0;
    std::int32_t photoHeight = 0;
    LabelFontSet fonts;
};
PrinterLengths MeasurePrinterLengths(QPaintDevice& printer, const AppSettings& settings, std::int32_t escapement);

// The printed label's length (0.01 mm) measured on `printer`, or on the stand-in printer of
// kStandInPrinterPixelsPerInch when null; nullopt when a print font cannot be made.
std::optional<std::int32_t> MeasurePrintedLabelLength(const LabelTexts& texts, const PhotoShape& photo,
                                                      const AppSettings& settings, QPaintDevice* printer = nullptr);

// The preview fonts of `scaling` as a set (a font never built stands in as the device's
// default font).
LabelFontSet PreviewFontSet(const PreviewScaling& scaling);

// The layout on `preview` and on `printer`. Without a printer (none answers, which is
// common) the texts are measured on a stand-in device of the last printer's resolution
// (360 dpi before any), so the ruler always counts the current texts; when a printer
// font cannot be made the photo width and printer side stay as they were and the
// ruler's scale stays 0.
void RecalcLabelLayout(LabelLayoutState& state, const LabelTexts& texts, const PhotoShape& photo,
                       const AppSettings& settings, const PreviewScaling& scaling, QPaintDevice& preview,
                       QPaintDevice* printer);

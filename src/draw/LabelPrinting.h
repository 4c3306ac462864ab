#pragma once
// Printing the label as one page: measured on the chosen printer, the page as long as
// the label, and the whole label turned by 180° (texts and photo), as the label
// printer's driver expects it.

#include "settings/AppSettings.h"
#include "image/PhotoThumbnail.h"
#include "label/LabelArithmetic.h"
#include "label/LabelGeometry.h"
#include "label/LabelTexts.h"

#include <cstdint>

class QPainter;
class QPaintDevice;
class QPrinter;

// What a job measures at its beginning and draws from at the end.
struct LabelPrintJob
{
    LabelMetrics printMetrics;
    std::int32_t labelLength = 0; // 0.01 mm
    bool measured = false;
};

// Before the print dialog: only the first print of a run presets landscape, so a later
// choice of the user in the dialog sticks. Counts the print.
void PresetFirstPrint(QPrinter& printer, std::int32_t& printCount);

// Measures the label on `printer` and sets the paper's length to the label's length,
// keeping its width. False, with the page untouched, when a print font cannot be made.
bool OnBeginPrinting(QPrinter& printer, const LabelTexts& texts, const PhotoShape& photo,
                     const AppSettings& settings, LabelPrintJob& job);

// Draws the page on a painter that is active on `device` (the printer). Draws nothing
// and returns false when a print font cannot be made.
bool OnPrint(QPainter& painter, QPaintDevice& device, const LabelTexts& texts, const PhotoThumbnail& thumbnail,
             const PhotoShape& photo, const AppSettings& settings, const LabelPrintJob& job);

// The whole job: begin, one page, end; `job` keeps what was measured. False when nothing
// usable could be printed.
bool PrintLabel(QPrinter& printer, const LabelTexts& texts, const PhotoThumbnail& thumbnail, const PhotoShape& photo,
                const AppSettings& settings, LabelPrintJob& job);

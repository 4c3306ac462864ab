#pragma once
// The label as it is printed, on any paged device (a printer, a PDF file): measured on
// the device, the page as long as the label, and the whole label turned by 180° (texts
// and photo), as the label printer's driver expects it. The page is drawn like any
// other view of the label, by DrawLabel at its PagePlacement.

#include "draw/LabelDrawing.h"
#include "label/LabelArithmetic.h"
#include "label/LabelGeometry.h"
#include "label/LabelTexts.h"
#include "settings/AppSettings.h"

#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

// What a job measures at its beginning and draws from at the end.
struct LabelPrintJob
{
    LabelMetrics printMetrics;
    std::int32_t labelLength = 0; // 0.01 mm
    // The label's band lies this far below the page's top edge (0.01 mm): in the middle
    // of what the printer prints across the tape.
    std::int32_t bandTop = 0;
    // The label's band across the tape (0.01 mm), before any scale: the photo's height.
    std::int32_t bandHeight = 0;
    // The whole label drawn at this scale (1 unless it is fitted to the tape).
    double scale = 1.0;
    bool measured = false;
    // Measured longer than kMaxLabelLength (or its page, fitted to the tape, is): refused.
    bool tooLong = false;
};

// Texts on a printed page are turned by a half (tenths of a degree).
inline constexpr std::int32_t kTurnedTextEscapement = 1800;

// How the label meets tape that is not 18 mm wide.
enum class TapeFit {
    LabelSize, // 18 mm high whatever the tape: cut on narrower tape, centred on wider
    FitTape,   // scaled by one factor (length too) so that its 18 mm fill the printable band
};

// Measures the label on `device` and sets the paper's length to the label's length,
// keeping its width; places the label's band in the middle of what the device prints
// across the paper. False, with the page untouched, when a print font cannot be made, or
// when the label or its page would be longer than a label may be (then `job.tooLong`).
bool SizePageToLabel(QPagedPaintDevice& device, const LabelTexts& texts, const PhotoShape& photo,
                     const AppSettings& settings, LabelPrintJob& job, TapeFit fit = TapeFit::LabelSize);

// Places the label's band, measured into `job`, in the middle of what the device prints
// across its paper as the paper is now (`job.bandTop`).
void CentreBandAcrossPaper(const QPagedPaintDevice& device, LabelPrintJob& job);

// The scale that makes the label's 18 mm fill what the device prints across the paper;
// 1 when it does not say.
double FitTapeScale(const QPagedPaintDevice& device);

// The device's paper in points as it feeds: across the feed (the tape) first.
QSizeF PaperPoints(const QPagedPaintDevice& device);

// The size the device's page is set to, in points, as it lies on the page (landscape:
// length first).
QSizeF PagePoints(const QPagedPaintDevice& device);

// Draws `label` on the next page of a series on `device` (a printer, a PDF file): the first
// page begins `painter` on the device, each later one is a new page; the page's size in
// points goes into `pagePoints`. The label is drawn after `turn` (a landscape page put
// onto portrait paper). False when the device refuses a page or the label cannot be drawn.
bool DrawLabelPage(QPainter& painter, QPagedPaintDevice& device, const LabelDrawing& label, const AppSettings& settings,
                   const LabelPrintJob& job, std::vector<QSizeF>& pagePoints, const QTransform& turn = {});

/*
 * Measures a label's texts on the preview and on a printer, and derives from the two total lengths
 * the scale that the preview's ruler is drawn with. The printer side runs points to lengths and
 * fonts, then fonts to text metrics, then metrics, gap and photo width to one length. Without a
 * printer, a tiny image with a printer's resolution takes its place. Results gather in a layout
 * state the caller keeps between calls, so a layout that stops early leaves part of the previous
 * one standing.
 */
#include "draw/LabelLayout.h"

#include "label/LabelFonts.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintDevice>

using namespace LabelGeometry;

namespace {

// A device that measures like a printer of `pixelsPerInch`, for when no printer answers.
QImage StandInPrinter(int pixelsPerInch)
{
    QImage device(1, 1, QImage::Format_RGB32);
    // Images keep their resolution in dots per metre: 360 per inch gives 360 / 0.0254 = 14173
    // after rounding, which reads back as 360.
    const int dotsPerMeter = qRound(pixelsPerInch / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

// The texts measured on the printer with its own lengths.
struct PrinterMeasure
{
    PrinterLengths lengths;
    LabelMetrics metrics;
};
std::optional<PrinterMeasure> MeasureOnPrinter(QPaintDevice& printer, const LabelTexts& texts,
                                               const AppSettings& settings)
{
    // The lengths come first because the metrics need their fonts. Escapement 0 measures the texts
    // unturned, whereas a page is placed with turned fonts.
    PrinterMeasure measure{MeasurePrinterLengths(printer, settings, 0), {}};
    const std::optional<LabelMetrics> metrics = MeasureLabelMetrics(printer,
                                                                    DeviceMapping::For(printer, MapMode::HiMetric),
                                                                    measure.lengths.fonts, texts,
                                                                    IsItalicStyle(settings.fontItalic));
    if (!metrics)
        return std::nullopt;
    measure.metrics = *metrics;
    return measure;
}

std::int32_t PrintedLength(const PrinterLengths& lengths, const LabelMetrics& metrics, const PhotoShape& photo)
{
    return LabelLength(PrinterPhotoWidth(lengths.photoHeight, photo), lengths.gap, metrics);
}

} // namespace

std::optional<std::int32_t> MeasurePrintedLabelLength(const LabelTexts& texts, const PhotoShape& photo,
                                                      const AppSettings& settings, QPaintDevice* printer)
{
    // Declared outside the branch because `printer` may point to it until the measuring is done.
    QImage standIn;
    if (printer == nullptr) {
        standIn = StandInPrinter(kStandInPrinterPixelsPerInch);
        printer = &standIn;
    }
    const std::optional<PrinterMeasure> measure = MeasureOnPrinter(*printer, texts, settings);
    if (!measure)
        return std::nullopt;
    return PrintedLength(measure->lengths, measure->metrics, photo);
}

PrinterLengths MeasurePrinterLengths(QPaintDevice& printer, const AppSettings& settings, std::int32_t escapement)
{
    const int pixelsPerInch = printer.logicalDpiY();
    // The height is negated to ask for a character height rather than a cell height.
    const auto font = [&](int points) {
        return MakeLabelFont(-PrinterPointsToHimetric(points, pixelsPerInch), settings, escapement);
    };
    PrinterLengths lengths;
    lengths.gap = PrinterPointsToHimetric(kGapPoints, pixelsPerInch);
    lengths.photoHeight = PrinterPointsToHimetric(kPhotoHeightPoints, pixelsPerInch);
    // The order is caption, info, author, title; all four have one type, so a swap would still
    // compile.
    lengths.fonts = {font(kCaptionFontPoints), font(kInfoFontPoints), font(kAuthorFontPoints), font(kTitleFontPoints)};
    return lengths;
}

LabelFontSet PreviewFontSet(const PreviewScaling& scaling)
{
    const auto font = [](const std::optional<LogFont>& shared) { return shared.value_or(LogFont{}); };
    return {font(scaling.captionFont), font(scaling.infoFont), font(scaling.authorFont), font(scaling.titleFont)};
}

void RecalcLabelLayout(LabelLayoutState& state, const LabelTexts& texts, const PhotoShape& photo,
                       const AppSettings& settings, const PreviewScaling& scaling, QPaintDevice& preview,
                       QPaintDevice* printer)
{
    // Reset first, so that the early return below leaves the scale unknown instead of stale.
    state.rulerScale = 0.0f;
    const bool italic = IsItalicStyle(settings.fontItalic);

    const DeviceMapping screen = DeviceMapping::For(preview, MapMode::HiMetric);
    // The preview's own fonts always realise on a screen-sized device; a failure there
    // leaves the widths at zero rather than stale.
    state.screenMetrics =
        MeasureLabelMetrics(preview, screen, PreviewFontSet(scaling), texts, italic).value_or(LabelMetrics{});

    QImage standIn;
    if (printer == nullptr) {
        standIn = StandInPrinter(state.printerPixelsPerInch > 0 ? state.printerPixelsPerInch
                                                                : kStandInPrinterPixelsPerInch);
        printer = &standIn;
    }
    const std::optional<PrinterMeasure> measured = MeasureOnPrinter(*printer, texts, settings);
    if (!measured)
        return;
    state.printerMetrics = measured->metrics;
    state.printerGap = measured->lengths.gap;
    state.printerPhotoHeight = measured->lengths.photoHeight;
    state.printedLength = PrintedLength(measured->lengths, measured->metrics, photo);
    state.printerPixelsPerInch = printer->logicalDpiY();
    state.printerBand = printer->devType() == QInternal::Printer
                            ? PrintableAcrossPaper(*static_cast<QPagedPaintDevice*>(printer))
                            : PrintableBand{};

    // Gap and photo width take the same preview scale as the fonts' metrics, so both lengths given
    // to the ruler cover the same parts of the label.
    const std::int32_t gap = ScaledLength(scaling.previewScale, kGap);
    state.photoWidth = PreviewPhotoWidth(scaling.previewScale, photo);
    const std::int32_t screenLength = LabelLength(state.photoWidth, gap, state.screenMetrics);
    state.rulerScale = RulerScale(screenLength, state.printedLength);
}

/*
 * Prints one label in two passes over the same printer: OnBeginPrinting measures the texts and
 * sizes the paper, then OnPrint lays out and draws. LabelPrintJob carries the text widths from the
 * first pass to the second, so OnPrint needs a job that was measured successfully. Both passes
 * derive fonts, gap and photo height afresh from the settings, which must therefore stay the same
 * in between. PrintLabel keeps this order and owns the painter.
 */
#include "draw/LabelPrinting.h"

#include "draw/LabelLayout.h"
#include "label/LabelPlan.h"
#include "draw/DeviceCanvas.h"
#include "draw/PrinterPage.h"

#include <QPainter>
#include <QPrinter>

using namespace LabelGeometry;

namespace {

// Tenths of a degree: 1800 is 180°.
constexpr std::int32_t kUpsideDown = 1800;

} // namespace

void PresetFirstPrint(QPrinter& printer, std::int32_t& printCount)
{
    // A count of 0 sets landscape and becomes 1; the next call finds 1 and leaves the orientation
    // alone.
    if (printCount == 0)
        SetLandscape(printer);
    ++printCount;
}

bool OnBeginPrinting(QPrinter& printer, const LabelTexts& texts, const PhotoShape& photo,
                     const AppSettings& settings, LabelPrintJob& job)
{
    // Cleared first, so a failed measurement leaves `measured` false and no widths from an earlier
    // job.
    job = {};
    const PrinterLengths lengths = MeasurePrinterLengths(printer, settings, kUpsideDown);
    const std::optional<LabelMetrics> metrics =
        MeasureLabelMetrics(printer, DeviceMapping::For(printer, MapMode::HiMetric), lengths.fonts, texts,
                            IsItalicStyle(settings.fontItalic));
    if (!metrics)
        return false;
    job.printMetrics = *metrics;
    job.labelLength = PlanPrintedLabel(job.printMetrics, lengths.gap, lengths.photoHeight, photo).labelLength;
    job.measured = true;
    // labelLength is in 0.01 mm but the paper length is set in tenths of a millimetre, hence the
    // conversion.
    SetPaperLength(printer, PaperLengthTenthsOfMm(job.labelLength));
    return true;
}

bool OnPrint(QPainter& painter, QPaintDevice& device, const LabelTexts& texts, const PhotoThumbnail& thumbnail,
             const PhotoShape& photo, const AppSettings& settings, const LabelPrintJob& job)
{
    const PrinterLengths lengths = MeasurePrinterLengths(device, settings, kUpsideDown);
    DeviceCanvas canvas(painter, device, MapMode::HiMetric);
    const LabelFontSet& fonts = lengths.fonts;
    // The fonts are tried before anything is drawn, so a failure cannot leave a photo without its
    // texts.
    for (const LogFont* font : {&fonts.caption, &fonts.info, &fonts.author, &fonts.title})
        if (!RealizeFont(*font, device, canvas.Mapping()))
            return false;

    // The same function and widths gave the paper its length, so the positions agree with the
    // page.
    const PrintPlan plan = PlanPrintedLabel(job.printMetrics, lengths.gap, lengths.photoHeight, photo);
    if (!thumbnail.IsEmpty()) {
        const QImage pixels = WrapThumbnailPixels(thumbnail.bits.data(), static_cast<qsizetype>(thumbnail.bits.size()),
                                                  thumbnail.thumbnailWidth, thumbnail.thumbnailHeight);
        // First row at −E, last at 0: on the y-up page the mirrored photo lands turned by 180°.
        canvas.DrawImage(ApplyRotateFlip(pixels, PrintRotateFlip(photo)), plan.photoOrigin.x, plan.photoOrigin.y,
                         plan.photoWidth, plan.photoHeight);
    }

    const auto items = LabelTextItems(fonts, texts);
    // plan.texts and items share one index order; a mismatch would put a text at another's place.
    for (std::size_t i = 0; i < items.size(); ++i)
        canvas.TextOut(plan.texts[i].x, plan.texts[i].y, items[i].text, *items[i].font, Qt::black);
    return true;
}

bool PrintLabel(QPrinter& printer, const LabelTexts& texts, const PhotoThumbnail& thumbnail, const PhotoShape& photo,
                const AppSettings& settings, LabelPrintJob& job)
{
    if (!OnBeginPrinting(printer, texts, photo, settings, job))
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool drawn = OnPrint(painter, printer, texts, thumbnail, photo, settings, job);
    // end() stands first so that it runs even when drawing failed; the other way round, && would
    // skip it.
    return painter.end() && drawn;
}

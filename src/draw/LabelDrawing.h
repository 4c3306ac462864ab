#pragma once
// Drawing a label on any device (the window's preview, the PNG export, a PDF page, a
// printer's page): one description of what is drawn, built from the label, and one
// routine that draws it where the device's placement says. Everything in which the
// devices differ (the preview's zoom, ruler and band outline, the resolution, the page's
// placement across the tape and its fit to the tape) is in the placement.

#include "draw/DeviceCanvas.h"
#include "draw/LabelMeasure.h"
#include "image/PhotoThumbnail.h"
#include "label/LabelArithmetic.h"
#include "label/LabelGeometry.h"
#include "label/LabelPlan.h"
#include "label/LabelTexts.h"
#include "platform/RotateFlip.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>

class Label;
class QPainter;
class QPaintDevice;
struct AppSettings;
struct LabelLayoutState;
struct LabelPrintJob;
struct PreviewScaling;

// What is drawn of one label, the same on every device: its texts, its photo and how the
// photo is turned. Drawing needs nothing else of the label.
struct LabelDrawing
{
    LabelTexts texts;
    // The photo's thumbnail, shared with whoever holds it (the label), which must outlive
    // the drawing; none when null.
    const PhotoThumbnail* thumbnail = nullptr;
    PhotoShape photo;

    // The label's texts as it composes them, its thumbnail and its photo's shape.
    static LabelDrawing Of(const Label& label);

    bool HasPhoto() const { return thumbnail != nullptr && !thumbnail->IsEmpty(); }
};

// Where the parts of one label lie on one device, and what comes with them there.
struct LabelPlacement
{
    // The whole drawing by this factor about the device's corner: a label fitted to the
    // tape.
    double scale = 1.0;
    // Where the drawing's origin lies on the device, in pixels: a scrolled view moves it
    // left.
    QPointF origin;

    // The view's ground, in device pixels from the origin; none on a page.
    std::optional<QRect> ground;
    // The label's outline and fill between two corners, 0.01 mm; none on a page, whose
    // paper is the label.
    struct Outline
    {
        LogicalPoint topLeft;
        LogicalPoint bottomRight;
    };
    std::optional<Outline> outline;

    // The texts' fonts on the device and where each is anchored, 0.01 mm (a turned text
    // extends left and up from its anchor).
    LabelFontSet fonts;
    std::array<LogicalPoint, LabelGeometry::kLabelTextCount> texts{};
    // Nothing is drawn unless every font can be made on the device: a page would
    // otherwise come out with texts missing.
    bool needsEveryFont = false;

    // The photo's slot, in the units of `photoMode` (x, y, width, height as DrawImage
    // takes them), and how the thumbnail is turned into it.
    MapMode photoMode = MapMode::HiMetric;
    struct Slot
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    Slot photoSlot;
    RotateFlipType photoTurn = RotateFlipType::RotateNoneFlipNone;

    // The ruler over the label, in its unit, with the unit's name at the view's corner;
    // none on a page.
    struct Ruler
    {
        RulerPlan plan;
        std::int32_t unitTextHeight = 0;
    };
    std::optional<Ruler> ruler;

    // The band a narrow printer reaches across the tape, outlined over the label,
    // 0.01 mm; none where it reaches the whole label.
    std::optional<Outline> band;

    // How far the drawing reaches along the label, 0.01 mm, before the ruler's numbers.
    std::int32_t extent = 0;
};

// The window's preview, and the PNG export of it: the label upright at the zoom of
// `scaling`, as `layout` measured it, with the ruler of the settings' unit and the
// outline of the band the measuring printer reaches. `client` is the visible area and
// `scroll` the scroll position, both in device pixels.
LabelPlacement PreviewPlacement(QPaintDevice& device, const LabelDrawing& label, const AppSettings& settings,
                                const PreviewScaling& scaling, const LabelLayoutState& layout, const QRect& client,
                                QPoint scroll);

// A printed page (a printer's, a PDF file's): the label turned by 180°, measured on the
// page's device as `job` says, its band where the job placed it across the tape and the
// whole of it at the job's scale, from the page's corner.
LabelPlacement PagePlacement(QPaintDevice& device, const LabelDrawing& label, const AppSettings& settings,
                             const LabelPrintJob& job);

struct DrawnLabel
{
    // False when a font the placement needs cannot be made: then no part of the label
    // is drawn.
    bool drawn = false;
    // How far the drawing reaches along the label, 0.01 mm, its ruler's numbers included.
    std::int32_t extent = 0;
};

// Draws `label` on a painter active on `device` as `placement` says.
DrawnLabel DrawLabel(QPainter& painter, QPaintDevice& device, const LabelDrawing& label,
                     const LabelPlacement& placement);

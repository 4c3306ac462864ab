#pragma once
// Drawing and measuring in logical units on any Qt paint device (widget, image, printer,
// PDF), the way the label code thinks about lengths: 0.01 mm or 0.001 in per unit with
// the y axis pointing up from the top-left origin, or plain device pixels.

#include "platform/LogFont.h"
#include "platform/RotateFlip.h"
#include "platform/ScreenDpi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;
class QPaintDevice;

enum class MapMode {
    Text,      // one unit per device pixel, y down
    HiMetric,  // 0.01 mm, y up
    HiEnglish, // 0.001 in, y up
};

// How logical units land on one device. `origin` is the device position of the logical
// point (0, 0), in device pixels; a scrolled view moves it left.
struct DeviceMapping
{
    double dpiX = kFallbackDpi;
    double dpiY = kFallbackDpi;
    MapMode mode = MapMode::Text;
    QPointF origin;

    static DeviceMapping For(const QPaintDevice& device, MapMode mode, QPointF origin = {});

    double UnitsPerInch() const;
    // Device pixels of a logical length along x or y, sign kept (no axis flip).
    double LengthToDeviceX(double units) const;
    double LengthToDeviceY(double units) const;
    // Logical length of a device length along x, rounded to the nearest unit.
    int DeviceToLengthX(double pixels) const;
    // A logical point in device pixels, rounded to whole pixels as a raster device would.
    QPoint ToDevice(double x, double y) const;
};

// A length in 0.01 mm as whole pixels of a device of `pixelsPerInch`, rounded to the
// nearest: how the preview sizes its photo and the series window its bands.
int HiMetricToPixels(std::int32_t length, int pixelsPerInch);

// The font that `font` asks for, realised for a device whose logical units map as
// `mapping` says. Negative heights are character (em) heights, positive ones cell
// heights (ascent + descent), 0 a default size. Faces that this system lacks are looked
// up through the installed substitutes, and a Japanese face is always next in line, so
// no text loses its Japanese glyphs. Empty when the size cannot be realised (a device
// without resolution, or a size beyond any raster font).
std::optional<QFont> RealizeFont(const LogFont& font, QPaintDevice& device, const DeviceMapping& mapping);

// Maps the Windows faces the label settings name to the Japanese faces installed here.
// Idempotent; RealizeFont calls it.
void InstallFontSubstitutions();

// Width of the whole text in logical units: the sum of the advances, as a text-extent
// query gives it.
int TextExtent(const QFont& font, QPaintDevice& device, const DeviceMapping& mapping, const QString& text);

// The trailing bearing of one character in logical units: negative when the glyph
// reaches beyond its advance. Empty for a character the font cannot answer for (a
// surrogate half).
std::optional<int> CharTrailingWidth(const QFont& font, QPaintDevice& device, const DeviceMapping& mapping,
                                     QChar character);

// The thumbnail's pixels (blue, green, red, unused; top row first) as an image that
// shares them. Null when the buffer does not hold width × height pixels.
QImage WrapThumbnailPixels(const unsigned char* bits, qsizetype byteCount, int width, int height);

// The picture turned clockwise by the type's quarter turns, then mirrored left to right
// when the type says so.
QImage ApplyRotateFlip(const QImage& image, RotateFlipType type);

// A painter over a device, addressed in logical units of the current mapping mode.
class DeviceCanvas
{
public:
    DeviceCanvas(QPainter& painter, QPaintDevice& device, MapMode mode, QPointF origin = {});

    void SetMapMode(MapMode mode);
    const DeviceMapping& Mapping() const { return mapping_; }

    // Fills a rectangle given in device pixels, like a solid fill in pixel mode.
    void FillDeviceRect(const QRect& pixels, const QColor& color);
    // An outlined and filled rectangle between two logical corners, the pen one device
    // pixel wide.
    void Rectangle(int left, int top, int right, int bottom, const QColor& pen, const QColor& brush);
    // A one-pixel line between two logical points.
    void Line(int x1, int y1, int x2, int y2, const QColor& pen);
    // The text with its top-left corner at the logical point; with escapement 1800 it is
    // turned by 180° about that point, so it extends left and up from it. Transparent
    // background. False when the font cannot be realised (nothing is drawn).
    bool TextOut(int x, int y, const QString& text, const LogFont& font, const QColor& color);
    // The image stretched so that its first row lies at logical y and its last next to
    // y + height, its first column at x and its last next to x + width. With the y axis
    // up a positive height draws the image upside down, as a drawing library working in
    // the device's logical units would.
    void DrawImage(const QImage& image, int x, int y, int width, int height);

private:
    QPainter& painter_;
    QPaintDevice& device_;
    DeviceMapping mapping_;
};

#include "draw/DeviceCanvas.h"

#include "platform/WinResult.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Faces that carry Japanese glyphs here, tried after the face a label asks for.
const QStringList& JapaneseFaces()
{
    static const QStringList faces{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")};
    return faces;
}

// Larger than any font a raster device can build; a request beyond it is refused.
constexpr double kMaxFontPixels = 32767.0;
// What a height of 0 asks for: a default size, here a sixth of an inch.
constexpr double kDefaultFontInches = 1.0 / 6.0;

int RoundToInt(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

QFontMetricsF MetricsOn(const QFont& font, QPaintDevice& device)
{
    return QFontMetricsF(font, &device);
}

} // namespace

int HiMetricToPixels(std::int32_t length, int pixelsPerInch)
{
    return MulDiv(length, pixelsPerInch, 2540);
}

DeviceMapping DeviceMapping::For(const QPaintDevice& device, MapMode mode, QPointF origin)
{
    DeviceMapping mapping;
    mapping.dpiX = device.logicalDpiX();
    mapping.dpiY = device.logicalDpiY();
    mapping.mode = mode;
    mapping.origin = origin;
    return mapping;
}

double DeviceMapping::UnitsPerInch() const
{
    switch (mode) {
    case MapMode::HiMetric: return 2540.0;
    case MapMode::HiEnglish: return 1000.0;
    case MapMode::Text: break;
    }
    return 0.0;
}

double DeviceMapping::LengthToDeviceX(double units) const
{
    return mode == MapMode::Text ? units : units * dpiX / UnitsPerInch();
}

double DeviceMapping::LengthToDeviceY(double units) const
{
    return mode == MapMode::Text ? units : units * dpiY / UnitsPerInch();
}

int DeviceMapping::DeviceToLengthX(double pixels) const
{
    if (mode == MapMode::Text)
        return RoundToInt(pixels);
    return dpiX > 0 ? RoundToInt(pixels * UnitsPerInch() / dpiX) : 0;
}

QPoint DeviceMapping::ToDevice(double x, double y) const
{
    const double dx = origin.x() + LengthToDeviceX(x);
    // Logical y grows upward in the metric modes, device y downward.
    const double dy = mode == MapMode::Text ? origin.y() + y : origin.y() - LengthToDeviceY(y);
    return QPoint(RoundToInt(dx), RoundToInt(dy));
}

void InstallFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList gothic{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                 QStringLiteral("Noto Sans CJK JP")};
        const QStringList proportional{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")};
        for (const char16_t* face : {u"ＭＳ ゴシック", u"MS Gothic"})
            QFont::insertSubstitutions(QString::fromUtf16(face), gothic);
        for (const char16_t* face : {u"ＭＳ Ｐゴシック", u"MS PGothic", u"Meiryo UI", u"Meiryo", u"メイリオ"})
            QFont::insertSubstitutions(QString::fromUtf16(face), proportional);
    });
}

std::optional<QFont> RealizeFont(const LogFont& logFont, QPaintDevice& device, const DeviceMapping& mapping)
{
    InstallFontSubstitutions();
    const double deviceDpi = device.logicalDpiY();
    if (!(mapping.dpiY > 0) || !(deviceDpi > 0))
        return std::nullopt;

    QFont font;
    QStringList families{logFont.faceName};
    families += QFont::substitutes(logFont.faceName);
    for (const QString& face : JapaneseFaces())
        if (!families.contains(face))
            families.append(face);
    font.setFamilies(families);
    font.setWeight(static_cast<QFont::Weight>(logFont.weight <= 0 ? 400 : std::min(logFont.weight, 1000)));
    font.setItalic(logFont.italic != 0);
    // Text placed one glyph after another with their advances, as measured; no pair kerning.
    font.setKerning(false);
    if (logFont.quality == LogFont::kProofQuality)
        font.setStyleStrategy(QFont::PreferQuality);
    if ((logFont.pitchAndFamily & 0xF0) == LogFont::kFamilySwiss)
        font.setStyleHint(QFont::SansSerif, font.styleStrategy());
    if ((logFont.pitchAndFamily & 0x03) == LogFont::kVariablePitch)
        font.setFixedPitch(false);

    double pixels = logFont.height == 0 ? kDefaultFontInches * deviceDpi
                                        : std::abs(mapping.LengthToDeviceY(static_cast<double>(logFont.height)));
    if (!std::isfinite(pixels) || pixels <= 0.0 || pixels > kMaxFontPixels)
        return std::nullopt;
    font.setPointSizeF(pixels * 72.0 / deviceDpi);
    if (logFont.height > 0) {
        // A cell height: scale the em so that ascent + descent come out at the request.
        const double cell = MetricsOn(font, device).height();
        if (!(cell > 0))
            return std::nullopt;
        pixels *= pixels / cell;
        if (!std::isfinite(pixels) || pixels <= 0.0 || pixels > kMaxFontPixels)
            return std::nullopt;
        font.setPointSizeF(pixels * 72.0 / deviceDpi);
    }
    return font;
}

int TextExtent(const QFont& font, QPaintDevice& device, const DeviceMapping& mapping, const QString& text)
{
    if (text.isEmpty())
        return 0;
    return mapping.DeviceToLengthX(MetricsOn(font, device).horizontalAdvance(text));
}

std::optional<int> CharTrailingWidth(const QFont& font, QPaintDevice& device, const DeviceMapping& mapping,
                                     QChar character)
{
    if (character.isSurrogate())
        return std::nullopt;
    return mapping.DeviceToLengthX(MetricsOn(font, device).rightBearing(character));
}

QImage WrapThumbnailPixels(const unsigned char* bits, qsizetype byteCount, int width, int height)
{
    if (bits == nullptr || width <= 0 || height <= 0)
        return QImage();
    const qint64 needed = static_cast<qint64>(width) * height * 4;
    if (needed > byteCount || static_cast<qint64>(width) * 4 > std::numeric_limits<int>::max())
        return QImage();
    return QImage(bits, width, height, width * 4, QImage::Format_RGB32);
}

QImage ApplyRotateFlip(const QImage& image, RotateFlipType type)
{
    QImage result = image;
    if (const int turns = QuarterTurns(type); turns != 0)
        result = result.transformed(QTransform().rotate(90.0 * turns));
    if (MirrorsLeftRight(type))
        result = result.mirrored(true, false);
    return result;
}

DeviceCanvas::DeviceCanvas(QPainter& painter, QPaintDevice& device, MapMode mode, QPointF origin)
    : painter_(painter), device_(device), mapping_(DeviceMapping::For(device, mode, origin))
{
}

void DeviceCanvas::SetMapMode(MapMode mode)
{
    mapping_.mode = mode;
}

void DeviceCanvas::FillDeviceRect(const QRect& pixels, const QColor& color)
{
    painter_.fillRect(pixels, color);
}

void DeviceCanvas::Rectangle(int left, int top, int right, int bottom, const QColor& pen, const QColor& brush)
{
    // The corners are exclusive on the right and bottom, as a raster rectangle is. Two
    // fills give the one-pixel outline exactly, where a stroked path may drop a corner.
    const QRect corners = QRect(mapping_.ToDevice(left, top), mapping_.ToDevice(right, bottom)).normalized();
    const QRect box(corners.left(), corners.top(), corners.width() - 1, corners.height() - 1);
    if (box.isEmpty())
        return;
    painter_.fillRect(box, pen);
    if (box.width() > 2 && box.height() > 2)
        painter_.fillRect(box.adjusted(1, 1, -1, -1), brush);
}

void DeviceCanvas::Line(int x1, int y1, int x2, int y2, const QColor& pen)
{
    painter_.save();
    painter_.setPen(QPen(pen, 0));
    painter_.drawLine(mapping_.ToDevice(x1, y1), mapping_.ToDevice(x2, y2));
    painter_.restore();
}

bool DeviceCanvas::TextOut(int x, int y, const QString& text, const LogFont& logFont, const QColor& color)
{
    const std::optional<QFont> font = RealizeFont(logFont, device_, mapping_);
    if (!font)
        return false;
    if (text.isEmpty())
        return true;
    // The baseline lies the face's ascent below the anchor, scaled down to the em for a face
    // whose cell is taller than its em: the label's fixed positions were set for faces whose
    // ascent and descent fill one em, and with the cell of the CJK faces of Noto (about
    // 1.45 em) every line would sit lower and run into the next one.
    const QFontMetricsF metrics = MetricsOn(*font, device_);
    const double em = font->pointSizeF() * device_.logicalDpiY() / 72.0;
    const double cell = metrics.ascent() + metrics.descent();
    const double ascent = cell > em && em > 0 ? metrics.ascent() * em / cell : metrics.ascent();
    painter_.save();
    painter_.setFont(*font);
    painter_.setPen(color);
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.translate(mapping_.ToDevice(x, y));
    if (logFont.escapement == 1800)
        painter_.rotate(180.0);
    painter_.drawText(QPointF(0.0, ascent), text);
    painter_.restore();
    return true;
}

void DeviceCanvas::DrawImage(const QImage& image, int x, int y, int width, int height)
{
    if (image.isNull())
        return;
    const QPoint first = mapping_.ToDevice(x, y);
    const QPoint beyond = mapping_.ToDevice(static_cast<double>(x) + width, static_cast<double>(y) + height);
    if (first.x() == beyond.x() || first.y() == beyond.y())
        return;
    const bool flipX = beyond.x() < first.x();
    const bool flipY = beyond.y() < first.y();
    const QImage oriented = (flipX || flipY) ? image.mirrored(flipX, flipY) : image;
    const QRect target(std::min(first.x(), beyond.x()), std::min(first.y(), beyond.y()),
                       std::abs(beyond.x() - first.x()), std::abs(beyond.y() - first.y()));
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A PDF (the export, and every job for a queue) keeps the pixels as they are instead of
    // compressing them again as JPEG.
    painter_.setRenderHint(QPainter::LosslessImageRendering, true);
    painter_.drawImage(target, oriented);
    painter_.restore();
}

/*
 * Works out window sizes and positions: how large a window may be on a screen, and how its corner
 * converts between drawing and device pixels. The conversions scale the offset from the screen's
 * corner and leave that corner fixed.
 */
#include "ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// What a window manager's frame takes: the borders beside and below, the title bar above.
constexpr QSize kFrameAllowance(16, 48);

} // namespace

QSize FitWindowSize(QSize natural, const QRect& area, int scrollBarExtent)
{
    if (area.isEmpty())
        return natural;
    const QSize room = (area.size() - kFrameAllowance).expandedTo(QSize(1, 1));
    QSize size = natural.boundedTo(room);
    // A height cut short means a vertical bar, which takes width: 500 × 900 in a room of 1000 ×
    // 600 with a 16-pixel bar becomes 516 × 600.
    if (size.height() < natural.height())
        size.setWidth(std::min(size.width() + scrollBarExtent, room.width()));
    if (size.width() < natural.width())
        size.setHeight(std::min(size.height() + scrollBarExtent, room.height()));
    return size;
}

QPoint ToDevicePixels(QPoint logical, QPoint screenTopLeft, double ratio)
{
    const QPoint offset = logical - screenTopLeft;
    return screenTopLeft + QPoint(static_cast<int>(std::lround(offset.x() * ratio)),
                                  static_cast<int>(std::lround(offset.y() * ratio)));
}

QPoint FromDevicePixels(QPoint device, QPoint screenTopLeft, double ratio)
{
    // Written as a negation so that NaN is caught along with zero and negative ratios.
    if (!(ratio > 0))
        return device;
    // Rounded down, so that a corner left of or above the screen stays there.
    const QPoint offset = device - screenTopLeft;
    // At ratio 1.5 an offset of -1 gives -0.67, so -1; truncation would give 0.
    return screenTopLeft + QPoint(static_cast<int>(std::floor(offset.x() / ratio)),
                                  static_cast<int>(std::floor(offset.y() / ratio)));
}

QRect AvailableArea(const QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent != nullptr ? parent->window()->screen() : window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

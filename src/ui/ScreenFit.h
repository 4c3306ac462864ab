#pragma once
// Windows that stay on small screens: a window whose contents want more than the screen's
// free area takes what there is, and its contents scroll.

#include <QRect>
#include <QSize>

class QWidget;

// The size a window whose contents want `natural` may take inside `area` (a screen's
// available geometry), leaving room for the frame the window manager adds around it.
// Where the contents must scroll one way, room for the scroll bar (`scrollBarExtent`
// pixels) is added the other way, as far as the area has it.
QSize FitWindowSize(QSize natural, const QRect& area, int scrollBarExtent);

// The available area of the screen `window` opens on: its parent's screen, else its own.
QRect AvailableArea(const QWidget& window);

// Window corners as the profile keeps them: in the screen's own pixels whatever scale the
// toolkit draws at, so that a corner saved at one scale opens at the same place at
// another. `screenTopLeft` is the screen's corner, the same in both kinds of coordinates;
// `ratio` the screen's device pixels per drawing pixel.
QPoint ToDevicePixels(QPoint logical, QPoint screenTopLeft, double ratio);
QPoint FromDevicePixels(QPoint device, QPoint screenTopLeft, double ratio);

#pragma once
// Control rectangles kept in dialog units, turned into pixels with the dialog's font:
// a horizontal unit is a quarter of the font's average letter width, a vertical unit an
// eighth of its height.

#include <QRect>

class QFont;
class QPaintDevice;

struct DialogBaseUnits
{
    int x = 0; // average width of the Latin letters, in device pixels
    int y = 0; // font height, in device pixels
};

DialogBaseUnits MeasureDialogBaseUnits(const QFont& dialogFont, QPaintDevice& device);
QRect DialogUnitsToPixels(const QRect& dialogUnits, const DialogBaseUnits& base);

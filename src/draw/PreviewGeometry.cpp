/*
 * Installs the font substitutions before making the dialog font, whose base units on the device
 * then turn the preview's dialog units into pixels.
 */
#include "draw/PreviewGeometry.h"

#include "draw/DarkPalette.h"
#include "draw/DeviceCanvas.h"

#include <QPaintDevice>

QFont FormDialogFont(int points)
{
    InstallFontSubstitutions();
    QFont font(kDialogFace.toString());
    font.setPointSize(points);
    return font;
}

QSize PreviewClientSize(QPaintDevice& device)
{
    return DialogUnitsToPixels(kPreviewDialogUnits, MeasureDialogBaseUnits(FormDialogFont(), device)).size();
}

#pragma once
// Where the label preview sits on the main form, and how large it comes out on a device:
// the form's controls are kept in dialog units of its 9-point dialog font, so the window
// places its preview by them and the PNG export sizes its image by the same numbers.

#include "draw/DialogUnits.h"

#include <QFont>
#include <QRect>
#include <QSize>

class QPaintDevice;

// The preview's rectangle on the form, in dialog units.
inline const QRect kPreviewDialogUnits(7, 7, 348, 79);
// The size of the form's dialog font.
inline constexpr int kFormDialogFontPoints = 9;

// The form's dialog face at `points`.
QFont FormDialogFont(int points = kFormDialogFontPoints);

// The preview's client size on `device`, measured with the form's dialog font realised
// there, as the window's preview has it on a screen of that resolution.
QSize PreviewClientSize(QPaintDevice& device);

#include "draw/DialogUnits.h"

#include "platform/WinResult.h"

#include <QFontMetrics>
#include <QPaintDevice>

DialogBaseUnits MeasureDialogBaseUnits(const QFont& dialogFont, QPaintDevice& device)
{
    const QFontMetrics metrics(dialogFont, &device);
    // The mean advance of the 52 Latin letters, rounded: CJK faces report a full-width
    // average that would make every dialog twice as wide.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(const QRect& dialogUnits, const DialogBaseUnits& base)
{
    return QRect(MulDiv(dialogUnits.x(), base.x, 4), MulDiv(dialogUnits.y(), base.y, 8),
                 MulDiv(dialogUnits.width(), base.x, 4), MulDiv(dialogUnits.height(), base.y, 8));
}

#pragma once
// The dark interface's colours and the face of its dialog texts, kept once for the
// window, its dialogs, the preview and the export that draws the preview as well.

#include <QColor>
#include <QStringView>

namespace DarkPalette {
inline constexpr QColor kBackground{82, 82, 82}; // forms, dialogs, the preview around the label
inline constexpr QColor kPanel{76, 76, 76};      // the panels behind a group of controls
inline constexpr QColor kText{230, 230, 230};    // captions, ruler, texts on the dark ground
inline constexpr QColor kField{145, 145, 145};   // edit fields and the lens box
} // namespace DarkPalette

// The face of the dialogs, their headings and the ruler's numbers.
inline constexpr QStringView kDialogFace = u"Meiryo UI";

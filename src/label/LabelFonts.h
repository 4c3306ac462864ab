#pragma once
// The label's font descriptions: the four shared preview fonts and the printer's fonts,
// all from the user's face, weight and style.

#include "platform/LogFont.h"
#include "settings/AppSettings.h"

#include <QString>

#include <cstdint>
#include <optional>

// The preview fonts come in two qualities: the default, and the one the preferences
// dialog asks for (proof quality, a variable-pitch sans-serif family).
enum class LabelFontStyle { Default, Proof };

// The font of the label texts: height as the platform reads it (negative = character
// height), the user's weight, italic byte and face.
LogFont MakeLabelFont(std::int32_t height, const AppSettings& settings, std::int32_t escapement = 0,
                      LabelFontStyle style = LabelFontStyle::Default);

// −trunc(previewScale × factor): a preview font's height for one of the 0.01-mm factors.
std::int32_t PreviewFontHeight(float previewScale, std::int32_t factor);

// What a preview of the label draws with at run time: its scales (the fit of the label to
// the view's height, and that times the zoom) and the four label fonts made for them. The
// view that shows the label keeps it; none of it is saved.
struct PreviewScaling
{
    float fitScale = 0.0f;
    float previewScale = 0.0f;
    // Empty until RebuildLabelFonts.
    std::optional<LogFont> captionFont;
    std::optional<LogFont> infoFont;
    std::optional<LogFont> authorFont;
    std::optional<LogFont> titleFont;
};

// Replaces the four preview fonts of `scaling` for its previewScale and the font of
// `settings`.
void RebuildLabelFonts(PreviewScaling& scaling, const AppSettings& settings,
                       LabelFontStyle style = LabelFontStyle::Default);

#include "label/LabelFonts.h"

#include "label/LabelArithmetic.h"

LogFont MakeLabelFont(std::int32_t height, const AppSettings& settings, std::int32_t escapement, LabelFontStyle style)
{
    LogFont font;
    font.height = height;
    font.weight = settings.fontWeight;
    font.italic = static_cast<std::uint8_t>(settings.fontItalic & 0xFF);
    font.escapement = escapement;
    font.faceName = settings.fontFaceName;
    if (style == LabelFontStyle::Proof) {
        font.quality = LogFont::kProofQuality;
        font.pitchAndFamily = LogFont::kFamilySwiss | LogFont::kVariablePitch;
    }
    return font;
}

std::int32_t PreviewFontHeight(float previewScale, std::int32_t factor)
{
    return -ScaledLength(previewScale, factor);
}

void RebuildLabelFonts(PreviewScaling& scaling, const AppSettings& settings, LabelFontStyle style)
{
    using namespace LabelGeometry;
    scaling.infoFont.reset();
    scaling.captionFont.reset();
    scaling.titleFont.reset();
    scaling.authorFont.reset();
    const float scale = scaling.previewScale;
    scaling.infoFont = MakeLabelFont(PreviewFontHeight(scale, kInfoFontHeight), settings, 0, style);
    scaling.captionFont = MakeLabelFont(PreviewFontHeight(scale, kCaptionFontHeight), settings, 0, style);
    scaling.titleFont = MakeLabelFont(PreviewFontHeight(scale, kTitleFontHeight), settings, 0, style);
    scaling.authorFont = MakeLabelFont(PreviewFontHeight(scale, kAuthorFontHeight), settings, 0, style);
}

/*
 * Pairs the label's texts with their fonts in one fixed order and measures them on a device.
 * MeasureLabelMetrics realises the font of each item, hands it to MeasureLabelTextWidth and moves
 * the widths into named fields by index. The italic flag it passes on comes from the caller, who
 * can get it from IsItalicStyle.
 */
#include "draw/LabelMeasure.h"

#include "res/StringTable.h"

#include <cstdlib>

bool IsItalicStyle(std::int32_t fontItalic)
{
    // Exactly 255 counts as italic; 1 or another non-zero value does not.
    return fontItalic == 255;
}

std::int32_t MeasureLabelTextWidth(const QFont& font, QPaintDevice& device, const DeviceMapping& mapping,
                                   const QString& text, bool italic)
{
    if (text.isEmpty())
        return 0;
    std::int32_t width = TextExtent(font, device, mapping, text);
    if (italic) {
        // A trailing width of -40 turns an advance of 1500 into 1540, while +25 leaves it at 1500.
        // text.back() needs the empty check above.
        const std::optional<int> trailing = CharTrailingWidth(font, device, mapping, text.back());
        if (trailing && *trailing < 0)
            width += std::abs(*trailing);
    }
    return width;
}

// The items point into `fonts`, which must outlive them.
std::array<LabelTextItem, LabelGeometry::kLabelTextCount> LabelTextItems(const LabelFontSet& fonts,
                                                                         const LabelTexts& texts)
{
    using namespace LabelGeometry;
    // A text's position here is also its index into the widths and into the print plan, so the
    // order must match the LabelGeometry constants.
    std::array<LabelTextItem, kLabelTextCount> items{{
        {&fonts.caption, LoadResString(Ids::kCaptionTitle)},
        {&fonts.caption, LoadResString(Ids::kCaptionAuthor)},
        {&fonts.title, texts.labelTitle},
        {&fonts.author, texts.labelAuthor},
    }};
    for (std::size_t line = 0; line < kInfoLineCount; ++line)
        items[kInfoLine1Text + line] = {&fonts.info, texts.infoLines[line]};
    return items;
}

std::optional<LabelMetrics> MeasureLabelMetrics(QPaintDevice& device, const DeviceMapping& mapping,
                                                const LabelFontSet& fonts, const LabelTexts& texts, bool italic)
{
    using namespace LabelGeometry;
    std::array<std::int32_t, kLabelTextCount> widths{};
    const auto items = LabelTextItems(fonts, texts);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // One font that fails discards the widths already measured, so no caller plans a label
        // from a partial set.
        const std::optional<QFont> font = RealizeFont(*items[i].font, device, mapping);
        if (!font)
            return std::nullopt;
        widths[i] = MeasureLabelTextWidth(*font, device, mapping, items[i].text, italic);
    }
    LabelMetrics metrics;
    metrics.titleCaptionWidth = widths[kTitleCaptionText];
    metrics.authorCaptionWidth = widths[kAuthorCaptionText];
    metrics.titleWidth = widths[kTitleText];
    metrics.authorWidth = widths[kAuthorText];
    for (std::size_t line = 0; line < metrics.infoLineWidth.size(); ++line)
        metrics.infoLineWidth[line] = widths[kInfoLine1Text + line];
    return metrics;
}

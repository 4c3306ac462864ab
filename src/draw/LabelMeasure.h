#pragma once
// Measuring the label's texts on a device: the widths that set the columns.

#include "draw/DeviceCanvas.h"
#include "label/LabelGeometry.h"
#include "label/LabelTexts.h"
#include "platform/LogFont.h"

#include <QString>

#include <array>
#include <optional>

// The four label fonts of one device.
struct LabelFontSet
{
    LogFont caption;
    LogFont info;
    LogFont author;
    LogFont title;
};

// The eight texts of the label with their fonts, in drawing order (LabelGeometry::LabelText):
// the captions "Title" and "Author", the title, the photographer, the four lines.
struct LabelTextItem
{
    const LogFont* font = nullptr;
    QString text;
};
std::array<LabelTextItem, LabelGeometry::kLabelTextCount> LabelTextItems(const LabelFontSet& fonts,
                                                                         const LabelTexts& texts);

// The width of a text as the columns use it: its advance, widened in italic style by
// the overhang of its last glyph (a negative trailing bearing), so that a slanted last
// letter is never cut off. An empty text is 0 wide.
std::int32_t MeasureLabelTextWidth(const QFont& font, QPaintDevice& device, const DeviceMapping& mapping,
                                   const QString& text, bool italic);

// The eight widths with the captions "Title" and "Author". Empty when one of the fonts
// cannot be realised on the device.
std::optional<LabelMetrics> MeasureLabelMetrics(QPaintDevice& device, const DeviceMapping& mapping,
                                                const LabelFontSet& fonts, const LabelTexts& texts, bool italic);

// True for the italic style, whose last glyphs may overhang.
bool IsItalicStyle(std::int32_t fontItalic);

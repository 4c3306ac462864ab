#include "shootinginfo/ExifText.h"

#include "text/TextRules.h"

#include <algorithm>

std::span<const std::uint8_t> BytesBeforeNul(std::span<const std::uint8_t> bytes)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes.first(static_cast<std::size_t>(nul - bytes.begin()));
}

QString DecodeExifUtf8(std::span<const std::uint8_t> bytes)
{
    constexpr char16_t kReplacement = 0xFFFD;
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text.append(QChar(char16_t{lead}));
            ++i;
            continue;
        }
        // The number of continuation bytes and the range allowed for the first one; the
        // narrowed ranges shut out overlong forms, surrogates and values past U+10FFFF.
        int trail = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        char32_t codePoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            codePoint = lead & 0x0Fu;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            codePoint = lead & 0x07u;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            text.append(QChar(kReplacement)); // 80..C1, F5..FF never start a character
            ++i;
            continue;
        }

        std::size_t next = i + 1;
        int taken = 0;
        while (taken < trail && next < bytes.size() && bytes[next] >= low && bytes[next] <= high) {
            codePoint = (codePoint << 6) | (bytes[next] & 0x3Fu);
            ++next;
            ++taken;
            low = 0x80;
            high = 0xBF;
        }
        if (taken < trail) {
            // The well-formed start of a sequence that breaks off is one replacement;
            // the byte that broke it is looked at afresh.
            text.append(QChar(kReplacement));
        } else if (codePoint > 0xFFFF) {
            const char32_t v = codePoint - 0x10000;
            text.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
            text.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
        } else {
            text.append(QChar(static_cast<char16_t>(codePoint)));
        }
        i = next;
    }
    return text;
}

QString DecodeExifLatin1(std::span<const std::uint8_t> bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const std::uint8_t b : bytes)
        text.append(QChar(char16_t{b}));
    return text;
}

QString TrimWideSpace(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsWideSpace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && IsWideSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

#include "text/OneDecimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

QString FormatOneDecimal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // 17 significant digits tell every double apart and are the digits a reader sees;
    // printf would round the exact binary value instead (ties to even), so 4.25 would
    // give 4.2. The text has the form d.dddddddddddddddde±x; 32 characters hold it.
    char scientific[32];
    const char* const end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                          std::chars_format::scientific, 16)
                                .ptr;
    char digits[17];
    digits[0] = scientific[0];
    std::memcpy(digits + 1, scientific + 2, 16);
    const char* exponentText = scientific + 19; // past 'e'
    exponentText += *exponentText == '+' ? 1 : 0;
    int exponent = 0;
    std::from_chars(exponentText, end, exponent);

    // The digits down to the tenths, behind one spare leading '0' that takes a carry.
    // The integer part has exponent + 1 digits (none below 1).
    const int count = exponent + 2;
    std::array<char, 320> kept; // up to 309 integer digits, the tenths and the spare
    int length = 0;
    kept[length++] = '0';
    int next = 0; // the first digit dropped
    if (count <= 0) {
        kept[length++] = '0';
        next = count == 0 ? digits[0] - '0' : 0;
    } else {
        for (int i = 0; i < count; ++i)
            kept[static_cast<std::size_t>(length++)] = i < 17 ? digits[i] : '0';
        next = count < 17 ? digits[count] - '0' : 0;
    }
    if (next >= 5) { // half away from zero: the sign is written separately
        int i = length - 1;
        while (kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        ++kept[static_cast<std::size_t>(i)]; // stops at the spare '0' at the latest
    }

    std::array<char, 324> text;
    std::size_t size = 0;
    if (std::signbit(value))
        text[size++] = '-'; // like printf, also for -0.0 and tiny negatives
    int first = 0;
    while (first < length - 2 && kept[static_cast<std::size_t>(first)] == '0')
        ++first;
    for (int i = first; i < length - 1; ++i)
        text[size++] = kept[static_cast<std::size_t>(i)];
    text[size++] = '.';
    text[size++] = kept[static_cast<std::size_t>(length - 1)];
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(size));
}

QString FormatMillimetres(double millimetres)
{
    QString number = FormatOneDecimal(millimetres);
    if (number.endsWith(QStringLiteral(".0")))
        number.chop(2);
    return number + QChar(0x00A0) + QStringLiteral("mm");
}

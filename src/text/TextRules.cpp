#include "text/TextRules.h"

QString StripControlChars(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x0001 || c.unicode() > 0x001F)
            result.append(c);
    }
    return result;
}

bool IsWideSpace(char16_t c)
{
    // The wide-character space class of the C library the program was made for: the
    // C locale's six plus every Unicode white-space character, the no-break spaces
    // (U+00A0, U+2007, U+202F) and the next-line control U+0085 included. (glibc leaves
    // the no-break spaces out; a Make padded with them must still trim the same.)
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2000:
    case 0x2001:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return false;
    }
}

bool IsBlankText(const QString& text)
{
    for (const QChar c : text) {
        if (!IsWideSpace(c.unicode()))
            return false;
    }
    return true;
}

QString FileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

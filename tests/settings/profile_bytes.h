#pragma once
// Profile files as the tests write them by hand.

#include <QByteArray>
#include <QString>

#include <ostream>

// The text in UTF-16 little-endian behind the mark FF FE, the way the program saves it.
inline QByteArray Utf16LeProfile(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Lets test failures show texts as text rather than as code-unit dumps.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#pragma once
// Text rules shared by the loaders, the composer and every commit of user text.

#include <QString>

#include <cstdint>
#include <span>

// A copy without the characters U+0001 to U+001F (tab, line feed, carriage return
// included); everything else stays, in order.
QString StripControlChars(const QString& text);

// True when the text holds nothing but white space (the wide-character space class,
// U+3000 included); true for the empty text.
bool IsBlankText(const QString& text);

// The file name of a path: what follows its last "/" (the whole text when it has none).
QString FileNameOf(const QString& path);

// The wide-character space class: the C locale's spaces plus the Unicode ones.
bool IsWideSpace(char16_t c);

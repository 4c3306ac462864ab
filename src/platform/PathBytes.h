#pragma once
// File names are bytes to the system, and most are UTF-8 text, but not all: a name written
// under another encoding (a Latin-1 "café.jpg") is not valid UTF-8, and decoding it to text
// and back loses it. So a path is carried as a QString in which every byte that is not part
// of valid UTF-8 stands as one of the code units U+DC80…U+DCFF (lone low surrogates, which
// no decoded text holds): it goes back to exactly the bytes it came as. Only where a path is
// shown to a person do those stand-ins become U+FFFD.

#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <filesystem>

// A path from the bytes the system gave (a command-line argument, a file name).
QString PathFromBytes(QByteArrayView bytes);
// The bytes of a path made by PathFromBytes (or any text): what the system is handed.
QByteArray PathToBytes(QStringView path);
std::filesystem::path ToFileSystemPath(QStringView path);

// The path as a person sees it: the bytes that are not UTF-8 shown as U+FFFD.
QString PathForDisplay(QStringView path);

// The local file a file: URL names (a drop, a dialog's selection), with the bytes the URL
// holds, not a decoding of them; empty for a URL that is not a local file.
QString PathFromUrl(const QUrl& url);

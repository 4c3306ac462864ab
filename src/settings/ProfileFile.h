#pragma once
// The settings file: sections of "KEY=value" lines, stored in UTF-16 little-endian
// behind the byte-order mark FF FE. Reading keeps the rules users' hand-edited files
// have always been read with: names match without regard to letter case, blanks around
// keys and values do not count, a pair of quotes around a value is dropped, and a value
// is at most 4095 characters long.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

struct FileWriteResult;

class ProfileFile
{
public:
    // A read hands back at most this many characters of a value (a buffer of 4096
    // characters with its terminator).
    static constexpr qsizetype kMaxValueLength = 4095;
    // Only this much of a file is read. A real profile is about two kilobytes; the cap
    // keeps a huge or endless file from exhausting memory.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // The sections of the text in `bytes`: UTF-16LE after FF FE, UTF-16BE after FE FF,
    // UTF-8 after EF BB BF or without a mark. Never fails; what cannot be parsed is
    // left out.
    static ProfileFile FromBytes(QByteArrayView bytes);
    // The sections of the file at `path`; an empty profile when it cannot be read.
    static ProfileFile FromFile(const QString& path);

    // The stored value, or `defaultValue` when the key is missing (or is a line without
    // an equals sign). A key present with an empty value gives the empty text.
    QString GetProfileString(QStringView section, QStringView key, const QString& defaultValue) const;
    // The value read as a signed decimal number: `defaultValue` when the key is missing
    // or its value empty, 0 when it does not begin with a number. Values beyond 32 bits
    // are held at the nearest limit.
    std::int32_t GetProfileInt(QStringView section, QStringView key, std::int32_t defaultValue) const;

    // Stores one value: replaces it in place when the key exists, otherwise appends the
    // key to its section, and the section to the file when it is new. A value is a line
    // of text: it ends at a NUL, and line breaks in it are dropped, so that it cannot
    // break into the lines around it. False (and nothing stored) for an empty section or
    // key name, or for one that could not be read back as itself.
    bool WriteProfileString(QStringView section, QStringView key, QStringView value);
    bool WriteProfileInt(QStringView section, QStringView key, std::int32_t value);

    // The file as bytes: the mark FF FE, then "[SECTION]\r\n" and "KEY=value\r\n" lines
    // in UTF-16LE, in the order the sections and keys were first stored.
    QByteArray ToBytes() const;
    // Writes ToBytes() to a new file beside `path` and renames it over `path`, so that a
    // failed write (a full disk, a crash) leaves the previous file as it was; a link is
    // written through, a read-only file refused. Creates the folder when it is missing.
    // False when the file could not be written, with the reason in `error`.
    bool SaveToFile(const QString& path, FileWriteResult* failure = nullptr) const;

private:
    struct Entry
    {
        QString key;
        std::optional<QString> value; // none for a line without an equals sign
    };
    struct Section
    {
        QString name; // empty for the lines before the first section header
        std::vector<Entry> entries;
    };

    void ParseText(QStringView text);
    Entry* Find(QStringView section, QStringView key);
    const Entry* Find(QStringView section, QStringView key) const;

    std::vector<Section> sections_;
};

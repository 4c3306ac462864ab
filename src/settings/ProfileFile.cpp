#include "settings/ProfileFile.h"

#include "platform/ByteOrder.h"
#include "platform/PathBytes.h"
#include "platform/RegularFile.h"
#include "platform/WholeFileWriter.h"
#include "text/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

#include <unistd.h>

namespace {

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // Code units are taken as they are, a lone surrogate included: the file is read back
    // exactly as it was written. An odd last byte is not a code unit and is dropped.
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < count; ++i) {
        const auto* unit = reinterpret_cast<const std::uint8_t*>(bytes.data() + 2 * i);
        out[i] = QChar(static_cast<char16_t>(bigEndian ? LoadBig16(unit) : LoadLittle16(unit)));
    }
    return text;
}

QString DecodeProfileText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeUtf16(bytes.sliced(2), false);
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeUtf16(bytes.sliced(2), true);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return QString::fromUtf8(bytes); // malformed sequences become U+FFFD
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsWideSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && IsWideSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// Names and values are C strings to the programs that share this format: a NUL ends them.
QStringView UpToNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.first(nul);
}

bool SameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsStorableSection(QStringView name)
{
    return !name.isEmpty() && !name.contains(u'\n') && !name.contains(u'\r');
}

bool IsStorableKey(QStringView key)
{
    // A key must read back as the same key of the same line: no equals sign, no blanks
    // that the reader trims, no opening bracket that would make the line a section header.
    return !key.isEmpty() && !key.contains(u'=') && !key.contains(u'\n') && !key.contains(u'\r') &&
           Trimmed(key).size() == key.size() && !key.startsWith(u'[');
}

} // namespace

ProfileFile ProfileFile::FromBytes(QByteArrayView bytes)
{
    ProfileFile profile;
    profile.ParseText(DecodeProfileText(bytes.first(std::min<qsizetype>(bytes.size(), kMaxFileBytes))));
    return profile;
}

ProfileFile ProfileFile::FromFile(const QString& path)
{
    // Only regular files, opened by the path's own bytes: opening a named pipe would wait
    // for a writer that never comes.
    const int fd = OpenRegularFileDescriptor(ToFileSystemPath(path));
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return FromBytes(file.read(kMaxFileBytes));
}

void ProfileFile::ParseText(QStringView text)
{
    // A line ends at a line feed or a carriage return, so CR LF, LF and CR-only files all
    // read alike (the empty line between CR and LF is skipped like any blank line).
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        const QStringView line = Trimmed(text.sliced(pos, end - pos));
        pos = end + 1;
        if (line.isEmpty())
            continue;

        if (line.front() == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0) {
                sections_.push_back(Section{UpToNul(line.sliced(1, close - 1)).toString(), {}});
                continue;
            }
            // Without its closing bracket the line is not a header; it reads as a key line.
        }
        if (sections_.empty())
            sections_.push_back(Section{}); // lines before the first header

        Entry entry;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            entry.key = UpToNul(line).toString();
        } else {
            entry.key = Trimmed(UpToNul(line.first(equals))).toString();
            entry.value = Trimmed(UpToNul(line.sliced(equals + 1))).toString();
        }
        sections_.back().entries.push_back(std::move(entry));
    }
}

const ProfileFile::Entry* ProfileFile::Find(QStringView section, QStringView key) const
{
    // A section named twice reads as one: its keys are looked up in file order, the first
    // one of a name wins.
    for (const Section& s : sections_) {
        if (!SameName(s.name, section))
            continue;
        for (const Entry& e : s.entries) {
            if (SameName(e.key, key))
                return &e;
        }
    }
    return nullptr;
}

ProfileFile::Entry* ProfileFile::Find(QStringView section, QStringView key)
{
    return const_cast<Entry*>(std::as_const(*this).Find(section, key));
}

QString ProfileFile::GetProfileString(QStringView section, QStringView key, const QString& defaultValue) const
{
    const Entry* entry = Find(section, key);
    if (!entry || !entry->value)
        return defaultValue;
    QStringView value = *entry->value;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.first(std::min(value.size(), kMaxValueLength)).toString();
}

std::int32_t ProfileFile::GetProfileInt(QStringView section, QStringView key, std::int32_t defaultValue) const
{
    const QString text = GetProfileString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;

    qsizetype i = 0;
    while (i < text.size() && IsWideSpace(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated as a negative number, whose range reaches the lowest 32-bit value.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t total = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        total = total * 10 - (text[i].unicode() - u'0');
        if (total < lowest) {
            total = lowest;
            if (!negative)
                break;
        }
    }
    if (!negative)
        total = std::min<std::int64_t>(-total, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(total);
}

bool ProfileFile::WriteProfileString(QStringView section, QStringView key, QStringView value)
{
    section = UpToNul(section);
    key = UpToNul(key);
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return false;
    QString line = UpToNul(value).toString();
    line.remove(u'\r');
    line.remove(u'\n');

    if (Entry* found = Find(section, key)) {
        found->value = std::move(line);
        return true;
    }
    for (Section& s : sections_) {
        if (SameName(s.name, section)) {
            s.entries.push_back(Entry{key.toString(), std::move(line)});
            return true;
        }
    }
    sections_.push_back(Section{section.toString(), {Entry{key.toString(), std::move(line)}}});
    return true;
}

bool ProfileFile::WriteProfileInt(QStringView section, QStringView key, std::int32_t value)
{
    return WriteProfileString(section, key, QString::number(value));
}

QByteArray ProfileFile::ToBytes() const
{
    QString text;
    for (const Section& s : sections_) {
        if (!s.name.isEmpty())
            text += QStringLiteral("[") + s.name + QStringLiteral("]\r\n");
        for (const Entry& e : s.entries) {
            text += e.key;
            if (e.value)
                text += QStringLiteral("=") + *e.value;
            text += QStringLiteral("\r\n");
        }
    }
    QByteArray bytes(2 + 2 * text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    *out++ = '\xFF';
    *out++ = '\xFE';
    for (const QChar c : std::as_const(text)) {
        *out++ = static_cast<char>(c.unicode() & 0xFF);
        *out++ = static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

bool ProfileFile::SaveToFile(const QString& path, FileWriteResult* failure) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (failure)
            *failure = {errno != 0 ? errno : EACCES, "its folder cannot be made", FileWriteStep::MakeFolder};
        return false;
    }
    // Written whole or not at all, so the old file survives a failed write.
    const QByteArray bytes = ToBytes();
    const FileWriteResult written = WriteWholeFile(ToFileSystemPath(path),
                                                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                             static_cast<std::size_t>(bytes.size())));
    if (!written.Ok() && failure)
        *failure = written;
    return written.Ok();
}

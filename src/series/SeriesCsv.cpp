#include "series/SeriesCsv.h"

#include "loader/PhotoLoader.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One record of the table as bytes: its fields, the line it starts on, and what made it
// unreadable, if anything.
struct RawRecord
{
    std::vector<std::string> fields;
    int line = 0;
    std::optional<SeriesCsvFault> fault;
    bool blank = false; // an empty line
};

class RecordReader
{
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return pos_ >= bytes_.size(); }

    RawRecord Next()
    {
        RawRecord record;
        record.line = line_;
        record.blank = AtLineEnd();
        for (;;) {
            std::string field;
            if (Peek() == '"') {
                ++pos_;
                if (!ReadQuoted(field)) {
                    record.fault = SeriesCsvFault::UnclosedQuote;
                    record.fields.push_back(std::move(field));
                    return record;
                }
                if (!AtEnd() && Peek() != ',' && !AtLineEnd()) {
                    record.fault = SeriesCsvFault::TextAfterQuote;
                    SkipRestOfLine();
                }
            } else {
                while (!AtEnd() && Peek() != ',' && !AtLineEnd())
                    field.push_back(bytes_[pos_++]);
            }
            record.fields.push_back(std::move(field));
            if (AtEnd() || AtLineEnd()) {
                SkipLineEnd();
                return record;
            }
            ++pos_; // the comma
        }
    }

private:
    char Peek() const { return AtEnd() ? '\0' : bytes_[pos_]; }
    bool AtLineEnd() const { return Peek() == '\n' || Peek() == '\r'; }

    // CR LF, LF, or a lone CR as older programs write it.
    void SkipLineEnd()
    {
        if (AtEnd())
            return;
        if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_;
        ++line_;
    }

    void SkipRestOfLine()
    {
        while (!AtEnd() && !AtLineEnd())
            ++pos_;
    }

    // After the opening quote, up to and past the closing one. Line breaks inside are
    // kept as LF. False when the input ends first.
    bool ReadQuoted(std::string& field)
    {
        while (!AtEnd()) {
            const char c = bytes_[pos_];
            if (c == '"') {
                if (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '"') {
                    field.push_back('"');
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            if (AtLineEnd()) {
                SkipLineEnd();
                field.push_back('\n');
                continue;
            }
            field.push_back(c);
            ++pos_;
        }
        return false;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

enum Column : int { kPhoto, kTitle, kAuthor, kLens, kIgnored };

constexpr std::array<std::string_view, 4> kColumnNames = {"photo", "title", "author", "lens"};

// A header name matches whatever its letter case and the spaces around it.
Column ColumnOf(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
        const std::string_view known = kColumnNames[i];
        if (name.size() == known.size() && std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
            }))
            return static_cast<Column>(i);
    }
    return kIgnored;
}

// The field as text; empty when it is no UTF-8 or holds a NUL, which no path or label
// text can carry.
std::optional<QString> DecodeField(const std::string& bytes)
{
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A header name as it can be shown in a report: its text, or its bytes one by one when
// they are no UTF-8.
QString ColumnName(const std::string& bytes)
{
    return DecodeField(bytes).value_or(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace

SeriesCsv ParseSeriesCsv(std::string_view bytes, const QString& folder)
{
    SeriesCsv table;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    RecordReader reader(bytes);

    RawRecord header;
    do {
        if (reader.AtEnd()) {
            table.problems.push_back({header.line > 0 ? header.line : 1, SeriesCsvFault::NoPhotoColumn, {}});
            return table;
        }
        header = reader.Next();
    } while (header.blank && !header.fault && header.fields.size() == 1);

    if (header.fault) {
        table.problems.push_back({header.line, *header.fault, {}});
        return table;
    }
    std::vector<Column> columns;
    std::array<bool, kColumnNames.size()> seen{};
    for (const std::string& name : header.fields) {
        Column column = ColumnOf(name);
        if (column == kIgnored) {
            table.problems.push_back({header.line, SeriesCsvFault::UnknownColumn, ColumnName(name)});
        } else if (seen[column]) {
            table.problems.push_back({header.line, SeriesCsvFault::RepeatedColumn, ColumnName(name)});
            column = kIgnored;
        } else {
            seen[column] = true;
        }
        columns.push_back(column);
    }
    if (!seen[kPhoto]) {
        table.problems.push_back({header.line, SeriesCsvFault::NoPhotoColumn, {}});
        return table;
    }

    const bool relativeToFolder = !folder.isEmpty() && folder != u".";
    while (!reader.AtEnd()) {
        const RawRecord record = reader.Next();
        if (record.blank && !record.fault && record.fields.size() == 1)
            continue;
        const auto report = [&](SeriesCsvFault fault) { table.problems.push_back({record.line, fault, {}}); };
        if (record.fault) {
            report(*record.fault);
            continue;
        }
        if (record.fields.size() > columns.size()) {
            report(SeriesCsvFault::TooManyFields);
            continue;
        }
        SeriesCsvRow row;
        row.line = record.line;
        const std::array<QString*, kColumnNames.size()> targets = {&row.photo, &row.title, &row.author, &row.lens};
        bool text = true;
        for (std::size_t i = 0; i < record.fields.size() && text; ++i) {
            const std::optional<QString> value = DecodeField(record.fields[i]);
            text = value.has_value();
            if (text && columns[i] != kIgnored)
                *targets[columns[i]] = *value;
        }
        if (!text) {
            const bool nul = std::any_of(record.fields.begin(), record.fields.end(),
                                         [](const std::string& field) { return field.find('\0') != std::string::npos; });
            report(nul ? SeriesCsvFault::NulCharacter : SeriesCsvFault::NotUtf8);
            continue;
        }
        if (row.photo.isEmpty()) {
            report(SeriesCsvFault::NoPhoto);
            continue;
        }
        if (relativeToFolder)
            row.photo = QDir(folder).filePath(row.photo);
        table.rows.push_back(std::move(row));
    }
    return table;
}

int ReadSeriesCsvFile(const QString& path, SeriesCsv& table)
{
    table = {};
    errno = 0;
    const int fd = OpenRegularFileDescriptor(ToFileSystemPath(path));
    if (fd < 0)
        return errno != 0 ? errno : ENODEV;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || info.st_size > kMaxSeriesCsvBytes) {
        const int error = info.st_size > kMaxSeriesCsvBytes ? EFBIG : errno;
        ::close(fd);
        return error;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    // A file that grows while it is read is taken as far as its size said.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    table = ParseSeriesCsv(bytes, QFileInfo(path).path());
    return 0;
}

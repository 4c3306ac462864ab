#include "series/SeriesCsv.h"

#include "loader/PhotoLoader.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How one record of the table ended: the line it starts on, how many fields it has, and
// what made it unreadable, if anything.
struct RecordEnd
{
    int line = 0;
    std::size_t fields = 0;
    std::optional<SeriesCsvFault> fault;
    bool blank = false; // an empty line
};

// The records of the table, one at a time, each field handed over as soon as it is read:
// nothing of a record is held but the field being read, whatever its number of fields.
class RecordReader
{
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return pos_ >= bytes_.size(); }

    // Reads one record, calling take(index, field) for each field in turn. Once take
    // returns false the record has more fields than it may have: it is read to its end
    // without its fields being kept, and ends as TooManyFields (unless worse is found).
    template <typename Take>
    RecordEnd Next(Take&& take)
    {
        RecordEnd record;
        record.line = line_;
        record.blank = AtLineEnd();
        bool keeping = true;
        std::string field;
        for (;;) {
            field.clear();
            std::string* into = keeping ? &field : nullptr;
            if (Peek() == '"') {
                ++pos_;
                if (!ReadQuoted(into)) {
                    record.fault = SeriesCsvFault::UnclosedQuote;
                    ++record.fields;
                    return record;
                }
                if (!AtEnd() && Peek() != ',' && !AtLineEnd()) {
                    record.fault = SeriesCsvFault::TextAfterQuote;
                    SkipRestOfLine();
                }
            } else {
                const std::size_t start = pos_;
                while (!AtEnd() && Peek() != ',' && !AtLineEnd())
                    ++pos_;
                if (into)
                    into->assign(bytes_.substr(start, pos_ - start));
            }
            if (keeping && !take(record.fields, field)) {
                keeping = false;
                if (!record.fault)
                    record.fault = SeriesCsvFault::TooManyFields;
            }
            ++record.fields;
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

    // After the opening quote, up to and past the closing one, into `field` unless it is
    // null. Line breaks inside are kept as LF. False when the input ends first.
    bool ReadQuoted(std::string* field)
    {
        const auto put = [field](char c) {
            if (field)
                field->push_back(c);
        };
        while (!AtEnd()) {
            const char c = bytes_[pos_];
            if (c == '"') {
                if (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '"') {
                    put('"');
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            if (AtLineEnd()) {
                SkipLineEnd();
                put('\n');
                continue;
            }
            put(c);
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
// they are no UTF-8; a long one cut, so that a report stays a line.
QString ColumnName(const std::string& bytes)
{
    constexpr qsizetype kShown = 40;
    QString name = DecodeField(bytes).value_or(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (name.size() > kShown)
        name = name.left(kShown) + QChar(0x2026);
    return name;
}

} // namespace

SeriesCsv ParseSeriesCsv(std::string_view bytes, const QString& folder)
{
    SeriesCsv table;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    RecordReader reader(bytes);

    // The header, read name by name: only where the four known columns are is kept, and
    // each unknown or repeated name is reported once, however often it comes.
    std::array<std::optional<std::size_t>, kColumnNames.size()> positions{};
    std::array<bool, kColumnNames.size()> repeatReported{};
    std::set<std::string> unknownReported;
    std::vector<SeriesCsvProblem> headerProblems;
    const auto takeName = [&](std::size_t index, const std::string& name) {
        const Column column = ColumnOf(name);
        if (column == kIgnored) {
            if (unknownReported.size() < kMaxReportedColumns && unknownReported.insert(name).second)
                headerProblems.push_back({0, SeriesCsvFault::UnknownColumn, ColumnName(name)});
        } else if (positions[column]) {
            if (!repeatReported[column])
                headerProblems.push_back({0, SeriesCsvFault::RepeatedColumn, ColumnName(name)});
            repeatReported[column] = true;
        } else {
            positions[column] = index;
        }
        return true;
    };
    RecordEnd header;
    do {
        if (reader.AtEnd()) {
            table.problems.push_back({header.line > 0 ? header.line : 1, SeriesCsvFault::NoPhotoColumn, {}});
            return table;
        }
        positions = {};
        repeatReported = {};
        unknownReported.clear();
        headerProblems.clear();
        header = reader.Next(takeName);
    } while (header.blank && !header.fault && header.fields == 1);

    if (header.fault) {
        table.problems.push_back({header.line, *header.fault, {}});
        return table;
    }
    for (SeriesCsvProblem& problem : headerProblems) {
        problem.line = header.line;
        table.problems.push_back(std::move(problem));
    }
    if (!positions[kPhoto]) {
        table.problems.push_back({header.line, SeriesCsvFault::NoPhotoColumn, {}});
        return table;
    }

    const bool relativeToFolder = !folder.isEmpty() && folder != u".";
    while (!reader.AtEnd()) {
        SeriesCsvRow row;
        const std::array<QString*, kColumnNames.size()> targets = {&row.photo, &row.title, &row.author, &row.lens};
        bool text = true;
        bool nul = false;
        // Each field is judged as it is read; one beyond the header's columns ends the row.
        const RecordEnd record = reader.Next([&](std::size_t index, const std::string& field) {
            if (index >= header.fields)
                return false;
            nul = nul || field.find('\0') != std::string::npos;
            if (!text)
                return true;
            const std::optional<QString> value = DecodeField(field);
            text = value.has_value();
            for (std::size_t c = 0; c < kColumnNames.size() && text; ++c) {
                if (positions[c] == index)
                    *targets[c] = *value;
            }
            return true;
        });
        if (record.blank && !record.fault && record.fields == 1)
            continue;
        const auto report = [&](SeriesCsvFault fault) { table.problems.push_back({record.line, fault, {}}); };
        if (record.fault) {
            report(*record.fault);
            continue;
        }
        if (!text) {
            report(nul ? SeriesCsvFault::NulCharacter : SeriesCsvFault::NotUtf8);
            continue;
        }
        if (row.photo.isEmpty()) {
            report(SeriesCsvFault::NoPhoto);
            continue;
        }
        row.line = record.line;
        // Joined by hand: the toolkit's own joining takes a name that begins with ":" for
        // one of its built-in resources and leaves it alone.
        if (relativeToFolder && !row.photo.startsWith(u'/'))
            row.photo = folder.endsWith(u'/') ? folder + row.photo : folder + u'/' + row.photo;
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

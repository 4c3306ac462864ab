#pragma once
// The description of a label series: a UTF-8 table with a header row naming its columns
// (photo, title, author, lens; photo required), one label a row. Quoting as spreadsheets
// write it: a field in double quotes may hold commas, line breaks and doubled quotes. A
// byte-order mark is skipped, lines end in CR LF or LF. A bad row is reported with the
// line it starts on and left out; the other rows still make labels.

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

// One row: the photo and the texts given for its label. Empty texts ask for the
// defaults (the lens "Exif" for the photo's own lens).
struct SeriesCsvRow
{
    QString photo; // resolved against the table's folder unless absolute
    QString title;
    QString author;
    QString lens;
    int line = 0; // the line the row starts on, from 1
};

enum class SeriesCsvFault {
    UnknownColumn,  // a header name that is none of the four; its fields are ignored
    RepeatedColumn, // a header name given again; the later columns are ignored
    NoPhotoColumn,  // the header has no photo column: no row can be used
    TooManyFields,  // a row with more fields than the header
    NoPhoto,        // a row whose photo field is empty
    UnclosedQuote,  // a quoted field that the file ends in
    TextAfterQuote, // characters between a closing quote and the next comma
    NotUtf8,        // bytes that are no UTF-8 text
    NulCharacter,   // a NUL character, which no path or label text can carry
};

struct SeriesCsvProblem
{
    int line = 0;
    SeriesCsvFault fault = SeriesCsvFault::TooManyFields;
    QString detail; // the column's name for the column faults, else empty
};

struct SeriesCsv
{
    std::vector<SeriesCsvRow> rows;
    std::vector<SeriesCsvProblem> problems;
};

// Each unknown name is reported once, however many columns carry it, and no more than
// this many names in all; each repeated name once.
inline constexpr std::size_t kMaxReportedColumns = 16;

// Reads the table from its bytes; relative photo paths are taken from `folder`. Empty
// lines are skipped; a file without a header makes no rows and reports NoPhotoColumn.
// Fields are judged as they are read, so a row's cost is that of its longest field,
// however many it has.
SeriesCsv ParseSeriesCsv(std::string_view bytes, const QString& folder);

// The largest table read: far more rows than a tape holds labels, and a bound on what a
// wrong file can cost.
inline constexpr long long kMaxSeriesCsvBytes = 16LL * 1024 * 1024;

// Reads and parses the file at `path` (photos relative to its folder). Returns 0, or the
// error number of what stopped the reading (EFBIG above the size bound, EISDIR for a
// folder, ENODEV for anything else that is no regular file).
int ReadSeriesCsvFile(const QString& path, SeriesCsv& table);

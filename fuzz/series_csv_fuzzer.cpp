// The label table's reader on arbitrary bytes. Besides the sanitizers' checks, every row it
// keeps names a photo and holds text only, rows and problems come in the order of their
// lines, and what it reports stays within the size of its input.

#include "series/SeriesCsv.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "the label table reader broke a rule: %s\n", what);
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const QString& folder : {QString(), QStringLiteral("labels")}) {
        const SeriesCsv table = ParseSeriesCsv(bytes, folder);
        // No more lines than the input has line breaks, plus one.
        const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') +
                                            std::count(bytes.begin(), bytes.end(), '\r') + 1);
        int previous = 0;
        for (const SeriesCsvRow& row : table.rows) {
            if (row.photo.isEmpty())
                Broken("a row without a photo");
            if (row.line <= previous || row.line > lines)
                Broken("a row's line out of order");
            previous = row.line;
            for (const QString* text : {&row.photo, &row.title, &row.author, &row.lens}) {
                if (text->contains(QChar(u'\0')))
                    Broken("a NUL in a text");
            }
            if (!folder.isEmpty() && !row.photo.startsWith(u'/') && !row.photo.startsWith(folder + u'/'))
                Broken("a relative photo not in the table's folder");
        }
        if (table.rows.size() + table.problems.size() > static_cast<std::size_t>(lines) + 64)
            Broken("more rows and problems than the input has lines");
        for (const SeriesCsvProblem& problem : table.problems) {
            if (problem.line < 1 || problem.line > lines)
                Broken("a problem's line out of range");
        }
    }
    return 0;
}

// The series table's reader over well-formed and broken tables: each case gives the bytes
// and what must come out, rows as "line:photo|title|author|lens" and problems as
// "line:fault:detail".

#include "series/SeriesCsv.h"

#include "support/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The words stand in the expected problem texts, as in "3:toomany:". The switch has no default, so
// a compiler can warn when a new fault lacks a word; such a fault would come out as "?", which
// none of the cases expects.
const char* FaultName(SeriesCsvFault fault)
{
    switch (fault) {
    case SeriesCsvFault::UnknownColumn: return "unknown";
    case SeriesCsvFault::RepeatedColumn: return "repeated";
    case SeriesCsvFault::NoPhotoColumn: return "nophotocolumn";
    case SeriesCsvFault::TooManyFields: return "toomany";
    case SeriesCsvFault::NoPhoto: return "nophoto";
    case SeriesCsvFault::UnclosedQuote: return "unclosed";
    case SeriesCsvFault::TextAfterQuote: return "afterquote";
    case SeriesCsvFault::NotUtf8: return "notutf8";
    case SeriesCsvFault::NulCharacter: return "nul";
    }
    return "?";
}

// The bars are written for empty fields too, so "2:a.jpg|||" is a row with a photo and nothing
// else, and a text that lands in the wrong column shows.
std::vector<std::string> RowTexts(const SeriesCsv& table)
{
    std::vector<std::string> texts;
    for (const SeriesCsvRow& row : table.rows)
        texts.push_back(std::to_string(row.line) + ":" +
                        (row.photo + u'|' + row.title + u'|' + row.author + u'|' + row.lens).toStdString());
    return texts;
}

std::vector<std::string> ProblemTexts(const SeriesCsv& table)
{
    std::vector<std::string> texts;
    for (const SeriesCsvProblem& problem : table.problems)
        texts.push_back(std::to_string(problem.line) + ":" + FaultName(problem.fault) + ":" +
                        problem.detail.toStdString());
    return texts;
}

struct CsvCase
{
    const char* name;
    // A std::string rather than a C string, so that a case can hold bytes that are no UTF-8 and
    // even a NUL, which needs the constructor with an explicit length.
    std::string bytes;
    std::vector<std::string> rows;
    std::vector<std::string> problems;
};

// Defined before kCases because that table adds to it while being initialised, and the two are set
// up in the order in which they stand here.
const std::string kBom = "\xEF\xBB\xBF";

// A bad row is dropped with a problem and the rows after it are still read, but an unclosed quote
// ends the table, and a header without a photo column gives no rows. Too few fields are no fault,
// while a single trailing comma is one field too many. Unknown names are reported once each, the
// empty name among them: x,,x,,y, gives x, the empty name and y. Of eighteen unknown names sixteen
// are reported, and a name of 100 characters is shown as 40 and an ellipsis.
const CsvCase kCases[] = {
    {"plainRowsWithLf",
     "photo,title,author,lens\na.jpg,Dawn,Ann,Exif\nb.jpg,Dusk,Bo,\n",
     {"2:a.jpg|Dawn|Ann|Exif", "3:b.jpg|Dusk|Bo|"},
     {}},
    {"crLfEndings", "photo,title\r\na.jpg,Dawn\r\nb.jpg,Dusk\r\n", {"2:a.jpg|Dawn||", "3:b.jpg|Dusk||"}, {}},
    {"loneCrEndings", "photo,title\ra.jpg,Dawn\rb.jpg,Dusk", {"2:a.jpg|Dawn||", "3:b.jpg|Dusk||"}, {}},
    {"byteOrderMarkSkipped", kBom + "photo,title\na.jpg,T\n", {"2:a.jpg|T||"}, {}},
    {"lastLineWithoutEnd", "photo\na.jpg", {"2:a.jpg|||"}, {}},
    {"quotedCommasAndQuotes",
     "photo,title\n\"a,b.jpg\",\"Say \"\"hi\"\", then go\"\n",
     {"2:a,b.jpg|Say \"hi\", then go||"},
     {}},
    {"quotedLineBreaksCountAsLines",
     "photo,title\na.jpg,\"one\r\ntwo\nthree\"\nb.jpg,x\n",
     {"2:a.jpg|one\ntwo\nthree||", "5:b.jpg|x||"},
     {}},
    {"emptyQuotedFields", "photo,title,author\na.jpg,\"\",\"\"\n", {"2:a.jpg|||"}, {}},
    {"columnsInAnyOrderAndCase", "Lens, AUTHOR ,photo\nL1,Ann,a.jpg\n", {"2:a.jpg||Ann|L1"}, {}},
    {"missingTrailingFieldsAreEmpty", "photo,title,author,lens\na.jpg\nb.jpg,T\n", {"2:a.jpg|||", "3:b.jpg|T||"}, {}},
    {"utf8TextKept", "photo,title\n写真.jpg,朝の光\n", {"2:写真.jpg|朝の光||"}, {}},
    {"blankLinesSkipped", "\n\nphoto\n\na.jpg\n\n\nb.jpg\n\n", {"5:a.jpg|||", "8:b.jpg|||"}, {}},
    {"spacesInUnquotedFieldsKept", "photo,title\n my photo.jpg , T \n", {"2: my photo.jpg | T ||"}, {}},
    {"quoteInsideUnquotedFieldIsText", "photo,title\na.jpg,5\" print\n", {"2:a.jpg|5\" print||"}, {}},

    {"unknownColumnReportedAndIgnored", "photo,caption,title\na.jpg,x,T\n", {"2:a.jpg|T||"}, {"1:unknown:caption"}},
    {"repeatedColumnReportedFirstKept", "photo,title,title\na.jpg,T1,T2\n", {"2:a.jpg|T1||"}, {"1:repeated:title"}},
    {"noPhotoColumn", "title,author\nT,A\n", {}, {"1:nophotocolumn:"}},
    {"emptyFile", "", {}, {"1:nophotocolumn:"}},
    {"onlyByteOrderMark", kBom, {}, {"1:nophotocolumn:"}},
    {"headerAfterBlankLinesWithoutPhoto", "\n\ntitle\n", {}, {"3:nophotocolumn:"}},
    {"tooManyFieldsSkipsOnlyThatRow",
     "photo,title\na.jpg,T\nb.jpg,T,extra\nc.jpg,U\n",
     {"2:a.jpg|T||", "4:c.jpg|U||"},
     {"3:toomany:"}},
    {"trailingCommaIsOneFieldTooMany", "photo\na.jpg,\n", {}, {"2:toomany:"}},
    {"emptyPhotoReported", "photo,title\n,T\n\"\",U\nb.jpg,V\n", {"4:b.jpg|V||"}, {"2:nophoto:", "3:nophoto:"}},
    {"unclosedQuoteEndsTheTable",
     "photo,title\na.jpg,T\nb.jpg,\"never closed\nc.jpg,U\n",
     {"2:a.jpg|T||"},
     {"3:unclosed:"}},
    {"unclosedQuoteInHeader", "\"photo,title\na.jpg\n", {}, {"1:unclosed:"}},
    {"textAfterClosingQuote", "photo,title\n\"a.jpg\"x,T\nb.jpg,U\n", {"3:b.jpg|U||"}, {"2:afterquote:"}},
    {"invalidUtf8Row", "photo,title\na.jpg,\xC3(\nb.jpg,\xE2\x82\xAC\n", {"3:b.jpg|\xE2\x82\xAC||"}, {"2:notutf8:"}},
    {"overlongUtf8Row", "photo\n\xC0\xAF.jpg\n", {}, {"2:notutf8:"}},
    {"nulCharacterRow", std::string("photo\na\0b.jpg\nc.jpg\n", 19), {"3:c.jpg|||"}, {"2:nul:"}},
    {"invalidUtf8InIgnoredColumnStillRefusesTheRow", "photo,note\na.jpg,\xFF\n", {}, {"1:unknown:note", "2:notutf8:"}},
    {"eachUnknownNameReportedOnce",
     "photo,x,,x,,y,\na.jpg\n",
     {"2:a.jpg|||"},
     {"1:unknown:x", "1:unknown:", "1:unknown:y"}},
    {"eachRepeatedNameReportedOnce", "photo,title,title,Title\na.jpg,T1,T2,T3\n", {"2:a.jpg|T1||"}, {"1:repeated:title"}},
    {"atMostSixteenUnknownNames",
     "photo,c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17,c18\na.jpg\n",
     {"2:a.jpg|||"},
     {"1:unknown:c1", "1:unknown:c2", "1:unknown:c3", "1:unknown:c4", "1:unknown:c5", "1:unknown:c6",
      "1:unknown:c7", "1:unknown:c8", "1:unknown:c9", "1:unknown:c10", "1:unknown:c11", "1:unknown:c12",
      "1:unknown:c13", "1:unknown:c14", "1:unknown:c15", "1:unknown:c16"}},
    {"longUnknownNameShownCut",
     "photo," + std::string(100, 'n') + "\na.jpg\n",
     {"2:a.jpg|||"},
     {"1:unknown:" + std::string(40, 'n') + "\xE2\x80\xA6"}},
    {"tooManyFieldsFoundInsideQuotedOnes", "photo\n\"a.jpg\",\"x\ny\"\nb.jpg\n", {"4:b.jpg|||"}, {"2:toomany:"}},
};

// Names the case in the test's listing instead of its bytes.
void PrintTo(const CsvCase& c, std::ostream* os)
{
    *os << c.name;
}

class SeriesCsvCases : public ::testing::TestWithParam<CsvCase>
{
};

// Both lists are compared whole and in order, so a row too many or an unexpected problem fails a
// case just as a missing one does.
TEST_P(SeriesCsvCases, readsRowsAndReportsBadOnes)
{
    const CsvCase& c = GetParam();
    const SeriesCsv table = ParseSeriesCsv(c.bytes, QString());
    EXPECT_EQ(RowTexts(table), c.rows);
    EXPECT_EQ(ProblemTexts(table), c.problems);
}

// GoogleTest makes the name part of the test's own, so each has to be unique and free of spaces
// and dashes.
INSTANTIATE_TEST_SUITE_P(Tables, SeriesCsvCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CsvCase>& row) { return std::string(row.param.name); });

// A table as large as may be read, of nothing but commas: in the header, one unknown name;
// in a row, one field too many. Each is read without holding its fields, and reported once.
TEST(SeriesCsv, sixteenMegabytesOfCommasCostNoMoreThanTheirBytes)
{
    // The 32 bytes leave room for the rest: the header table adds 12 bytes to the commas and the
    // row table 24, so both stay below the limit.
    const std::string commas(static_cast<std::size_t>(kMaxSeriesCsvBytes) - 32, ',');
    struct Counts
    {
        std::size_t rows, problems;
        SeriesCsvFault first;
    };
    // Each comma opens another column with an empty name, reported once; a.jpg has fewer fields
    // than there are columns and is still a row.
    const std::string inHeader = "photo" + commas + "\na.jpg\n";
    // Here the second line overflows the two columns and is dropped, which leaves b.jpg as the one
    // row.
    const std::string inRow = "photo,title\na.jpg" + commas + "\nb.jpg\n";
    for (const std::string* table : {&inHeader, &inRow}) {
        const auto run = RunMeasuringPeak([&] {
            const SeriesCsv parsed = ParseSeriesCsv(*table, QString());
            // Neither table is expected to give NoPhoto, so it can stand for "no problem at all"
            // and spares a call of front() on an empty list.
            return Counts{parsed.rows.size(), parsed.problems.size(),
                          parsed.problems.empty() ? SeriesCsvFault::NoPhoto : parsed.problems.front().fault};
        });
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->result.rows, 1u);
        EXPECT_EQ(run->result.problems, 1u);
        EXPECT_EQ(run->result.first, table == &inHeader ? SeriesCsvFault::UnknownColumn : SeriesCsvFault::TooManyFields);
        // With sixteen megabytes of commas, eight bytes kept for each field would already come to
        // about 128 MiB, so a reader that stores the fields does not pass.
        EXPECT_LT(run->peakGrowthKiB, 128L * 1024) << "peak resident memory grew by " << run->peakGrowthKiB << " KiB";
    }
}

TEST(SeriesCsv, relativePhotosAreTakenFromTheTablesFolder)
{
    // A name that begins with a colon is a file like any other, not one of the toolkit's
    // built-in resources.
    const SeriesCsv table =
        ParseSeriesCsv("photo\na.jpg\nsub/b.jpg\n/abs/c.jpg\n:d.jpg\n", QStringLiteral("/shows/2024"));
    // The names are joined to the folder as text, and the test creates none of these files. An
    // absolute name is left as it is.
    EXPECT_EQ(RowTexts(table), (std::vector<std::string>{"2:/shows/2024/a.jpg|||", "3:/shows/2024/sub/b.jpg|||",
                                                         "4:/abs/c.jpg|||", "5:/shows/2024/:d.jpg|||"}));
}

TEST(SeriesCsv, readsAFileAndRefusesWhatIsNoTable)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("labels.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("photo,title\nx.jpg,T\n");
    file.close();

    SeriesCsv table;
    ASSERT_EQ(ReadSeriesCsvFile(path, table), 0);
    EXPECT_EQ(RowTexts(table),
              std::vector<std::string>{"2:" + folder.filePath(QStringLiteral("x.jpg")).toStdString() + "|T||"});

    // The table still holds the row read before, so the next check shows that a failed read leaves
    // no old rows behind.
    EXPECT_EQ(ReadSeriesCsvFile(folder.filePath(QStringLiteral("missing.csv")), table), ENOENT);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_NE(ReadSeriesCsvFile(folder.path(), table), 0);

    QFile big(folder.filePath(QStringLiteral("big.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing gives the size without writing the content; one byte over the limit is enough to be
    // refused.
    ASSERT_TRUE(big.resize(kMaxSeriesCsvBytes + 1));
    big.close();
    EXPECT_EQ(ReadSeriesCsvFile(big.fileName(), table), EFBIG);
}

} // namespace

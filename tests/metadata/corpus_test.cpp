// The real photos of the shared corpus: every file reads to a clean result, and the
// sixteen label fields agree with what an independent Exif tool reports for it
// (manifest.tsv), under our rules of where and how a value is taken.

#include "metadata/PhotoMetadataReader.h"
#include "shootinginfo/ExifText.h"
#include "shootinginfo/ShootingInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kCorpus = QUILLET_CORPUS_DIR;

using Row = std::map<std::string, std::string>;

// Cells write tab, newline, CR and backslash as \t \n \r \\.
std::string Unescape(const std::string& cell)
{
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            out.push_back(cell[i]);
            continue;
        }
        const char c = cell[++i];
        out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    if (!line.empty() && line.back() == '\t')
        cells.emplace_back();
    return cells;
}

std::vector<Row> ReadManifest()
{
    std::ifstream in(kCorpus / "manifest.tsv");
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = SplitTabs(line);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = SplitTabs(line);
        Row row;
        for (std::size_t i = 0; i < names.size(); ++i)
            row[names[i]] = i < cells.size() ? Unescape(cells[i]) : std::string();
        rows.push_back(std::move(row));
    }
    return rows;
}

// What the tools report of one field, with our rules applied: the field is known only
// from its own directory and with its exact type. The reference is exiftool; where it
// reports nothing of a field that exiv2 does report (it drops whole directories it
// judges damaged), exiv2's type and value stand in, taken to be from the field's own
// directory.
struct ToolField
{
    const Row& row;
    std::string name;

    const std::string& Get(const char* suffix) const { return row.at(name + suffix); }
    bool FromExiv2() const { return Get("_type").empty() && !Get("_exiv2").empty(); }

    bool In(const char* ifd) const { return FromExiv2() || Get("_ifd") == ifd; }

    // exiftool's type name ("int16u[1]", "string[24]").
    std::string Type() const
    {
        if (!FromExiv2())
            return Get("_type");
        static const std::map<std::string, std::string> kNames = {
            {"Ascii", "string"},  {"Undefined", "undef"},      {"Short", "int16u"},
            {"Long", "int32u"},   {"Rational", "rational64u"}, {"SRational", "rational64s"},
            {"SShort", "int16s"}, {"SLong", "int32s"},         {"Byte", "int8u"}};
        const std::string& exiv2 = Get("_exiv2"); // "Ascii[48] PENTAX..."
        const std::string type = exiv2.substr(0, exiv2.find('['));
        const auto known = kNames.find(type);
        const std::string count = exiv2.substr(exiv2.find('['), exiv2.find(' ') - exiv2.find('['));
        return (known == kNames.end() ? type : known->second) + count;
    }
    bool TypeIs(const char* prefix) const { return Type().rfind(prefix, 0) == 0; }

    std::string Raw() const
    {
        if (!FromExiv2())
            return Get("_raw");
        const std::string& exiv2 = Get("_exiv2");
        const auto space = exiv2.find(' ');
        return space == std::string::npos ? std::string() : exiv2.substr(space + 1);
    }

    // The last of the stored values (ISO int16u[2] gives two).
    std::string LastRaw() const
    {
        const std::string raw = Raw();
        const auto space = raw.find_last_of(' ');
        return space == std::string::npos ? raw : raw.substr(space + 1);
    }
};

void ExpectShort(const ToolField& f, const char* ifd, std::uint16_t value, std::int32_t known)
{
    SCOPED_TRACE(f.name);
    const bool expectedKnown = f.In(ifd) && f.TypeIs("int16u");
    EXPECT_EQ(known, expectedKnown ? 1 : 0);
    if (expectedKnown && known) {
        EXPECT_EQ(std::to_string(value), f.LastRaw());
    }
}

template <typename Rational>
void ExpectRational(const ToolField& f, const char* type, const Rational& value, std::int32_t known)
{
    SCOPED_TRACE(f.name);
    const bool expectedKnown = f.In("ExifIFD") && f.TypeIs(type);
    EXPECT_EQ(known, expectedKnown ? 1 : 0);
    if (expectedKnown && known) {
        EXPECT_EQ(std::to_string(value.numerator) + "/" + std::to_string(value.denominator), f.LastRaw());
    }
}

void ExpectText(const ToolField& f, const char* ifd, const QString& value, std::int32_t known)
{
    SCOPED_TRACE(f.name);
    if (!f.In(ifd)) {
        EXPECT_EQ(known, 0);
        return;
    }
    const bool isText = f.TypeIs("string") || f.TypeIs("undef");
    const bool empty = f.Type() == "string[0]" || f.Type() == "undef[0]";
    EXPECT_EQ(known, empty ? 0 : 1);
    if (!known)
        return;
    if (!isText) {
        EXPECT_TRUE(value.isEmpty()); // a text stored with a numeric type
        return;
    }
    const std::string raw = f.Raw();
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
    EXPECT_EQ(value, TrimWideSpace(DecodeExifUtf8(BytesBeforeNul(bytes))));
}

QString ExpectedDateTime(const Row& row)
{
    const std::pair<const char*, const char*> sources[] = {{"DateTimeOriginal", "ExifIFD"},
                                                           {"CreateDate", "ExifIFD"},
                                                           {"ModifyDate", "IFD0"}};
    for (const auto& [name, ifd] : sources) {
        const ToolField f{row, name};
        if (!f.In(ifd) || !f.TypeIs("string"))
            continue;
        const QString text = QString::fromLatin1(f.Raw());
        if (IsExifDateTime(text))
            return text;
    }
    return QString();
}

// The result our reader must give, from the file's structure as the manifest's
// byte-level columns describe it.
bool ShouldHaveExif(const Row& row)
{
    const std::string& format = row.at("format");
    if (format == "JPEG")
        return row.at("exif_app1_is_first_non_app") == "yes";
    if (format == "TIFF")
        return row.at("tiff_magic") == "42";
    return row.at("exif_location").rfind("resource 105", 0) == 0;
}

TEST(Corpus, everyPhotoReadsAndAgreesWithTheIndependentTool)
{
    if (!std::filesystem::is_regular_file(kCorpus / "manifest.tsv"))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    const std::vector<Row> rows = ReadManifest();
    ASSERT_FALSE(rows.empty());
    int compared = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at("id") + " " + row.at("file"));
        const PhotoMetadata m = ReadPhotoMetadata(kCorpus / row.at("file"));
        ASSERT_EQ(m.directories.has_value(), m.result == MetadataResult::kOk);
        if (ShouldHaveExif(row)) {
            EXPECT_EQ(m.result, MetadataResult::kOk);
        } else {
            EXPECT_NE(m.result, MetadataResult::kOk);
            if (row.at("tiff_magic") == "43") {
                EXPECT_EQ(m.result, MetadataResult::kBadTiffHeader); // BigTIFF is not classic TIFF
            }
            // A photo without Exif data where we look still loads.
            EXPECT_TRUE(IsUsableMetadataResult(m.result) || row.at("format") != "JPEG") << m.result;
        }

        ShootingInfo info;
        FillShootingInfo(info, m.directories ? &*m.directories : nullptr);
        if (m.result != MetadataResult::kOk) {
            EXPECT_EQ(info, ShootingInfo{});
            continue;
        }
        ++compared;
        const auto field = [&](const char* name) { return ToolField{row, name}; };
        ExpectText(field("Make"), "IFD0", info.make, info.makeKnown);
        ExpectText(field("Model"), "IFD0", info.model, info.modelKnown);
        ExpectText(field("LensMake"), "ExifIFD", info.lensMake, info.lensMakeKnown);
        ExpectText(field("LensModel"), "ExifIFD", info.lensModel, info.lensModelKnown);
        ExpectShort(field("Orientation"), "IFD0", info.orientation, info.orientationKnown);
        ExpectRational(field("FocalLength"), "rational64u", info.focalLength, info.focalLengthKnown);
        ExpectShort(field("FocalLengthIn35mmFormat"), "ExifIFD", info.focalLength35, info.focalLength35Known);
        ExpectRational(field("FNumber"), "rational64u", info.fNumber, info.fNumberKnown);
        ExpectRational(field("ExposureTime"), "rational64u", info.exposureTime, info.exposureTimeKnown);
        ExpectShort(field("ISO"), "ExifIFD", info.iso, info.isoKnown);
        ExpectRational(field("ExposureCompensation"), "rational64s", info.biasValue, info.biasValueKnown);
        ExpectShort(field("ExposureMode"), "ExifIFD", info.exposureMode, info.exposureModeKnown);
        ExpectShort(field("ExposureProgram"), "ExifIFD", info.exposureProgram, info.exposureProgramKnown);
        ExpectShort(field("MeteringMode"), "ExifIFD", info.meteringMode, info.meteringModeKnown);
        ExpectShort(field("WhiteBalance"), "ExifIFD", info.whiteBalance, info.whiteBalanceKnown);
        const QString dateTime = ExpectedDateTime(row);
        EXPECT_EQ(info.dateTime, dateTime);
        EXPECT_EQ(info.dateTimeKnown, dateTime.isEmpty() ? 0 : 1);
    }
    EXPECT_GT(compared, 100);
}

} // namespace

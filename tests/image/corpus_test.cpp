// The real photos of the shared corpus: every usable one decodes into a thumbnail of the
// expected size, the damaged ones fail cleanly.

#include "image/PhotoImageLoader.h"
#include "image/ThumbnailBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the tab-separated manifest into one map per photo, keyed by column name, then loads each
// listed photo at 96 and checks the outcome. ExpectedToFail sorts the rows: those it picks must
// return E_FAIL, the others a thumbnail whose width follows from the pixel size in the manifest.
// Without the corpus directory the test is skipped.
const std::filesystem::path kCorpus = QUILLET_CORPUS_DIR;

std::vector<std::map<std::string, std::string>> ReadManifest()
{
    std::vector<std::map<std::string, std::string>> rows;
    std::ifstream in(kCorpus / "manifest.tsv");
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, '\t');)
            cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        // Columns past the end of a short line stay out of the map, so a later at() on them
        // throws. A line ending in a tab is one cell short, since getline yields nothing after the
        // last separator.
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Files the corpus cuts short on purpose, Exif blocks without any image behind them, and
// the kinds we do not show.
bool ExpectedToFail(const std::map<std::string, std::string>& row)
{
    const std::string& file = row.at("file");
    // The format is compared first, so psd_color_mode is looked up for PSD rows alone. Catching an
    // empty pixel_width here also keeps it from reaching stoul in the test, which would throw.
    return row.at("pixel_width").empty() || file.find("-sep-") != std::string::npos ||
           file.find("FailedHash-") != std::string::npos ||
           (row.at("format") == "PSD" && row.at("psd_color_mode") != "3" && row.at("psd_color_mode") != "4" &&
            row.at("psd_color_mode") != "9");
}

TEST(CorpusPhotos, decodeIntoThumbnailsOrFailCleanly)
{
    if (!std::filesystem::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    const auto rows = ReadManifest();
    ASSERT_FALSE(rows.empty());
    int decoded = 0;
    for (const auto& row : rows) {
        const std::filesystem::path path = kCorpus / row.at("file");
        PhotoThumbnail thumbnail;
        const HRESULT hr = LoadPhotoImage(path, 96, thumbnail);
        if (ExpectedToFail(row)) {
            EXPECT_EQ(hr, E_FAIL) << row.at("file");
            continue;
        }
        EXPECT_EQ(hr, S_OK) << row.at("file");
        if (hr != S_OK)
            continue;
        const ThumbnailSize size = ComputeThumbnailSize(static_cast<std::uint32_t>(std::stoul(row.at("pixel_width"))),
                                                        static_cast<std::uint32_t>(std::stoul(row.at("pixel_height"))),
                                                        96);
        EXPECT_EQ(thumbnail.thumbnailWidth, size.width) << row.at("file");
        // The height must be 114 whatever the photo's shape; only the width comes from
        // ComputeThumbnailSize.
        EXPECT_EQ(thumbnail.thumbnailHeight, 114) << row.at("file");
        EXPECT_EQ(thumbnail.bits.size(), static_cast<std::size_t>(size.width) * 114 * 4) << row.at("file");
        ++decoded;
    }
    EXPECT_GT(decoded, 100);
}

} // namespace

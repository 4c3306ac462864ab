// How the program writes an export, run as its own process: whole or not at all on a disk
// that runs out of room, through a link, never over a read-only file.

#include "support/ScratchFiles.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = QUILLET_PROGRAM;
const std::string kSamplePhoto = QUILLET_BINARY_DIR "/sample/sample.jpg";

std::vector<std::string> ExportArguments(const fs::path& output, const fs::path& folder)
{
    return {"--export", output.string(), kSamplePhoto, "--settings", (folder / "no-such-profile.ini").string()};
}

class ExportOnAFullDisk : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ExportOnAFullDisk, failsAndKeepsTheOldFileWithNothingElseLeft)
{
    // Room for the first 4 KiB of the new file: less than either export needs.
    SmallDisk disk(8 * 1024);
    ASSERT_TRUE(disk.Usable());
    const fs::path output = disk.Folder() / (std::string("label.") + GetParam());
    PutFile(output, "the good export of yesterday");
    const int status = disk.RunProgram(kProgram, ExportArguments(output, disk.Folder()));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(FileContents(output), "the good export of yesterday");
    EXPECT_EQ(NamesIn(disk.Folder()), std::vector<std::string>{output.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportOnAFullDisk, ::testing::Values("png", "pdf"),
                         [](const ::testing::TestParamInfo<const char*>& format) { return std::string(format.param); });

struct ExportTargets : ::testing::Test
{
    ScratchFolder scratch{"quillet_export_targets"};
    const fs::path folder = scratch.Path();

    int Export(const fs::path& output) const { return RunProgramAsProcess(kProgram, ExportArguments(output, folder)); }
};

TEST_F(ExportTargets, aLinkIsWrittenThroughAndStaysALink)
{
    fs::create_directory(folder / "labels");
    PutFile(folder / "labels" / "today.png", "old");
    fs::create_symlink("labels/today.png", folder / "latest.png");
    ASSERT_EQ(Export(folder / "latest.png"), 0);
    EXPECT_TRUE(fs::is_symlink(folder / "latest.png"));
    EXPECT_EQ(FileContents(folder / "labels" / "today.png").substr(1, 3), "PNG");
    EXPECT_EQ(NamesIn(folder / "labels"), std::vector<std::string>{"today.png"});
}

TEST_F(ExportTargets, aReadOnlyFileIsRefusedAndKept)
{
    const fs::path output = folder / "kept.pdf";
    PutFile(output, "keep me");
    ::chmod(output.c_str(), 0444);
    EXPECT_EQ(Export(output), 1);
    EXPECT_EQ(FileContents(output), "keep me");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"kept.pdf"});
}

TEST_F(ExportTargets, aStaleTemporaryOfAKilledExportIsRemovedByTheNext)
{
    const fs::path output = folder / "label.png";
    const fs::path stale = folder / ".label.png.quillet-k1ll3d";
    PutFile(stale, "half a PNG");
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), hourAgo, 0), 0);
    ASSERT_EQ(Export(output), 0);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"label.png"});
}

} // namespace

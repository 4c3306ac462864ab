// How the program writes an export, run as its own process: whole or not at all on a disk
// that runs out of room, through a link, never over a read-only file.

#include "support/PrintedJobs.h"
#include "support/ScratchFiles.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// A PDF export or a print whose spool folder (in the temporary folder) runs out of room
// says that this disk is full, not that a label could not be drawn or a page written.
TEST(SpoolOnAFullDisk, anExportOrAPrintSaysThatDiskIsFull)
{
    SmallDisk disk(8 * 1024);
    ASSERT_TRUE(disk.Usable());
    if (!disk.Mounted())
        GTEST_SKIP() << "needs a small disk of its own, which the superuser mounts";
    ScratchFolder scratch{"quillet_full_spool"};
    const fs::path output = scratch / "labels.pdf";
    const fs::path said = scratch / "stderr.txt";
    const std::string profile = (scratch.Path() / "no-such-profile.ini").string();
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string failed; // what the message starts with
    } cases[] = {
        {"PDF export", ExportArguments(output, scratch.Path()), "cannot write " + output.string()},
        {"print", {"--print", "--printer", PrintedJobs::kTapeQueue.toStdString(), kSamplePhoto, "--settings", profile},
         "printing on " + PrintedJobs::kTapeQueue.toStdString() + " failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arguments.front() == "--print" && !PrintedJobs::QueueExists(PrintedJobs::kTapeQueue))
            continue; // printing needs the scheduler's tape queue (.ci/start-cups)
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(kSamplePhoto);
        const int status = RunProgramAsProcess(kProgram, arguments, [&] {
            ::setenv("TMPDIR", disk.Folder().c_str(), 1);
            const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
        });
        EXPECT_EQ(status, 1);
        const std::string text = FileContents(said);
        EXPECT_NE(text.find(c.failed + ": the disk of the spool folder " + disk.Folder().string()), std::string::npos)
            << text;
        EXPECT_EQ(text.find("could not be"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(output));
        // The spool folder goes with the job.
        for (const std::string& name : NamesIn(disk.Folder()))
            EXPECT_NE(name.rfind("quillet-spool-", 0), 0u) << name;
    }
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

// A kill during a PDF export leaves its spool folder in the temporary folder; a later
// export removes those of this user's that are more than a day old, and nothing else.
TEST_F(ExportTargets, spoolFoldersLeftByAKilledExportAreRemovedOnceADayOld)
{
    const fs::path temporary = folder / "tmp";
    fs::create_directory(temporary);
    ASSERT_EQ(::chmod(temporary.c_str(), 01777), 0);
    const std::time_t now = ::time(nullptr);
    const auto age = [](const fs::path& path, std::time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    const auto spoolFolder = [&](const std::string& name, std::time_t when) {
        fs::create_directory(temporary / name);
        PutFile(temporary / name / "label.pdf", "half a PDF");
        return age(temporary / name, when);
    };
    ASSERT_EQ(spoolFolder("quillet-spool-k1ll3d", now - 2 * 86400), 0);  // left by a kill
    ASSERT_EQ(spoolFolder("quillet-spool-Runs42", now - 3600), 0);       // an export still running
    ASSERT_EQ(spoolFolder("another-spool-k1ll3d", now - 2 * 86400), 0);  // not of our naming
    PutFile(temporary / "quillet-spool-AFile1", "x");                    // not a folder
    ASSERT_EQ(age(temporary / "quillet-spool-AFile1", now - 2 * 86400), 0);
    fs::create_directory(folder / "kept");
    PutFile(folder / "kept" / "photo.jpg", "x");
    fs::create_directory_symlink(folder / "kept", temporary / "quillet-spool-ALink1"); // a link to a folder
    ASSERT_EQ(age(temporary / "quillet-spool-ALink1", now - 2 * 86400), 0);
    std::vector<std::string> kept = {"another-spool-k1ll3d", "quillet-spool-AFile1", "quillet-spool-ALink1",
                                     "quillet-spool-Runs42"};
    if (::geteuid() == 0) {
        // Another user's, by number: only the owner counts.
        ASSERT_EQ(spoolFolder("quillet-spool-Theirs", now - 2 * 86400), 0);
        ASSERT_EQ(::chown((temporary / "quillet-spool-Theirs").c_str(), 54321, 54321), 0);
        kept.push_back("quillet-spool-Theirs");
    }
    std::sort(kept.begin(), kept.end());

    const int status = RunProgramAsProcess(kProgram, ExportArguments(folder / "label.pdf", folder),
                                           [&] {
                                               ::setenv("TMPDIR", temporary.c_str(), 1);
                                               // Else the toolkit makes a runtime folder there.
                                               ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
                                           });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NamesIn(temporary), kept);
    EXPECT_EQ(NamesIn(folder / "kept"), std::vector<std::string>{"photo.jpg"});
}

} // namespace

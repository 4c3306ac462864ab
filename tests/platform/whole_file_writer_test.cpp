// The one writer of whole files: a failed write keeps the old file and leaves nothing
// behind, links are written through, read-only files refused, stale temporaries of ours
// removed.

#include "platform/WholeFileWriter.h"
#include "support/ScratchFiles.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

FileWriteResult Write(const fs::path& path, const std::string& text)
{
    return WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct WriterFixture : ::testing::Test
{
    ScratchFolder scratch{"quillet_writer_test"};
    const fs::path folder = scratch.Path();
};

TEST_F(WriterFixture, replacesTheFileAndKeepsItsPermissions)
{
    const fs::path target = folder / "label.png";
    PutFile(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(Write(target, "new contents").Ok());
    EXPECT_EQ(FileContents(target), "new contents");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"label.png"});
}

TEST(WholeFileWriter, aFullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    SmallDisk disk(8 * 1024);
    ASSERT_TRUE(disk.Usable());
    const fs::path target = disk.Folder() / "quillet.ini";
    PutFile(target, "the old profile");
    const int error = disk.RunInChild([&] { return Write(target, std::string(64 * 1024, 'x')).error; });
    EXPECT_EQ(error, disk.Mounted() ? ENOSPC : EFBIG);
    EXPECT_EQ(FileContents(target), "the old profile");
    EXPECT_EQ(NamesIn(disk.Folder()), std::vector<std::string>{"quillet.ini"});
}

TEST_F(WriterFixture, writesThroughALinkToTheFileItNames)
{
    fs::create_directory(folder / "real");
    PutFile(folder / "real" / "quillet.ini", "old");
    fs::create_symlink("real/quillet.ini", folder / "link.ini");
    fs::create_symlink("link.ini", folder / "second.ini");
    ASSERT_TRUE(Write(folder / "second.ini", "through two links").Ok());
    EXPECT_TRUE(fs::is_symlink(folder / "second.ini"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
    EXPECT_EQ(FileContents(folder / "real" / "quillet.ini"), "through two links");
    EXPECT_EQ(NamesIn(folder / "real"), std::vector<std::string>{"quillet.ini"});
    // A link to nothing yet makes the file it names.
    fs::create_symlink("real/new.png", folder / "dangling.png");
    ASSERT_TRUE(Write(folder / "dangling.png", "made").Ok());
    EXPECT_EQ(FileContents(folder / "real" / "new.png"), "made");
}

TEST_F(WriterFixture, refusesReadOnlyFilesFoldersAndLinkLoops)
{
    const fs::path readOnly = folder / "kept.png";
    PutFile(readOnly, "keep me");
    ::chmod(readOnly.c_str(), 0444);
    const FileWriteResult refused = Write(readOnly, "lost");
    EXPECT_EQ(refused.error, EACCES);
    EXPECT_NE(refused.Reason().find("read-only"), std::string::npos) << refused.Reason();
    EXPECT_EQ(FileContents(readOnly), "keep me");

    fs::create_directory(folder / "a folder.png");
    EXPECT_EQ(Write(folder / "a folder.png", "x").error, EISDIR);
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    EXPECT_EQ(Write(folder / "loop1", "x").error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(folder / "loop1"));
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"a folder.png", "kept.png", "loop1", "loop2"}));
}

TEST_F(WriterFixture, removesItsOwnStaleTemporariesOnlyAtTheNextWriteOfTheSameFile)
{
    const fs::path target = folder / "quillet.ini";
    const std::string stale = TemporaryNamePrefix(target) + "AbC123";               // left by a kill
    const std::string fresh = TemporaryNamePrefix(target) + "Fresh1";               // a write still running
    const std::string other = TemporaryNamePrefix(folder / "other.ini") + "Zz9999"; // another file's
    for (const std::string& name : {stale, fresh, other, std::string("quillet.ini.backup")})
        PutFile(folder / name, "x");
    const std::time_t hourAgo = std::time(nullptr) - 3600;
    const utimbuf times{hourAgo, hourAgo};
    ASSERT_EQ(::utime((folder / stale).c_str(), &times), 0);
    ASSERT_EQ(::utime((folder / other).c_str(), &times), 0);
    ASSERT_TRUE(Write(target, "saved").Ok());
    std::vector<std::string> expected = {fresh, other, "quillet.ini", "quillet.ini.backup"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder), expected);
}

} // namespace

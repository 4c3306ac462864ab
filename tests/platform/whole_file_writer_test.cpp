// The one writer of whole files: a failed write keeps the old file and leaves nothing
// behind, links are written through (but not another user's in a shared folder),
// read-only files refused, owners kept, stale temporaries of ours removed.

#include "platform/WholeFileWriter.h"
#include "support/ScratchFiles.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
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

// Runs WriteWholeFile on real files and judges it from outside: by the error it returns, by the
// contents and mode of the target, and by the names left in the folder, where a forgotten
// temporary would show. Write passes a string's bytes on as the span the writer takes. Most tests
// get a scratch folder from the fixture; the full-disk test and the table of links set up their
// own. Tests that give files to another user skip themselves unless run as the superuser.
FileWriteResult Write(const fs::path& path, const std::string& text)
{
    return WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct WriterFixture : ::testing::Test
{
    ScratchFolder scratch{"quillet_writer_test"};
    // Members are initialized in the order they are declared, so this must stay below scratch,
    // whose path it copies.
    const fs::path folder = scratch.Path();
};

TEST_F(WriterFixture, replacesTheFileAndKeepsItsPermissions)
{
    const fs::path target = folder / "label.png";
    PutFile(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(Write(target, "new contents").Ok());
    EXPECT_EQ(FileContents(target), "new contents");
    // The word struct is needed here, because stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"label.png"});
}

TEST(WholeFileWriter, aFullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    // The disk holds 8 KiB and the write asks for 64 KiB, so it must fail however much room the
    // old file takes.
    SmallDisk disk(8 * 1024);
    ASSERT_TRUE(disk.Usable());
    const fs::path target = disk.Folder() / "quillet.ini";
    PutFile(target, "the old profile");
    const int error = disk.RunInChild([&] { return Write(target, std::string(64 * 1024, 'x')).error; });
    // ENOSPC means the file system is full, EFBIG that a file would grow past a size limit; which
    // one is expected depends on whether the small disk is a mounted one.
    EXPECT_EQ(error, disk.Mounted() ? ENOSPC : EFBIG);
    EXPECT_EQ(FileContents(target), "the old profile");
    EXPECT_EQ(NamesIn(disk.Folder()), std::vector<std::string>{"quillet.ini"});
}

TEST_F(WriterFixture, writesThroughALinkToTheFileItNames)
{
    fs::create_directory(folder / "real");
    PutFile(folder / "real" / "quillet.ini", "old");
    fs::create_symlink("real/quillet.ini", folder / "link.ini");
    // The chain is second.ini, link.ini, real/quillet.ini. A relative link counts from the folder
    // that holds the link, not from the working directory, so the writer has to resolve each step
    // that way.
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
    // Replacing a file by a rename needs write permission on its folder only, and the superuser is
    // not stopped by mode bits at all, so the refusal cannot be left to the kernel. With 0444 no
    // write bit is set for anyone, and EACCES is expected whoever runs the test.
    EXPECT_EQ(refused.error, EACCES);
    EXPECT_NE(refused.Reason().find("read-only"), std::string::npos) << refused.Reason();
    EXPECT_EQ(FileContents(readOnly), "keep me");

    fs::create_directory(folder / "a folder.png");
    EXPECT_EQ(Write(folder / "a folder.png", "x").error, EISDIR);
    // Each of the two links names the other, so following them never reaches a file.
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    EXPECT_EQ(Write(folder / "loop1", "x").error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(folder / "loop1"));
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"a folder.png", "kept.png", "loop1", "loop2"}));
}

// A temporary goes only if it has the target's prefix and is old. The stale one meets both
// conditions; the fresh one has the prefix but was just made; the one for other.ini is an hour old
// but has another prefix; the backup has no such prefix.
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
    // The place of the temporaries' names in the order depends on what TemporaryNamePrefix
    // returns, so the expected list is sorted here instead of being written out in order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder), expected);
}

// Another user of the machine, by number: the rules look at owners only, so no account is
// needed for it.
constexpr uid_t kOtherUser = 54321;

// One folder with one link in it: the mode and owner of the folder, the owner of the link, and
// whether a write by the superuser should go through the link or be refused.
struct SharedFolderLinkCase
{
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
};

void PrintTo(const SharedFolderLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharedFolderLinkTest : public ::testing::TestWithParam<SharedFolderLinkCase>
{
};

// As the superuser (the case that matters: the kernel's own rule is what guards it), a
// link planted in the shared temporary folder onto a file of the superuser's.
TEST_P(SharedFolderLinkTest, followsALinkThereOnlyWhenItsOwnerMayBeTrusted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to give files to another user";
    const SharedFolderLinkCase& row = GetParam();
    ScratchFolder scratch{"quillet_shared_link_test"};
    const fs::path shared = scratch / "tmp";
    fs::create_directory(shared);
    // The mode given at creation is cut by the umask, which could drop the write bits for others
    // that some rows depend on; chmod sets it exactly.
    ASSERT_EQ(::chmod(shared.c_str(), row.folderMode), 0);
    ASSERT_EQ(::chown(shared.c_str(), row.folderOwner, row.folderOwner), 0);
    const fs::path secret = scratch / "secret.txt";
    PutFile(secret, "secret");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const fs::path link = shared / "x_label.png";
    fs::create_symlink(secret, link);
    // lchown changes the link itself. Plain chown would follow it and give away secret.txt
    // instead.
    ASSERT_EQ(::lchown(link.c_str(), row.linkOwner, row.linkOwner), 0);

    const FileWriteResult written = Write(link, "a label");
    EXPECT_TRUE(fs::is_symlink(link));
    if (row.followed) {
        EXPECT_TRUE(written.Ok()) << written.Reason();
        EXPECT_EQ(FileContents(secret), "a label");
    } else {
        EXPECT_EQ(written.error, EACCES);
        EXPECT_NE(written.Reason().find("another user"), std::string::npos) << written.Reason();
        EXPECT_EQ(FileContents(secret), "secret");
        EXPECT_EQ(NamesIn(shared), std::vector<std::string>{"x_label.png"});
    }
}

// A link is refused when the folder is both sticky and writable by everyone, and the link belongs
// neither to the writer nor to the folder's owner. In the first row the writer and the folder are
// user 0 and the link is 54321, so it is refused; in the third the folder is 54321 too, so it is
// followed. The last two rows each lack one of the folder's conditions: 0777 has no sticky bit,
// 01755 lets only the owner write.
INSTANTIATE_TEST_SUITE_P(
    Rows, SharedFolderLinkTest,
    ::testing::Values(SharedFolderLinkCase{"anotherUsersInTheStickyTemporaryFolder", 01777, 0, kOtherUser, false},
                      SharedFolderLinkCase{"oursThere", 01777, 0, 0, true},
                      SharedFolderLinkCase{"theFolderOwnersThere", 01777, kOtherUser, kOtherUser, true},
                      SharedFolderLinkCase{"anotherUsersInAFolderWithoutTheStickyBit", 0777, 0, kOtherUser, true},
                      SharedFolderLinkCase{"anotherUsersInAFolderOnlyItsOwnerWrites", 01755, 0, kOtherUser, true}),
    [](const ::testing::TestParamInfo<SharedFolderLinkCase>& row) { return std::string(row.param.name); });

TEST_F(WriterFixture, aFileTheSuperuserRewritesKeepsItsOwnerAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to give files to another user";
    const fs::path target = folder / "their-label.png";
    PutFile(target, "old");
    // The group differs from the user by one, so that a writer that mixed up the two numbers would
    // be caught. A file newly made by the superuser would normally belong to user 0, so the owner
    // has to be carried over.
    ASSERT_EQ(::chown(target.c_str(), kOtherUser, kOtherUser + 1), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(Write(target, "new").Ok());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(FileContents(target), "new");
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(info.st_gid, kOtherUser + 1);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace

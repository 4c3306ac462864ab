#include "platform/WholeFileWriter.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed at most; more is a loop.
constexpr int kMaxLinkHops = 40;

FileWriteResult Failure(int error, const char* step, FileWriteStep kind)
{
    return {error != 0 ? error : EIO, step, kind};
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool IsReadOnly(const struct stat& info, const std::filesystem::path& path)
{
    // For the superuser access() grants everything, so the permission bits count as well: a
    // file that nobody may write is not overwritten by this program either.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A link in a folder that everybody may write and only owners may delete from (the
// shared temporary folder) is followed only when it is ours, or its owner is the
// folder's or the superuser's: anybody else's link there may have been planted to make
// us write over a file they cannot reach. This is the rule the kernel applies to the
// links it follows on open; ours are resolved here, so it is applied here.
bool IsForeignLinkInSharedFolder(const std::filesystem::path& link, const struct stat& linkInfo)
{
    struct stat folder
    {
    };
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folder.st_uid && linkInfo.st_uid != 0;
}

// Gives the new file `old`'s owner and group. Only the superuser can give a file away, so
// another user's file that the superuser rewrites stays theirs; anybody else keeps the
// old group where they belong to it, and otherwise the file becomes theirs as any new
// file would.
bool KeepOwner(int fd, const struct stat& old, int& error)
{
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return true;
    if (::geteuid() != 0) {
        // Refused when this user is not in that group: the file then takes the user's, as
        // a new file would.
        const int refused = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        static_cast<void>(refused);
        return true;
    }
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return true;
    error = errno;
    return false;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Our own temporaries beside `destination` that no write has touched for a while: what a
// kill left behind.
void RemoveStaleTemporaries(const std::filesystem::path& destination)
{
    const std::string prefix = TemporaryNamePrefix(destination);
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(FolderOf(destination), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // mkstemp's six characters follow the prefix.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat info
        {
        };
        // Only our own: in a shared folder a name of this form may be anybody's.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (now - info.st_mtime >= kStaleTemporarySeconds)
            ::unlink(it->path().c_str());
    }
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string FileWriteResult::Reason() const
{
    return step + ": " + std::generic_category().message(error);
}

std::filesystem::path WriteDestination(const std::filesystem::path& target, bool* refused)
{
    if (refused != nullptr)
        *refused = false;
    std::filesystem::path path = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        if (IsForeignLinkInSharedFolder(path, info)) {
            if (refused != nullptr)
                *refused = true;
            return path;
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec)
            return path;
        path = next.is_absolute() ? next : FolderOf(path) / next;
    }
    return path;
}

std::string TemporaryNamePrefix(const std::filesystem::path& destination)
{
    return "." + destination.filename().string() + ".quillet-";
}

FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    return WriteWholeFile(target, [bytes](const WriteChunk& write) {
        write(bytes);
        return FileWriteResult{};
    });
}

FileWriteResult WriteWholeFile(const std::filesystem::path& target,
                               const std::function<FileWriteResult(const WriteChunk& write)>& produce)
{
    bool refused = false;
    const std::filesystem::path destination = WriteDestination(target, &refused);
    if (refused)
        return Failure(EACCES, "it is a link of another user's in a shared folder", FileWriteStep::ForeignLink);
    struct stat info
    {
    };
    const bool exists = ::lstat(destination.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return Failure(errno, "the file cannot be reached", FileWriteStep::Reach);
    if (exists && S_ISLNK(info.st_mode))
        return Failure(ELOOP, "its links do not end in a file", FileWriteStep::LinkChain);
    if (exists && S_ISDIR(info.st_mode))
        return Failure(EISDIR, "it is a folder", FileWriteStep::Folder);
    if (exists && !S_ISREG(info.st_mode))
        return Failure(EINVAL, "it is not a regular file", FileWriteStep::NotRegular);
    if (exists && IsReadOnly(info, destination))
        return Failure(EACCES, "the file is read-only", FileWriteStep::ReadOnly);

    RemoveStaleTemporaries(destination);
    std::string temporary = (FolderOf(destination) / (TemporaryNamePrefix(destination) + "XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Failure(errno, "no file can be made in its folder", FileWriteStep::MakeTemporary);

    // The new file takes the old one's owner and permissions, or those of any new file; the
    // owner first, since a change of owner clears the set-id bits.
    const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
    int error = 0;
    const char* step = nullptr;
    FileWriteStep kind = FileWriteStep::Write;
    FileWriteResult produced;
    bool written = true;
    if (exists && !KeepOwner(fd, info, error)) {
        step = "its owner cannot be kept";
        kind = FileWriteStep::Owner;
    } else if (::fchmod(fd, mode) != 0) {
        error = errno;
        step = "its permissions cannot be set";
        kind = FileWriteStep::Permissions;
    } else if (produced = produce([&](std::span<const std::uint8_t> bytes) {
                   written = written && WriteAll(fd, bytes, error);
                   return written;
               });
               !written) {
        step = "the write failed";
    } else if (!produced.Ok()) {
        // The contents could not be made: the producer's own reason.
        error = produced.error;
        step = produced.step.c_str();
        kind = produced.kind;
    } else if (::fsync(fd) != 0) {
        // Synced before the rename, so that a crash right after it cannot leave the name on
        // a file whose contents never reached the disk.
        error = errno;
        step = "the write failed";
    }
    // A close can report a write that failed late (on a network file system, for one).
    if (::close(fd) != 0 && step == nullptr) {
        error = errno;
        step = "the write failed";
    }
    if (step == nullptr && ::rename(temporary.c_str(), destination.c_str()) != 0) {
        error = errno;
        step = "the new file cannot be put in place";
        kind = FileWriteStep::PutInPlace;
    }
    if (step != nullptr) {
        ::unlink(temporary.c_str());
        return Failure(error, step, kind);
    }
    // The rename itself reaches the disk with the folder; a failure here loses nothing that
    // was there before, so it is not reported.
    const int folder = ::open(FolderOf(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

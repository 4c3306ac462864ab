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

FileWriteResult Failure(int error, const char* step)
{
    return {error != 0 ? error : EIO, step};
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
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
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

std::filesystem::path WriteDestination(const std::filesystem::path& target)
{
    std::filesystem::path path = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)) || ec)
            return path;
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
    const std::filesystem::path destination = WriteDestination(target);
    struct stat info
    {
    };
    const bool exists = ::lstat(destination.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return Failure(errno, "the file cannot be reached");
    if (exists && S_ISLNK(info.st_mode))
        return Failure(ELOOP, "its links do not end in a file");
    if (exists && S_ISDIR(info.st_mode))
        return Failure(EISDIR, "it is a folder");
    if (exists && !S_ISREG(info.st_mode))
        return Failure(EINVAL, "it is not a regular file");
    if (exists && IsReadOnly(info, destination))
        return Failure(EACCES, "the file is read-only");

    RemoveStaleTemporaries(destination);
    std::string temporary = (FolderOf(destination) / (TemporaryNamePrefix(destination) + "XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Failure(errno, "no file can be made in its folder");

    // The new file takes the old one's permissions, or those of any new file.
    const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
    int error = 0;
    const char* step = nullptr;
    if (::fchmod(fd, mode) != 0) {
        error = errno;
        step = "its permissions cannot be set";
    } else if (!WriteAll(fd, bytes, error)) {
        step = "the write failed";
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
    }
    if (step != nullptr) {
        ::unlink(temporary.c_str());
        return Failure(error, step);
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

#include "platform/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UniqueDescriptor::~UniqueDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

UniqueDescriptor& UniqueDescriptor::operator=(UniqueDescriptor&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

int OpenRegularFileDescriptor(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps open() from waiting for the writer of a FIFO; it is cleared again
    // once the descriptor is known to be a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

UniqueFile OpenRegularFile(const std::filesystem::path& path)
{
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return UniqueFile(file);
}

int RegularFileError(const std::filesystem::path& path)
{
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

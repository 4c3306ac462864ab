#pragma once
// Opening a file that is to be read. Only regular files are opened: a FIFO named like a
// photo would block the reader forever in open(), and a folder or a device cannot be read
// to an end.

#include <cstdio>
#include <filesystem>
#include <memory>

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// A descriptor of our own, closed when it goes.
class UniqueDescriptor
{
public:
    explicit UniqueDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~UniqueDescriptor();
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept;
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// A descriptor opened read-only on a regular file, or -1 with errno set: the system's
// error number, EISDIR for a folder, ENODEV for any other kind of file (a FIFO, a device).
// Other programs may go on reading and writing the file meanwhile.
int OpenRegularFileDescriptor(const std::filesystem::path& path);

// The same as a buffered binary stream, or null.
UniqueFile OpenRegularFile(const std::filesystem::path& path);

// Why `path` cannot be opened as above: 0 when it can, otherwise the error number.
int RegularFileError(const std::filesystem::path& path);

#include "platform/ByteSource.h"

#include "platform/ByteOrder.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <array>

#include <sys/stat.h>
#include <sys/types.h>

bool SpanByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (!Holds(offset, out.size()))
        return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

FileByteSource::FileByteSource(const std::filesystem::path& path) : file_(OpenRegularFile(path).release())
{
    struct stat info
    {
    };
    if (file_ && (::fstat(::fileno(file_), &info) != 0 || info.st_size < 0)) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

FileByteSource::~FileByteSource()
{
    if (file_)
        std::fclose(file_);
}

bool FileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (!file_ || !Holds(offset, out.size()))
        return false;
    if (out.empty())
        return true;
    if (!positionKnown_ || streamPosition_ != offset) {
        // Holds() keeps offset within the file's size, which came from an off_t.
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
            positionKnown_ = false;
            return false;
        }
        streamPosition_ = offset;
        positionKnown_ = true;
    }
    const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    if (got != out.size()) {
        // A short read (file shrunk, read error) leaves the stream somewhere unknown.
        std::clearerr(file_);
        positionKnown_ = false;
        return false;
    }
    streamPosition_ += got;
    return true;
}

ByteReader ByteReader::Block(std::uint64_t offset, std::uint64_t length) const
{
    const std::uint64_t start = std::min(offset, length_);
    return ByteReader(*source_, origin_ + start, std::min(length, length_ - start));
}

bool ByteReader::Skip(std::uint64_t count)
{
    if (count > Remaining())
        return false;
    position_ += count;
    return true;
}

bool ByteReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    // origin_ + length_ never exceeds the source's size, so the sum cannot wrap.
    if (offset > length_ || out.size() > length_ - offset)
        return false;
    return source_->ReadAt(origin_ + offset, out);
}

bool ByteReader::Read(std::span<std::uint8_t> out)
{
    if (!ReadAt(position_, out))
        return false;
    position_ += out.size();
    return true;
}

namespace {

// A number of sizeof(T) bytes at the reader's cursor, in the order `load` reads.
template <typename T>
bool ReadNumber(ByteReader& reader, T& value, T (*load)(const std::uint8_t*))
{
    std::array<std::uint8_t, sizeof(T)> bytes{};
    if (!reader.Read(bytes))
        return false;
    value = load(bytes.data());
    return true;
}

} // namespace

bool ByteReader::ReadBig16(std::uint16_t& value)
{
    return ReadNumber(*this, value, LoadBig16);
}

bool ByteReader::ReadBig32(std::uint32_t& value)
{
    return ReadNumber(*this, value, LoadBig32);
}

#include "platform/ByteSource.h"

#include "platform/ByteOrder.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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

DescriptorByteSource::DescriptorByteSource(int descriptor)
{
    struct stat info
    {
    };
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || info.st_size < 0)
        return;
    descriptor_ = descriptor;
    size_ = static_cast<std::uint64_t>(info.st_size);
}

bool DescriptorByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (descriptor_ < 0 || !Holds(offset, out.size()))
        return false;
    std::size_t done = 0;
    while (done < out.size()) {
        // Holds() keeps offset + done within the file's size, which came from an off_t.
        const ssize_t got = ::pread(descriptor_, out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // a read error, or the file shrank under us
        done += static_cast<std::size_t>(got);
    }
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

namespace {

// Large enough that a file is read in few calls, small enough to sit in the first cache level
// beside what decodes it.
constexpr std::size_t kStreamBlock = 16384;

} // namespace

ByteStream::ByteStream(const ByteReader& range, std::uint64_t position)
    : range_(range), next_(position), buffer_(kStreamBlock)
{
}

bool ByteStream::Refill()
{
    at_ = 0;
    filled_ = 0;
    if (next_ >= range_.Size())
        return false;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), range_.Size() - next_));
    if (!range_.ReadAt(next_, std::span(buffer_.data(), count)))
        return false;
    filled_ = count;
    next_ += count;
    return true;
}

bool ByteStream::Read(std::span<std::uint8_t> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        if (at_ == filled_ && !Refill())
            return false;
        const std::size_t n = std::min(out.size() - done, filled_ - at_);
        std::copy_n(buffer_.data() + at_, n, out.data() + done);
        at_ += n;
        done += n;
    }
    return true;
}

bool ByteStream::Skip(std::uint64_t count)
{
    const std::uint64_t buffered = filled_ - at_;
    if (count <= buffered) {
        at_ += static_cast<std::size_t>(count);
        return true;
    }
    // Past what is buffered: move the read position itself, without reading what lies between.
    const std::uint64_t position = Position();
    at_ = filled_ = 0;
    if (position > range_.Size() || count > range_.Size() - position) {
        next_ = range_.Size();
        return false;
    }
    next_ = position + count;
    return true;
}

bool ByteStream::SkipPast(std::uint8_t value)
{
    for (;;) {
        if (at_ == filled_ && !Refill())
            return false;
        const void* hit = std::memchr(buffer_.data() + at_, value, filled_ - at_);
        if (hit) {
            at_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer_.data()) + 1;
            return true;
        }
        at_ = filled_;
    }
}

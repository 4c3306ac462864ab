#pragma once
// The one way untrusted bytes are read. A source is where they come from (a file on disk,
// or bytes already in memory); a reader is a cursor over a range of a source that knows how
// many bytes it may still consume. A block inside that range (a section, a segment, a TIFF
// structure) is read through a reader of its own, whose positions count from the block's
// first byte and which cannot read past the block's end. Every read is checked against
// these bounds before it is made, so a damaged length or offset can never read outside the
// range nor wrap around.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // The number of bytes the source holds.
    virtual std::uint64_t Size() const = 0;

    // Fills out with the bytes at offset. False, with nothing promised about out, when
    // they do not all lie inside the source or the underlying read fails.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

protected:
    // offset + length <= Size(), without overflow.
    bool Holds(std::uint64_t offset, std::uint64_t length) const
    {
        const std::uint64_t size = Size();
        return offset <= size && length <= size - offset;
    }
};

// Bytes in memory; the caller keeps them alive while the source is used.
class SpanByteSource final : public ByteSource
{
public:
    explicit SpanByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file read through the C library's buffered stream; its size is taken once, when
// it is opened, and nothing beyond that size is read even when the file grows meanwhile.
// Sequential reads of a few bytes stay inside the stream's buffer; a seek is issued only
// when a read starts elsewhere.
class FileByteSource final : public ByteSource
{
public:
    explicit FileByteSource(const std::filesystem::path& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // False when the path could not be opened or is not a regular file.
    bool IsOpen() const { return file_ != nullptr; }
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t streamPosition_ = 0;
    bool positionKnown_ = false;
};

// An open file read by position (pread): the descriptor's own offset is neither used nor
// moved, so whoever else reads the same open file through it (a library on its stream) is
// not disturbed, and any number of threads may read at once. Its size is taken once, when
// the source is made. The descriptor stays the caller's to close.
class DescriptorByteSource final : public ByteSource
{
public:
    explicit DescriptorByteSource(int descriptor);

    // False when the descriptor is not that of an open file whose size can be had.
    bool IsOpen() const { return descriptor_ >= 0; }
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

// A cursor with a budget over a range of a source. Positions count from the range's first
// byte. Seeking past the end is allowed, as with a stream; the read that follows fails.
class ByteReader
{
public:
    // The whole source.
    explicit ByteReader(ByteSource& source) : source_(&source), length_(source.Size()) {}

    // The block of `length` bytes at `offset` of this reader, cut at this reader's end (an
    // offset past the end gives an empty block). The block's positions count from its first
    // byte; its cursor starts there.
    ByteReader Block(std::uint64_t offset, std::uint64_t length) const;

    // The bytes the reader may read in all, and those still ahead of the cursor.
    std::uint64_t Size() const { return length_; }
    std::uint64_t Remaining() const { return position_ < length_ ? length_ - position_ : 0; }

    std::uint64_t Position() const { return position_; }
    void Seek(std::uint64_t position) { position_ = position; }
    // Moves the cursor count bytes on; false, and the cursor stays, when that passes the end.
    bool Skip(std::uint64_t count);

    // Fills out from the cursor and moves it past them; false, and the cursor stays, when
    // they do not all lie before the end or the source fails.
    bool Read(std::span<std::uint8_t> out);
    // Numbers in big-endian order, as the containers store them.
    bool ReadBig16(std::uint16_t& value);
    bool ReadBig32(std::uint32_t& value);

    // Fills out from `offset` without moving the cursor, under the same bounds.
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    ByteReader(ByteSource& source, std::uint64_t origin, std::uint64_t length)
        : source_(&source), origin_(origin), length_(length)
    {
    }

    ByteSource* source_;
    std::uint64_t origin_ = 0; // where position 0 lies in the source
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
};

// A forward cursor over a reader's range that reads ahead in blocks, for data taken a byte
// at a time over a long stretch (the compressed data of an image). Positions are the range's.
// Each stream has a buffer of its own, so several may walk the same range at once.
class ByteStream
{
public:
    ByteStream(const ByteReader& range, std::uint64_t position);

    // The next byte, or -1 at the end of the range (or when the source fails).
    int Next()
    {
        if (at_ == filled_ && !Refill())
            return -1;
        return buffer_[at_++];
    }

    // Fills out from the cursor; false when the range ends first.
    bool Read(std::span<std::uint8_t> out);
    // Moves past `count` bytes; false when the range ends first.
    bool Skip(std::uint64_t count);
    // Moves past the next byte that equals `value`; false when the range ends first.
    bool SkipPast(std::uint8_t value);

    // Where the next byte comes from.
    std::uint64_t Position() const { return next_ - (filled_ - at_); }

    // The bytes read ahead and not yet taken, for a reader that walks them itself and then
    // takes what it used; empty at the end of the range.
    std::span<const std::uint8_t> Window()
    {
        if (at_ == filled_)
            Refill();
        return std::span(buffer_.data() + at_, filled_ - at_);
    }
    void Take(std::size_t count) { at_ += std::min(count, filled_ - at_); }

private:
    bool Refill();

    ByteReader range_;
    std::uint64_t next_; // the range position just after the buffered bytes
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

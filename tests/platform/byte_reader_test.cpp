// The one reader of untrusted bytes: blocks inside blocks never reach past their parent,
// and a read or a skip that would cross the end fails and leaves the cursor where it was.

#include "platform/ByteSource.h"
#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 0, 1, 2, … 255, 0, 1, …: every byte tells where it lies.
std::vector<std::uint8_t> Counting(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

std::uint8_t ByteAt(ByteReader& reader, std::uint64_t position)
{
    std::array<std::uint8_t, 1> byte{0xEE};
    EXPECT_TRUE(reader.ReadAt(position, byte)) << position;
    return byte[0];
}

TEST(ByteReader, nestedBlocksCountFromTheirStartAndAreCutAtTheirParentsEnd)
{
    const std::vector<std::uint8_t> bytes = Counting(100);
    SpanByteSource source(bytes);
    const ByteReader whole(source);
    EXPECT_EQ(whole.Size(), 100u);

    ByteReader outer = whole.Block(10, 30); // bytes 10 … 39
    EXPECT_EQ(outer.Size(), 30u);
    EXPECT_EQ(outer.Position(), 0u);
    EXPECT_EQ(ByteAt(outer, 0), 10);
    EXPECT_EQ(ByteAt(outer, 29), 39);

    const struct
    {
        std::uint64_t offset;
        std::uint64_t length;
        std::uint64_t size; // what is left of it inside the outer block
        int first;          // its first byte, -1 when empty
    } cases[] = {
        {5, 10, 10, 15},   // wholly inside
        {20, 50, 10, 30},  // runs past the outer block's end, not the source's: cut at 40
        {0, UINT64_MAX, 30, 10},
        {30, 5, 0, -1},    // starts at the end
        {31, 5, 0, -1},    // starts past it
        {UINT64_MAX, UINT64_MAX, 0, -1},
    };
    for (const auto& c : cases) {
        ByteReader inner = outer.Block(c.offset, c.length);
        EXPECT_EQ(inner.Size(), c.size) << c.offset << '+' << c.length;
        std::array<std::uint8_t, 1> byte{};
        if (c.first >= 0) {
            EXPECT_EQ(ByteAt(inner, 0), c.first);
        }
        // Nothing past the inner block's end can be read through it, though the source goes on.
        EXPECT_FALSE(inner.ReadAt(c.size, byte)) << c.offset << '+' << c.length;
    }

    // A block of a block of a block: still cut at the outermost block's end.
    ByteReader deepest = outer.Block(20, 100).Block(5, 100).Block(2, 100); // from byte 37
    EXPECT_EQ(deepest.Size(), 3u);
    EXPECT_EQ(ByteAt(deepest, 2), 39);
    std::array<std::uint8_t, 4> four{};
    EXPECT_FALSE(deepest.Read(four));
    EXPECT_EQ(deepest.Position(), 0u);
}

TEST(ByteReader, readsAndSkipsThatCrossTheEndFailAndLeaveTheCursor)
{
    const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
    SpanByteSource source(bytes);
    ByteReader reader = ByteReader(source).Block(1, 5); // 34 56 78 9A BC

    std::uint32_t big32 = 0;
    ASSERT_TRUE(reader.ReadBig32(big32));
    EXPECT_EQ(big32, 0x3456789Au);
    EXPECT_EQ(reader.Position(), 4u);
    EXPECT_EQ(reader.Remaining(), 1u);

    std::uint16_t big16 = 0xFFFF;
    EXPECT_FALSE(reader.ReadBig16(big16)) << "one byte left, two asked";
    EXPECT_EQ(big16, 0xFFFF);
    EXPECT_EQ(reader.Position(), 4u);
    EXPECT_FALSE(reader.Skip(2));
    EXPECT_EQ(reader.Position(), 4u);
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_EQ(reader.Remaining(), 0u);
    std::array<std::uint8_t, 0> none{};
    EXPECT_TRUE(reader.Read(none)) << "nothing can always be read at the end";
    EXPECT_FALSE(reader.Skip(1));

    // Seeking past the end is allowed; what follows fails.
    reader.Seek(1000);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.ReadBig16(big16));
    EXPECT_FALSE(reader.Skip(0) && reader.Remaining() > 0);

    // A read at a position does not move the cursor, and is bounded like the others.
    reader.Seek(0);
    std::array<std::uint8_t, 2> two{};
    EXPECT_TRUE(reader.ReadAt(3, two));
    EXPECT_EQ(two, (std::array<std::uint8_t, 2>{0x9A, 0xBC}));
    EXPECT_EQ(reader.Position(), 0u);
    EXPECT_FALSE(reader.ReadAt(4, two));
    EXPECT_FALSE(reader.ReadAt(UINT64_MAX, two)) << "an offset that would wrap";
}

TEST(FileByteSource, readsAsTheSameBytesInMemoryAndNothingPastItsSize)
{
    ScratchFolder scratch("quillet_byte_reader_test");
    const std::vector<std::uint8_t> bytes = Counting(5000);
    PutFile(scratch / "photo.bin", std::string(bytes.begin(), bytes.end()));
    FileByteSource file(scratch / "photo.bin");
    ASSERT_TRUE(file.IsOpen());
    SpanByteSource memory(bytes);

    for (ByteSource* source : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&memory)}) {
        ASSERT_EQ(source->Size(), bytes.size());
        ByteReader block = ByteReader(*source).Block(4000, 2000);
        EXPECT_EQ(block.Size(), 1000u);
        // Out of order, so that the file's stream has to seek back.
        std::array<std::uint8_t, 3> three{};
        ASSERT_TRUE(block.ReadAt(997, three));
        EXPECT_EQ(three, (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(4997), static_cast<std::uint8_t>(4998),
                                                       static_cast<std::uint8_t>(4999)}));
        ASSERT_TRUE(block.ReadAt(0, three));
        EXPECT_EQ(three[0], static_cast<std::uint8_t>(4000));
        EXPECT_FALSE(block.ReadAt(998, three));
        EXPECT_FALSE(source->ReadAt(4999, three)) << "the source itself stops at its size";
    }
    EXPECT_FALSE(FileByteSource(scratch / "missing.bin").IsOpen());
    EXPECT_FALSE(FileByteSource(scratch.Path()).IsOpen()) << "a folder is no regular file";
}

} // namespace

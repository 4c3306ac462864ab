// Reading by position from an open file while its own stream reads on, and the buffered
// forward stream over a reader's range, across the edges of its read-ahead blocks.

#include "platform/ByteSource.h"
#include "platform/RegularFile.h"
#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Bytes whose value says where they lie, so that a read from the wrong place shows.
std::vector<std::uint8_t> Numbered(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(DescriptorByteSource, readsByPositionWithoutMovingTheFilesStream)
{
    ScratchFolder scratch("quillet_byte_stream_test");
    const std::vector<std::uint8_t> bytes = Numbered(70000);
    PutFile(scratch / "photo.jpg", std::string(bytes.begin(), bytes.end()));
    const UniqueFile file = OpenRegularFile(scratch / "photo.jpg");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fgetc(file.get()), bytes[0]);

    DescriptorByteSource source(::fileno(file.get()));
    ASSERT_TRUE(source.IsOpen());
    EXPECT_EQ(source.Size(), bytes.size());
    std::vector<std::uint8_t> out(40000);
    ASSERT_TRUE(source.ReadAt(30000, out));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 30000));
    // Nothing past the end, and no read that ends past it.
    EXPECT_FALSE(source.ReadAt(30001, out));
    EXPECT_FALSE(source.ReadAt(~std::uint64_t{0}, std::span(out.data(), 2)));
    // The stream goes on where it was.
    EXPECT_EQ(std::fgetc(file.get()), bytes[1]);

    EXPECT_FALSE(DescriptorByteSource(-1).IsOpen());
}

TEST(ByteStream, readsSkipsAndSearchesAcrossItsBlocksAndStopsAtTheRangesEnd)
{
    const std::vector<std::uint8_t> bytes = Numbered(50000);
    SpanByteSource source(bytes);
    // A range that starts and ends inside the source: the stream sees only the range.
    const ByteReader range = ByteReader(source).Block(100, 40000);
    const auto at = [&](std::uint64_t position) { return int{bytes[100 + position]}; };

    ByteStream stream(range, 16380);
    for (std::uint64_t p = 16380; p < 16390; ++p) // over the first block's edge
        ASSERT_EQ(stream.Next(), at(p)) << p;
    std::vector<std::uint8_t> out(20000);
    ASSERT_TRUE(stream.Read(out)); // over the next edge
    EXPECT_EQ(int{out.front()}, at(16390));
    EXPECT_EQ(int{out.back()}, at(36389));
    EXPECT_EQ(stream.Position(), 36390u);

    ASSERT_TRUE(stream.Skip(3)); // inside what is buffered
    EXPECT_EQ(stream.Next(), at(36393));
    ASSERT_TRUE(stream.Skip(3000)); // beyond it
    EXPECT_EQ(stream.Position(), 39394u);
    EXPECT_EQ(stream.Next(), at(39394));

    // The next byte of a value, found in a later block.
    ByteStream search(range, 10);
    const std::uint8_t wanted = bytes[100 + 20000];
    std::uint64_t expected = 10;
    while (bytes[100 + expected] != wanted)
        ++expected;
    ASSERT_TRUE(search.SkipPast(wanted));
    EXPECT_EQ(search.Position(), expected + 1);

    // The range's end, not the source's: the bytes beyond it are never read.
    ByteStream tail(range, 39998);
    EXPECT_EQ(tail.Next(), at(39998));
    EXPECT_EQ(tail.Next(), at(39999));
    EXPECT_EQ(tail.Next(), -1);
    ByteStream skipping(range, 39000);
    EXPECT_TRUE(skipping.Skip(1000));
    EXPECT_FALSE(skipping.Skip(1));
    ByteStream reading(range, 39990);
    EXPECT_FALSE(reading.Read(std::span(out.data(), 11)));
    const std::uint8_t beyond = bytes[100 + 40000];
    ASSERT_EQ(std::count(bytes.begin() + 100 + 39990, bytes.begin() + 100 + 40000, beyond), 0);
    ByteStream searching(range, 39990);
    EXPECT_FALSE(searching.SkipPast(beyond));
}

} // namespace

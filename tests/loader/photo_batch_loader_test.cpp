// Many photos loaded on several threads: handed over in the order named, whatever order
// the threads finish in, and no further once the taker says stop.

#include "loader/PhotoBatchLoader.h"

#include "image/ImageFixtures.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Photos of different shapes, so that each thumbnail tells which photo it came from; a
// large one first, so that the threads finish out of order.
struct Photos
{
    TempFolder folder;
    QStringList paths;
    std::vector<int> widths; // pixels; 0 for a file that cannot be used

    explicit Photos(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            const int width = i % 5 == 3 ? 0 : (i == 0 ? 1024 : 8 * (1 + i % 7));
            if (width == 0)
                WriteFile(folder / name, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
            else
                WriteFile(folder / name, SolidJpeg(width, 16, {200, 100, 50}, JCS_RGB));
            paths << QString::fromStdString((folder / name).string());
            widths.push_back(width);
        }
    }
};

TEST(PhotoBatchLoader, handsEveryPhotoOverInTheOrderNamed)
{
    const Photos photos(40);
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<std::size_t> order;
        LoadPhotoBatch(
            photos.paths, 96,
            [&](std::size_t index, PhotoLoadOutcome&& outcome) {
                order.push_back(index);
                const int width = photos.widths[index];
                EXPECT_EQ(JudgeLoadResult(outcome.loadResult) == LoadVerdict::Unusable, width == 0) << index;
                if (width > 0) {
                    // The thumbnail keeps the photo's shape (its height is a fixed share of the label).
                    EXPECT_NEAR(static_cast<double>(outcome.thumbnail.thumbnailWidth) /
                                    outcome.thumbnail.thumbnailHeight,
                                width / 16.0, 0.15 * width / 16.0 + 0.1)
                        << index;
                }
                return true;
            },
            threads);
        std::vector<std::size_t> expected(photos.widths.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        EXPECT_EQ(order, expected);
    }
}

TEST(PhotoBatchLoader, stopsWhenTheTakerSaysSo)
{
    const Photos photos(30);
    std::vector<std::size_t> order;
    LoadPhotoBatch(
        photos.paths, 96,
        [&](std::size_t index, PhotoLoadOutcome&&) {
            order.push_back(index);
            return index < 4;
        },
        4);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(PhotoBatchLoader, anEmptyBatchDeliversNothing)
{
    int calls = 0;
    LoadPhotoBatch({}, 96, [&](std::size_t, PhotoLoadOutcome&&) { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
    EXPECT_GE(BatchThreadCount(), 1u);
    EXPECT_LE(BatchThreadCount(), kMaxBatchThreads);
}

} // namespace

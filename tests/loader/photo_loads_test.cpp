// Many photos loaded on several threads: every outcome is the one a single load gives, and
// they arrive in the order asked for.

#include "image/ImageFixtures.h"

#include "loader/PhotoLoader.h"

#include <QString>
#include <QStringList>

namespace {

TEST(RunPhotoLoads, deliversEachOutcomeInTheOrderGivenWhateverTheThreads)
{
    const TempFolder folder;
    QStringList paths;
    for (int i = 0; i < 23; ++i) {
        const std::string name = "photo" + std::to_string(i);
        std::filesystem::path path;
        if (i % 7 == 3) {
            path = folder / (name + ".jpg");
            WriteFile(path, Bytes{0xFF, 0xD8, 0xFF}); // cut short
        } else if (i % 7 == 5) {
            path = folder / (name + ".tif"); // never written
        } else {
            path = folder / (name + ".jpg");
            // Each photo its own size and colour, so that any mix-up shows.
            WriteFile(path, SolidJpeg(40 + 13 * i, 30 + 5 * i, {static_cast<std::uint8_t>(10 * i), 90, 200}, JCS_RGB));
        }
        paths << QString::fromStdString(path.string());
    }

    std::vector<PhotoLoadOutcome> alone;
    for (const QString& path : paths)
        alone.push_back(RunPhotoLoad(path, 96));

    for (unsigned threads : {1u, 4u, 0u}) {
        std::vector<qsizetype> order;
        RunPhotoLoads(paths, 96, threads, [&](qsizetype index, PhotoLoadOutcome&& outcome) {
            order.push_back(index);
            const PhotoLoadOutcome& expected = alone[static_cast<std::size_t>(index)];
            EXPECT_EQ(outcome.loadResult, expected.loadResult) << index;
            EXPECT_EQ(outcome.imageResult, expected.imageResult) << index;
            EXPECT_EQ(outcome.thumbnail.thumbnailWidth, expected.thumbnail.thumbnailWidth) << index;
            EXPECT_EQ(outcome.thumbnail.bits, expected.thumbnail.bits) << index;
        });
        ASSERT_EQ(order.size(), static_cast<std::size_t>(paths.size())) << threads;
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], static_cast<qsizetype>(i)) << threads;
    }

    // No photos, no calls.
    int calls = 0;
    RunPhotoLoads({}, 96, 4, [&](qsizetype, PhotoLoadOutcome&&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

} // namespace

// One load reads one file: the shooting data and the pixels come from the file opened
// first, even when another file has taken its name since (an editor's save, a sync tool).

#include "image/ImageFixtures.h"
#include "image/PhotoImageLoader.h"
#include "metadata/PhotoMetadataReader.h"
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(OnePhotoLoad, readsTheShootingDataThenThePixelsOfTheFileItOpened)
{
    const TempFolder folder;
    const auto photo = folder / "photo.jpg";
    const auto other = folder / "other.jpg";
    WriteFile(photo, SolidJpeg(64, 48, {200, 100, 30}, JCS_RGB));
    PsdLayout psd;
    WriteFile(other, WritePsd(psd));

    const UniqueDescriptor file(OpenRegularFileDescriptor(photo));
    ASSERT_TRUE(file);
    std::filesystem::rename(other, photo);

    // The metadata reader leaves the descriptor's position where it stopped; the image is
    // read from the start all the same.
    EXPECT_EQ(ReadPhotoMetadata(file.get()).result, MetadataResult::kJpegNoExifSegment);
    PhotoThumbnail thumbnail;
    ASSERT_EQ(LoadPhotoImage(file.get(), PhotoImageKind::Jpeg, 96, thumbnail), S_OK);
    ASSERT_GT(thumbnail.thumbnailWidth, 0);
    const std::size_t middle =
        (std::size_t(thumbnail.thumbnailHeight / 2) * std::size_t(thumbnail.thumbnailWidth) + std::size_t(thumbnail.thumbnailWidth / 2)) * 4;
    EXPECT_NEAR(thumbnail.bits[middle + 0], 30, 3);
    EXPECT_NEAR(thumbnail.bits[middle + 1], 100, 3);
    EXPECT_NEAR(thumbnail.bits[middle + 2], 200, 3);

    // By its name the photo is now the other file.
    EXPECT_NE(ReadPhotoMetadata(photo).result, MetadataResult::kJpegNoExifSegment);
    PhotoThumbnail byName;
    EXPECT_EQ(LoadPhotoImage(photo, 96, byName), E_FAIL);
}

} // namespace

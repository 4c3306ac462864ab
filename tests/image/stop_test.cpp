// A decode that is asked to stop ends between its rows, bands or scans with E_ABORT,
// instead of decoding the rest of the photo: each decoder, and the whole load.

#include "ImageFixtures.h"

#include "image/JpegDecoder.h"
#include "image/PhotoImageLoader.h"
#include "image/PsdImageReader.h"
#include "image/TiffDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>

namespace {

// Takes the photo at full size and asks to stop as soon as the first rows came.
class StoppingSink final : public PhotoRowSink
{
public:
    // Atomic because the TIFF test decodes with four threads, which may count rows and ask about
    // stopping at the same time.
    std::atomic<std::uint32_t> rowsTaken{0};

    void SmallestUseful(std::uint32_t width, std::uint32_t height, std::uint32_t& usefulWidth,
                        std::uint32_t& usefulHeight) const override
    {
        // Asking for the full size keeps a decoder from delivering a reduced image, whose smaller
        // row count would make the limits below meaningless.
        usefulWidth = width;
        usefulHeight = height;
    }
    HRESULT Begin(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return S_OK; }
    void TakeRows(std::uint32_t, std::uint32_t count, const std::uint8_t*, std::size_t) override { rowsTaken += count; }
    // Once rows have come this stays true, so each decode needs a fresh sink.
    bool StopRequested() const override { return rowsTaken > 0; }
};

constexpr std::uint32_t kSide = 512;

TEST(StoppedDecode, jpegEndsAfterItsFirstRows)
{
    for (bool progressive : {false, true}) {
        JpegLayout layout;
        layout.width = kSide;
        layout.height = kSide;
        layout.progressive = progressive;
        const Bytes bytes = WriteJpeg(layout);
        JpegSource source;
        source.data = bytes.data();
        source.size = bytes.size();
        StoppingSink sink;
        EXPECT_EQ(DecodeJpegRows(source, sink), E_ABORT) << progressive;
        // Half the height leaves room for rows already under way when the stop is noticed.
        EXPECT_LT(sink.rowsTaken.load(), kSide / 2) << progressive;
    }
}

TEST(StoppedDecode, tiffEndsAfterItsFirstBandsOnEveryThread)
{
    const TempFolder folder;
    // The 8192 rows make 1024 strips of 8 rows or 16 strips of 512. Even if four threads each
    // delivered one large strip, 2048 rows would stay below the limit of 4096.
    for (std::uint32_t rowsPerStrip : {8u, kSide}) {
        TiffLayout layout;
        layout.width = kSide;
        layout.height = 16 * kSide;
        layout.rowsPerStrip = rowsPerStrip;
        layout.compression = COMPRESSION_ADOBE_DEFLATE;
        WriteTiff(folder / "photo.tif", layout);
        for (unsigned threads : {1u, 4u}) {
            StoppingSink sink;
            EXPECT_EQ(DecodeTiffRows(folder / "photo.tif", sink, threads), E_ABORT) << rowsPerStrip << " " << threads;
            EXPECT_LT(sink.rowsTaken.load(), 16 * kSide / 2) << rowsPerStrip << " " << threads;
        }
    }
}

TEST(StoppedDecode, psdEndsAfterItsFirstRow)
{
    PsdLayout layout;
    layout.width = kSide;
    layout.height = kSide;
    layout.planes.assign(3, Bytes(std::size_t{kSide} * kSide, 90));
    const Bytes bytes = WritePsd(layout);
    SpanByteSource source(bytes);
    StoppingSink sink;
    EXPECT_EQ(ReadPsdImage(source, sink), E_ABORT);
    // An exact count: the first call brings a single row, and the reader must ask before it
    // delivers the next.
    EXPECT_EQ(sink.rowsTaken.load(), 1u);
}

TEST(StoppedDecode, aLoadStoppedBeforeItStartsKeepsThePreviousThumbnail)
{
    const TempFolder folder;
    WriteFile(folder / "photo.jpg", SolidJpeg(kSide, kSide, {10, 20, 30}, JCS_RGB));
    // The request is made before the load begins, so the abort does not depend on timing.
    std::stop_source stop;
    stop.request_stop();
    PhotoThumbnail thumbnail;
    // A marker value that must survive: an aborted load may not touch the thumbnail it was given.
    thumbnail.thumbnailWidth = 7;
    EXPECT_EQ(LoadPhotoImage(folder / "photo.jpg", 96, thumbnail, stop.get_token()), E_ABORT);
    EXPECT_EQ(thumbnail.thumbnailWidth, 7);
    // Without a request the same load goes through.
    EXPECT_EQ(LoadPhotoImage(folder / "photo.jpg", 96, thumbnail, std::stop_source().get_token()), S_OK);
}

} // namespace

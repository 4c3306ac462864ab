#include "loader/PhotoLoader.h"

#include "image/PhotoImageLoader.h"
#include "metadata/PhotoMetadataReader.h"
#include "platform/RegularFile.h"

PhotoLoadOutcome RunPhotoLoad(const QString& path, int pixelsPerInch, const PhotoThumbnail& previous,
                              std::stop_token stop)
{
    PhotoLoadOutcome outcome;
    outcome.thumbnail = previous;
    const std::filesystem::path fsPath = ToFileSystemPath(path);

    // The shooting data and the image come from one open file: a photo replaced on disk
    // meanwhile (an editor's save, a sync) cannot give the label another photo's pixels.
    const UniqueDescriptor file(OpenRegularFileDescriptor(fsPath));
    if (!file) {
        outcome.metadataResult = outcome.loadResult = MetadataResult::kReadFailed;
        return outcome;
    }
    PhotoMetadata metadata = ReadPhotoMetadata(file.get());
    outcome.metadataResult = metadata.result;
    outcome.loadResult = metadata.result;
    if (!metadata.directories && !IsUsableMetadataResult(metadata.result))
        return outcome;

    const HRESULT hr = LoadPhotoImage(file.get(), PhotoImageKindOf(fsPath), pixelsPerInch, outcome.thumbnail, stop);
    outcome.imageResult = hr;
    if (SUCCEEDED(hr) || IsOutOfMemoryResult(hr)) {
        FillShootingInfo(outcome.shootingInfo, metadata.directories ? &*metadata.directories : nullptr);
        outcome.shootingInfoFilled = true;
        if (FAILED(hr))
            outcome.loadResult = LoadResult::kOutOfMemory;
    } else if (hr == E_PHOTO_TOO_WIDE) {
        outcome.loadResult = LoadResult::kPhotoTooWide;
    } else if (hr == E_PHOTO_TOO_LARGE) {
        outcome.loadResult = LoadResult::kPhotoTooLarge;
    } else {
        outcome.loadResult = MetadataResult::kReadFailed;
    }
    return outcome;
}

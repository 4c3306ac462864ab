#include "label/PhotoLoadOutcome.h"

#include "image/PhotoLimits.h"
#include "metadata/PhotoMetadataReader.h"
#include "platform/PathBytes.h"
#include "platform/RegularFile.h"
#include "res/FileErrors.h"

Ids UnusablePhotoMessage(int loadResult)
{
    switch (loadResult) {
    case LoadResult::kPhotoTooWide: return Ids::kPhotoTooWide;
    case LoadResult::kLabelTooLong: return Ids::kLabelTooLong;
    default: return Ids::kUnusableFile;
    }
}

QString UnusablePhotoReason(const QString& path, int* fileError, int loadResult)
{
    const int error = RegularFileError(ToFileSystemPath(path));
    if (fileError)
        *fileError = error;
    if (error != 0)
        return FileErrorText(error);
    if (loadResult == LoadResult::kPhotoTooLarge)
        return LoadResString(Ids::kCliPhotoTooLarge).arg(kMaxPhotoPixels / 1'000'000);
    // The message's first line; the rest explains the window's open dialog.
    return LoadResString(UnusablePhotoMessage(loadResult)).replace(u'\r', u'\n').section(u'\n', 0, 0);
}

LoadVerdict JudgeLoadResult(int loadResult)
{
    if (loadResult > 0 || IsUsableMetadataResult(loadResult))
        return LoadVerdict::Refresh;
    if (loadResult == LoadResult::kOutOfMemory)
        return LoadVerdict::OutOfMemoryThenRefresh;
    return LoadVerdict::Unusable;
}

#include "label/PhotoLoadOutcome.h"

#include "metadata/PhotoMetadataReader.h"

Ids UnusablePhotoMessage(int loadResult)
{
    switch (loadResult) {
    case LoadResult::kPhotoTooWide: return Ids::kPhotoTooWide;
    case LoadResult::kLabelTooLong: return Ids::kLabelTooLong;
    default: return Ids::kUnusableFile;
    }
}

LoadVerdict JudgeLoadResult(int loadResult)
{
    if (loadResult > 0 || IsUsableMetadataResult(loadResult))
        return LoadVerdict::Refresh;
    if (loadResult == LoadResult::kOutOfMemory)
        return LoadVerdict::OutOfMemoryThenRefresh;
    return LoadVerdict::Unusable;
}

#include "label/PhotoLoadOutcome.h"

#include "metadata/PhotoMetadataReader.h"

Ids UnusablePhotoMessage(int loadResult)
{
    return loadResult == LoadResult::kPhotoTooWide ? Ids::kPhotoTooWide : Ids::kUnusableFile;
}

LoadVerdict JudgeLoadResult(int loadResult)
{
    if (loadResult > 0 || IsUsableMetadataResult(loadResult))
        return LoadVerdict::Refresh;
    if (loadResult == LoadResult::kOutOfMemory)
        return LoadVerdict::OutOfMemoryThenRefresh;
    return LoadVerdict::Unusable;
}

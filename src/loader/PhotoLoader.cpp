#include "loader/PhotoLoader.h"

#include "image/PhotoImageLoader.h"
#include "metadata/PhotoMetadataReader.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

std::filesystem::path ToFileSystemPath(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    return std::filesystem::path(std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())));
}

PhotoLoadOutcome RunPhotoLoad(const QString& path, int pixelsPerInch, const PhotoThumbnail& previous)
{
    PhotoLoadOutcome outcome;
    outcome.thumbnail = previous;
    const std::filesystem::path fsPath = ToFileSystemPath(path);

    PhotoMetadata metadata = ReadPhotoMetadata(fsPath);
    outcome.metadataResult = metadata.result;
    outcome.loadResult = metadata.result;
    if (!metadata.directories && !IsUsableMetadataResult(metadata.result))
        return outcome;

    const HRESULT hr = LoadPhotoImage(fsPath, pixelsPerInch, outcome.thumbnail);
    outcome.imageResult = hr;
    if (SUCCEEDED(hr) || IsOutOfMemoryResult(hr)) {
        FillShootingInfo(outcome.shootingInfo, metadata.directories ? &*metadata.directories : nullptr);
        outcome.shootingInfoFilled = true;
        if (FAILED(hr))
            outcome.loadResult = LoadResult::kOutOfMemory;
    } else {
        outcome.loadResult = MetadataResult::kReadFailed;
    }
    return outcome;
}

void RunPhotoLoads(const QStringList& paths, int pixelsPerInch, unsigned threads,
    const std::function<void(qsizetype index, PhotoLoadOutcome&& outcome)>& deliver)
{
    const auto count = static_cast<std::size_t>(paths.size());
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    // Finished outcomes may run ahead of the one delivered next by this many photos.
    const std::size_t window = std::size_t{threads} * 2;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::optional<PhotoLoadOutcome>> done(count);
    std::size_t next = 0;      // the next photo a worker takes
    std::size_t delivered = 0; // photos handed to `deliver` so far
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return next >= count || next < delivered + window; });
                if (next >= count)
                    return;
                index = next++;
            }
            PhotoLoadOutcome outcome = RunPhotoLoad(paths[static_cast<qsizetype>(index)], pixelsPerInch);
            {
                const std::lock_guard<std::mutex> guard(lock);
                done[index] = std::move(outcome);
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads; with none this thread loads them itself below
        }
    }
    for (std::size_t index = 0; index < count; ++index) {
        PhotoLoadOutcome outcome;
        if (workers.empty()) {
            outcome = RunPhotoLoad(paths[static_cast<qsizetype>(index)], pixelsPerInch);
        } else {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return done[index].has_value(); });
            outcome = std::move(*done[index]);
            done[index].reset();
        }
        {
            const std::lock_guard<std::mutex> guard(lock);
            delivered = index + 1;
        }
        changed.notify_all();
        deliver(static_cast<qsizetype>(index), std::move(outcome));
    }
    for (std::thread& worker : workers)
        worker.join();
}

LoadVerdict JudgeLoadResult(int loadResult)
{
    if (loadResult > 0 || IsUsableMetadataResult(loadResult))
        return LoadVerdict::Refresh;
    if (loadResult == LoadResult::kOutOfMemory)
        return LoadVerdict::OutOfMemoryThenRefresh;
    return LoadVerdict::Unusable;
}

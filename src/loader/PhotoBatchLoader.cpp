#include "loader/PhotoBatchLoader.h"

#include "metadata/PhotoMetadataReader.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Finished loads that may wait for the caller, per worker: enough that a slow photo at the
// head does not stall the others, few enough that the waiting thumbnails stay small.
constexpr std::size_t kWaitingPerWorker = 2;

PhotoLoadOutcome LoadOne(const QString& path, int pixelsPerInch)
{
    // A load that runs out of memory where no decoder guards it counts as a file that
    // could not be read; the batch goes on with the next photo.
    try {
        return RunPhotoLoad(path, pixelsPerInch);
    } catch (...) {
        PhotoLoadOutcome failed;
        failed.loadResult = MetadataResult::kReadFailed;
        return failed;
    }
}

class Batch
{
public:
    Batch(const QStringList& paths, int pixelsPerInch, std::size_t workers)
        : paths_(paths), pixelsPerInch_(pixelsPerInch), waitingLimit_(workers * kWaitingPerWorker)
    {
    }

    void Work()
    {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [this] { return stop_ || next_ >= Count() || next_ < taken_ + waitingLimit_; });
                if (stop_ || next_ >= Count())
                    return;
                index = next_++;
            }
            PhotoLoadOutcome outcome = LoadOne(paths_[static_cast<qsizetype>(index)], pixelsPerInch_);
            {
                std::lock_guard lock(mutex_);
                finished_.emplace(index, std::move(outcome));
            }
            ready_.notify_all();
        }
    }

    void Deliver(const PhotoBatchDelivery& deliver)
    {
        for (std::size_t index = 0; index < Count(); ++index) {
            PhotoLoadOutcome outcome;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return finished_.count(index) != 0; });
                const auto it = finished_.find(index);
                outcome = std::move(it->second);
                finished_.erase(it);
                taken_ = index + 1;
            }
            room_.notify_all();
            if (!deliver(index, std::move(outcome)))
                break;
        }
        Stop();
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
    }

private:
    std::size_t Count() const { return static_cast<std::size_t>(paths_.size()); }

    const QStringList& paths_;
    const int pixelsPerInch_;
    const std::size_t waitingLimit_;
    std::mutex mutex_;
    std::condition_variable room_;  // a worker may claim the next photo
    std::condition_variable ready_; // a load finished
    std::size_t next_ = 0;          // the next photo a worker claims
    std::size_t taken_ = 0;         // photos the caller has taken
    bool stop_ = false;
    std::map<std::size_t, PhotoLoadOutcome> finished_;
};

} // namespace

unsigned BatchThreadCount()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBatchThreads);
}

void LoadPhotoBatch(const QStringList& paths, int pixelsPerInch, const PhotoBatchDelivery& deliver, unsigned threads)
{
    if (threads == 0)
        threads = BatchThreadCount();
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<qsizetype>(paths.size(), 1)));

    // One photo has nothing to overlap its load with: a worker would only be waited for,
    // and its start (a stack, a heap of its own) costs more than a tiny photo's load.
    const bool alone = paths.size() <= 1;
    Batch batch(paths, pixelsPerInch, threads);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads && !alone; ++i) {
        try {
            workers.emplace_back(&Batch::Work, &batch);
        } catch (const std::exception&) {
            break; // as many as the system gives
        }
    }
    if (workers.empty()) {
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (!deliver(static_cast<std::size_t>(i), LoadOne(paths[i], pixelsPerInch)))
                break;
        return;
    }
    batch.Deliver(deliver);
    for (std::thread& worker : workers)
        worker.join();
}

#pragma once
// The form's photo loads: one worker thread at a time, its progress for the form's bar,
// and its completion handed over on the window's thread. A request that arrives while a
// load runs is kept, the newest replacing an older one, and starts when the running load
// has ended, so the path being loaded never changes under the loader.

#include "loader/PhotoLoader.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

// The worker's completion: WM_USER + 1, carrying the load's outcome. The worker builds
// its results aside and hands them over with this event, so the window only ever paints
// whole photos.
inline constexpr int WM_PHOTO_LOADED = 0x0401;

class CPhotoLoadController : public QObject
{
    Q_OBJECT
public:
    // The body of one load, run on the worker thread. The token asks it to give up early
    // (the window is closing); a body that cannot stop yet runs to its end.
    using LoadBody = std::function<PhotoLoadOutcome(std::stop_token stop)>;
    // Makes the body of a load of `path` when that load starts, on the window's thread, so
    // that it takes what the window shows at that moment (the thumbnail a failed decode
    // leaves in place).
    using BodyMaker = std::function<LoadBody(const QString& path)>;

    // The bar's position while the worker gives no measure of its progress: the form shows
    // a moving busy bar instead of a number.
    static constexpr int kBusy = -1;
    // How long a load runs before the bar turns busy, and how long the bar stays full
    // once the load is done, so that a quick load is still seen.
    static constexpr std::chrono::milliseconds kBusyAfter{400};
    static constexpr std::chrono::milliseconds kLinger{500};

    explicit CPhotoLoadController(BodyMaker maker, QObject* parent = nullptr);
    // Stops and waits for a running load; its completion is not delivered.
    ~CPhotoLoadController() override;
    CPhotoLoadController(const CPhotoLoadController&) = delete;
    CPhotoLoadController& operator=(const CPhotoLoadController&) = delete;

    // Starts a load of `path` now, or keeps it for when the running load has ended (the
    // newest request wins). True when it started now.
    bool Request(const QString& path);
    // A load runs, or its completion is being handled.
    bool IsBusy() const { return busy_; }
    // The photo being loaded, or the one loaded last.
    const QString& LoadPath() const { return loadPath_; }
    // The request waiting for the running load, if any.
    const std::optional<QString>& PendingPath() const { return pending_; }

    // Asks a running load to stop, cuts its last pause short and waits for its thread.
    // Nothing is delivered afterwards; a kept request is dropped.
    void Stop();

signals:
    // The bar: shown or hidden, at a position from 0 to 100 or kBusy.
    void progressChanged(int position, bool visible);
    // A load has ended; `outcome` belongs to LoadPath(). A request that arrives while this
    // is handled waits until the handler has returned.
    void loaded(const PhotoLoadOutcome& outcome);

protected:
    void customEvent(QEvent* event) override;

private:
    void Start(const QString& path);
    void WorkerMain(LoadBody body, std::stop_token stop);
    void OnWorkerDone(std::unique_ptr<PhotoLoadOutcome> outcome);

    BodyMaker maker_;
    QString loadPath_;
    std::optional<QString> pending_;
    bool busy_ = false;
    QTimer busyTimer_;
    std::jthread worker_;
    // The worker's last pause, which a stop request cuts short.
    std::mutex lingerMutex_;
    std::condition_variable_any lingerSignal_;
};

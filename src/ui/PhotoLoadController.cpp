#include "ui/PhotoLoadController.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// The events the worker sends: its progress and its end.
const QEvent::Type kDoneEvent = static_cast<QEvent::Type>(QEvent::User + WM_PHOTO_LOADED);
const QEvent::Type kProgressEvent = static_cast<QEvent::Type>(QEvent::User + WM_PHOTO_LOADED + 1);

class ProgressEvent : public QEvent
{
public:
    ProgressEvent(int pos, bool show) : QEvent(kProgressEvent), position(pos), visible(show) {}
    int position;
    bool visible;
};

class DoneEvent : public QEvent
{
public:
    explicit DoneEvent(std::unique_ptr<PhotoLoadOutcome> loaded) : QEvent(kDoneEvent), outcome(std::move(loaded)) {}
    std::unique_ptr<PhotoLoadOutcome> outcome;
};

constexpr int kStartPosition = 10;
constexpr int kFullPosition = 100;

} // namespace

CPhotoLoadController::CPhotoLoadController(BodyMaker maker, QObject* parent) : QObject(parent), maker_(std::move(maker))
{
    busyTimer_.setSingleShot(true);
    busyTimer_.setInterval(kBusyAfter);
    connect(&busyTimer_, &QTimer::timeout, this, [this] { emit progressChanged(kBusy, true); });
}

CPhotoLoadController::~CPhotoLoadController()
{
    Stop();
}

bool CPhotoLoadController::Request(const QString& path)
{
    if (busy_) {
        pending_ = path;
        return false;
    }
    Start(path);
    return busy_;
}

void CPhotoLoadController::Start(const QString& path)
{
    LoadBody body = maker_(path);
    loadPath_ = path;
    try {
        worker_ = std::jthread([this, body = std::move(body)](std::stop_token stop) { WorkerMain(body, stop); });
    } catch (const std::exception&) {
        // No thread: nothing starts, and the next request tries again.
        return;
    }
    busy_ = true;
    busyTimer_.start();
}

void CPhotoLoadController::WorkerMain(LoadBody body, std::stop_token stop)
{
    // Events only: the worker never waits for the window's thread, which may be waiting
    // for the worker.
    QCoreApplication::postEvent(this, new ProgressEvent(kStartPosition, true));
    auto outcome = std::make_unique<PhotoLoadOutcome>(body(stop));
    QCoreApplication::postEvent(this, new ProgressEvent(kFullPosition, true));
    {
        std::unique_lock lock(lingerMutex_);
        lingerSignal_.wait_for(lock, stop, kLinger, [] { return false; });
    }
    QCoreApplication::postEvent(this, new ProgressEvent(kFullPosition, false));
    QCoreApplication::postEvent(this, new DoneEvent(std::move(outcome)));
}

void CPhotoLoadController::customEvent(QEvent* event)
{
    if (event->type() == kProgressEvent) {
        const auto* progress = static_cast<ProgressEvent*>(event);
        // Once the load is done the bar shows it full, whatever the busy timer said.
        if (progress->position == kFullPosition)
            busyTimer_.stop();
        emit progressChanged(progress->position, progress->visible);
    } else if (event->type() == kDoneEvent) {
        OnWorkerDone(std::move(static_cast<DoneEvent*>(event)->outcome));
    } else {
        QObject::customEvent(event);
    }
}

void CPhotoLoadController::OnWorkerDone(std::unique_ptr<PhotoLoadOutcome> outcome)
{
    // The worker's last act was to post this: its thread is ending.
    if (worker_.joinable())
        worker_.join();
    emit loaded(*outcome);
    busy_ = false;
    if (pending_) {
        const QString next = *pending_;
        pending_.reset();
        Start(next);
    }
}

void CPhotoLoadController::Stop()
{
    pending_.reset();
    busyTimer_.stop();
    if (worker_.joinable()) {
        worker_.request_stop(); // also wakes the worker from its last pause
        worker_.join();
    }
    // What the worker posted is for a load nobody waits for any more.
    QCoreApplication::removePostedEvents(this, kProgressEvent);
    QCoreApplication::removePostedEvents(this, kDoneEvent);
    busy_ = false;
}

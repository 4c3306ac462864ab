// The load controller with bodies that the test holds: what the bar shows while a load
// takes long, that a kept request waits for the running load, and that a stop reaches
// the body and delivers nothing.

#include "ui/PhotoLoadController.h"

#include "support/QtTestApplication.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// Runs the event loop until `done` holds; the limit only keeps a broken controller from
// hanging the test program.
template <typename Done>
bool SpinUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A body that runs until the test releases it (or a stop reaches it), then reports the
// path it was made for as its result code's sign: 1 for "a", 2 for "b" and so on.
struct HeldBodies
{
    std::atomic<bool> release{false};
    std::atomic<int> stopsSeen{0};
    std::vector<QString> started;

    CPhotoLoadController::BodyMaker Maker()
    {
        return [this](const QString& path) {
            started.push_back(path);
            const int code = path.isEmpty() ? 0 : path.front().unicode() - u'a' + 1;
            return [this, code](std::stop_token stop) {
                while (!release && !stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (stop.stop_requested())
                    ++stopsSeen;
                PhotoLoadOutcome outcome;
                outcome.loadResult = code;
                return outcome;
            };
        };
    }
};

TEST(PhotoLoadController, aLongLoadTurnsTheBarBusyAndAFinishedOneFillsIt)
{
    HeldBodies bodies;
    CPhotoLoadController controller(bodies.Maker());
    std::vector<int> positions;
    std::vector<bool> shown;
    QObject::connect(&controller, &CPhotoLoadController::progressChanged, [&](int position, bool visible) {
        positions.push_back(position);
        shown.push_back(visible);
    });
    std::vector<int> results;
    QObject::connect(&controller, &CPhotoLoadController::loaded,
                     [&](const PhotoLoadOutcome& outcome) { results.push_back(outcome.loadResult); });

    ASSERT_TRUE(controller.Request(QStringLiteral("a.jpg")));
    ASSERT_TRUE(SpinUntil([&] { return !positions.empty() && positions.back() == CPhotoLoadController::kBusy; }))
        << "a load that takes long shows a moving bar";
    EXPECT_EQ(positions.front(), 10);
    EXPECT_TRUE(shown.back());
    bodies.release = true;
    ASSERT_TRUE(SpinUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>{1});
    // Full for a moment, then hidden, and the busy state is gone for good.
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions[positions.size() - 2], 100);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_FALSE(shown.back());
    EXPECT_FALSE(controller.IsBusy());
}

TEST(PhotoLoadController, keptRequestsWaitForTheRunningLoadAndTheNewestWins)
{
    HeldBodies bodies;
    CPhotoLoadController controller(bodies.Maker());
    std::vector<int> results;
    std::vector<QString> pathsAtCompletion;
    QObject::connect(&controller, &CPhotoLoadController::loaded, [&](const PhotoLoadOutcome& outcome) {
        results.push_back(outcome.loadResult);
        pathsAtCompletion.push_back(controller.LoadPath());
    });

    ASSERT_TRUE(controller.Request(QStringLiteral("a.jpg")));
    EXPECT_FALSE(controller.Request(QStringLiteral("b.jpg")));
    EXPECT_FALSE(controller.Request(QStringLiteral("c.jpg")));
    EXPECT_EQ(controller.LoadPath(), QStringLiteral("a.jpg"));
    EXPECT_EQ(controller.PendingPath(), QStringLiteral("c.jpg"));
    bodies.release = true;
    ASSERT_TRUE(SpinUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<int>{1, 3}));
    EXPECT_EQ(pathsAtCompletion, (std::vector<QString>{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(bodies.started, (std::vector<QString>{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_FALSE(controller.PendingPath().has_value());
}

TEST(PhotoLoadController, aStopReachesTheBodyDropsTheKeptRequestAndDeliversNothing)
{
    HeldBodies bodies;
    int delivered = 0;
    {
        CPhotoLoadController controller(bodies.Maker());
        QObject::connect(&controller, &CPhotoLoadController::loaded, [&](const PhotoLoadOutcome&) { ++delivered; });
        ASSERT_TRUE(controller.Request(QStringLiteral("a.jpg")));
        controller.Request(QStringLiteral("b.jpg"));
        const auto before = std::chrono::steady_clock::now();
        controller.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, CPhotoLoadController::kLinger)
            << "the stop cuts the last pause short";
        EXPECT_FALSE(controller.IsBusy());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(bodies.stopsSeen, 1);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(bodies.started.size(), 1u);
}

} // namespace

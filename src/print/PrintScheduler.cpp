#include "print/PrintScheduler.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <cerrno>

#include <cups/cups.h>

namespace {

// The one question of the run and its answer. It is never destroyed: a question still
// under way when the program ends must find it there.
struct Question
{
    std::mutex mutex;
    std::condition_variable answered;
    SchedulerAnswer answer = SchedulerAnswer::Silent;
    bool asked = false;
};

Question& TheQuestion()
{
    static Question* question = new Question;
    return *question;
}

int GiveUp(http_t*, void*)
{
    return 0;
}

// A connection of our own to the scheduler (the same server the toolkit's calls reach,
// from the environment or the client configuration), whose every wait ends at the limit;
// null when none can be made.
http_t* ConnectToScheduler()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kSchedulerAnswerLimitMs, nullptr);
    if (http != nullptr)
        httpSetTimeout(http, kSchedulerAnswerLimitMs / 1000.0, GiveUp, nullptr);
    return http;
}

// One request of the scheduler's cheapest kind. The toolkit's calls go the same way, so
// they fare as this one does.
SchedulerAnswer Ask()
{
    const auto start = std::chrono::steady_clock::now();
    const auto tookTheLimit = [start] {
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kSchedulerAnswerLimitMs);
    };
    http_t* http = ConnectToScheduler();
    if (http == nullptr)
        // Refused (no scheduler running): the toolkit is told as fast.
        return errno == ETIMEDOUT || tookTheLimit() ? SchedulerAnswer::Silent : SchedulerAnswer::Answers;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const bool silent = response == nullptr && (httpError(http) == ETIMEDOUT || tookTheLimit());
    ippDelete(response);
    httpClose(http);
    return silent ? SchedulerAnswer::Silent : SchedulerAnswer::Answers;
}

void StartQuestion(bool again)
{
    Question& question = TheQuestion();
    {
        const std::lock_guard lock(question.mutex);
        if (question.asked && (!again || question.answer == SchedulerAnswer::Asking))
            return;
        question.asked = true;
        question.answer = SchedulerAnswer::Asking;
    }
    const auto answer = [&question](SchedulerAnswer given) {
        {
            const std::lock_guard lock(question.mutex);
            question.answer = given;
        }
        question.answered.notify_all();
    };
    try {
        std::thread([answer] { answer(Ask()); }).detach();
    } catch (const std::system_error&) {
        // No thread to wait on: nothing waits, as for a scheduler that does not answer.
        answer(SchedulerAnswer::Silent);
    }
}

} // namespace

void AskPrintScheduler()
{
    StartQuestion(false);
}

void AskPrintSchedulerAgain()
{
    StartQuestion(true);
}

SchedulerAnswer PrintSchedulerAnswer()
{
    Question& question = TheQuestion();
    const std::lock_guard lock(question.mutex);
    return question.asked ? question.answer : SchedulerAnswer::Asking;
}

SchedulerAnswer WaitForPrintScheduler()
{
    Question& question = TheQuestion();
    bool ask = false;
    {
        const std::lock_guard lock(question.mutex);
        ask = !question.asked;
    }
    if (ask)
        AskPrintScheduler();
    std::unique_lock lock(question.mutex);
    question.answered.wait(lock, [&question] { return question.answer != SchedulerAnswer::Asking; });
    return question.answer;
}

QueueState AskQueueState(const QByteArray& queue)
{
    http_t* http = ConnectToScheduler();
    if (http == nullptr)
        return QueueState::SchedulerGone;
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), nullptr);
    const bool answered = dest != nullptr || httpError(http) == 0;
    cupsFreeDests(dest != nullptr ? 1 : 0, dest);
    httpClose(http);
    if (dest != nullptr)
        return QueueState::There;
    return answered ? QueueState::QueueGone : QueueState::SchedulerGone;
}

PrintSchedulerKeptOut::PrintSchedulerKeptOut()
{
    // The client library keeps its server per thread; a socket that cannot exist makes
    // every call on this thread fail at once.
    cupsSetServer("/nonexistent/quillet-no-print-scheduler");
}

PrintSchedulerKeptOut::~PrintSchedulerKeptOut()
{
    // Back to the server of the environment or the client configuration.
    cupsSetServer(nullptr);
}

#pragma once
// Whether the print scheduler answers. A scheduler that takes connections and never
// answers would hold every printing call of the toolkit for minutes, so the question is
// asked once, on a thread of its own and with a time limit of a few seconds. The window's
// start and its layout never wait for it: until the answer is in, and when the scheduler
// is silent, the label is laid out on the stand-in printer. Printing waits for the answer
// (within the limit) and says when there is none.

class QByteArray;

enum class SchedulerAnswer {
    Asking,  // the question is under way
    Answers, // the scheduler answered, or plainly is not there: asking the toolkit costs no wait
    Silent,  // the scheduler took the question and gave no answer within the limit
};

// How long the question waits for the scheduler, in milliseconds.
inline constexpr int kSchedulerAnswerLimitMs = 3000;

// Starts the question when it has not been asked yet and returns at once.
void AskPrintScheduler();
// Asks anew (unless a question is under way) and returns at once: a print wants the
// scheduler as it is now, which may have come back, or gone, since the last answer.
void AskPrintSchedulerAgain();

// The answer so far, without waiting.
SchedulerAnswer PrintSchedulerAnswer();

// Asks when nobody has, and waits for the answer (the question's own limit bounds the
// wait).
SchedulerAnswer WaitForPrintScheduler();

// What became of the scheduler or the queue when a job was not taken: the client library
// says "No such file or directory" both when the scheduler has stopped and when the queue
// has been deleted, so the scheduler is asked again (within the same limit).
enum class QueueState {
    There,         // the scheduler answers and has the queue: its own words say what failed
    SchedulerGone, // nothing answers where the scheduler was
    QueueGone,     // the scheduler answers but no longer has the queue
};
QueueState AskQueueState(const QByteArray& queue);

// While one lives, the toolkit's printing calls on this thread do not ask the scheduler at
// all: they find no printer at once. For a job that writes a file and needs no queue.
class PrintSchedulerKeptOut
{
public:
    PrintSchedulerKeptOut();
    ~PrintSchedulerKeptOut();
    PrintSchedulerKeptOut(const PrintSchedulerKeptOut&) = delete;
    PrintSchedulerKeptOut& operator=(const PrintSchedulerKeptOut&) = delete;
};

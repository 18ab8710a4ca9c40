/*
 * Keeps a process-wide first-in, first-out queue of answers under one mutex, so each answer goes
 * to one caller, and the headless switch as an atomic outside that lock.
 */
#include "appframe/ABL_MessageAnswers.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace ABL {

namespace {

struct AnswerQueueT {
    std::mutex mutex;
    std::deque<long> answers;
};

AnswerQueueT& answerQueue()
{
    // Made at first use and not deleted, so code running while static objects are destroyed can
    // still lock the mutex.
    static AnswerQueueT* const queue = new AnswerQueueT;
    return *queue;
}

std::atomic<bool> g_headless{false};

} // namespace

void MessageAnswersC::Push(long answer)
{
    AnswerQueueT& queue = answerQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.answers.push_back(answer);
}

void MessageAnswersC::Clear()
{
    AnswerQueueT& queue = answerQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.answers.clear();
}

bool MessageAnswersC::Take(long& answer)
{
    AnswerQueueT& queue = answerQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // On an empty queue `answer` keeps the caller's value.
    if (queue.answers.empty()) {
        return false;
    }
    answer = queue.answers.front();
    queue.answers.pop_front();
    return true;
}

void MessageAnswersC::SetHeadless(bool headless)
{
    g_headless = headless;
}

bool MessageAnswersC::IsHeadless()
{
    return g_headless;
}

} // namespace ABL

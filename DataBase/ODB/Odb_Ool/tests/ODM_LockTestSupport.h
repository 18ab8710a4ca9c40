#pragma once
// What the object layer's tests share: a test shortens the standard wait
// for as long as a ShortStandardWait lives; dbErrorOf tells
// which database error an action raises, carriesTextOf which failure its
// text names; a WriterInAnotherTask holds the transaction mutex meanwhile.
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace OdmTest {

class ShortStandardWait {
public:
    explicit ShortStandardWait(unsigned long ms) { ODM::NamedMutexC::setStandardWaitForTests(ms); }
    ~ShortStandardWait() { ODM::NamedMutexC::setStandardWaitForTests(ODM::NamedMutexC::c_standardWait); }
    ShortStandardWait(const ShortStandardWait&) = delete;
    ShortStandardWait& operator=(const ShortStandardWait&) = delete;
};

// The code of the DbErrorC that `action` raises, 0 when it raises none; the
// text goes to `text` when given.
inline unsigned long dbErrorOf(const std::function<void()>& action, std::string* text = nullptr)
{
    try {
        action();
    } catch (const ODM::DbErrorC& error) {
        if (text != nullptr) {
            *text = error.what();
        }
        return error.GetKind();
    }
    return 0;
}

// Whether an error's text carries the table text of `code`: the failure
// beneath a commit's 10005 is told by its text. A code without a table text
// proves nothing and is not carried.
inline bool carriesTextOf(const std::string& text, unsigned long code)
{
    const std::string expected = ODM::DbErrorC(code).what();
    return !expected.empty() && text.find(expected) != std::string::npos;
}

// A writer in another task: once constructed it has begun a write
// transaction, which it holds until release() or its end, then commits.
class WriterInAnotherTask {
public:
    WriterInAnotherTask()
        : m_thread([this] { hold(); })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_begun; });
    }
    ~WriterInAnotherTask() { release(); }
    WriterInAnotherTask(const WriterInAnotherTask&) = delete;
    WriterInAnotherTask& operator=(const WriterInAnotherTask&) = delete;

    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void hold()
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_begun = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done; });
        lock.unlock();
        transaction.Commit();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun = false;
    bool m_done = false;
    std::thread m_thread;  // last: it starts once the members it uses exist
};

}  // namespace OdmTest

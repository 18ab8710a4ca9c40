#pragma once
// The callers that use an object outside the lock guarding its place.
// Each use begins under that lock, while the object is in its place; who
// takes the object out of its place waits, before it goes, until every
// use begun before has ended.
#include <condition_variable>
#include <mutex>

namespace BSS::TSK {

class UseCountC {
public:
    // Ends a use when it goes out of scope.
    class EndC {
    public:
        explicit EndC(UseCountC& count) : m_count(count) {}
        ~EndC() { m_count.end(); }
        EndC(const EndC&) = delete;
        EndC& operator=(const EndC&) = delete;

    private:
        UseCountC& m_count;
    };

    void begin()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_uses;
    }
    void end()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_uses == 0) {
            m_ended.notify_all();
        }
    }
    // Called outside the lock guarding the place: a use may need it to end.
    void awaitNone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [this] { return m_uses == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    unsigned m_uses = 0;
};

} // namespace BSS::TSK

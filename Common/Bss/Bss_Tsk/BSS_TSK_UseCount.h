#pragma once
// The callers that use an object outside the lock guarding its place.
// Each use begins under that lock, while the object is in its place; who
// takes the object out of its place waits, before it goes, until every
// use begun before has ended. Uses begun later (on whatever was put in the
// place meanwhile) do not hold the wait up, so callers that keep asking
// cannot keep a removal waiting for ever.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace BSS::TSK {

class UseCountC {
public:
    using TicketT = std::uint64_t;

    // Ends the use of `ticket` when it goes out of scope.
    class EndC {
    public:
        EndC(UseCountC& count, TicketT ticket) : m_count(count), m_ticket(ticket) {}
        ~EndC() { m_count.end(m_ticket); }
        EndC(const EndC&) = delete;
        EndC& operator=(const EndC&) = delete;

    private:
        UseCountC& m_count;
        TicketT m_ticket;
    };

    [[nodiscard]] TicketT begin()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const TicketT ticket = m_next++;
        m_running.insert(ticket);
        return ticket;
    }
    void end(TicketT ticket)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running.erase(ticket);
        m_ended.notify_all();
    }
    // What awaitBegunBefore takes: every use begun so far.
    [[nodiscard]] TicketT mark()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_next;
    }
    // Called outside the lock guarding the place: a use may need it to end.
    void awaitBegunBefore(TicketT mark)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [this, mark] { return m_running.empty() || *m_running.begin() >= mark; });
    }
    void awaitNone() { awaitBegunBefore(mark()); }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    TicketT m_next = 0;
    std::set<TicketT> m_running;
};

} // namespace BSS::TSK

/*
 * Checks the order, threads and lifetimes of notifications, with receivers that log their calls in
 * a journal. Tests without a bound task deliver at once on the test thread; the others bind the
 * test thread itself or use a helper thread that runs jobs and delivers the queue. The journals
 * have no lock of their own: tests read them after a join or a completed Run, which orders the
 * accesses.
 */
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_PresentationQueue.h"
#include "obs/OBS_Subject.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A receiver that writes "<name><event>" into a journal and can act from
// inside its handler.
class ReceiverC : public OBS::CommandC {
public:
    // The observer is initialised first and gets `this` before m_name is built; its handler runs
    // only once a test has attached it.
    ReceiverC(std::string name, std::vector<std::string>& journal)
        : m_observer(&ReceiverC::OnEvent, this), m_name(std::move(name)), m_journal(journal)
    {
    }

    void OnEvent(unsigned short event, unsigned long param)
    {
        m_journal.push_back(m_name + std::to_string(event));
        m_lastParam = param;
        // The journal is written before the action, so a handler that detaches itself or destroys
        // the subject still shows its own call.
        if (m_action) {
            m_action();
        }
    }

    OBS::ObserverC m_observer;
    std::function<void()> m_action;
    unsigned long m_lastParam = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

using JournalT = std::vector<std::string>;

// The presentation task of a test: a thread that binds the queue and
// delivers whatever is queued until it is stopped. Jobs given to Run execute
// on it, in order, between deliveries.
class PresentationTaskC {
public:
    PresentationTaskC()
    {
        // The thread starts in the body because m_thread is declared ahead of the mutex and flags
        // that Loop uses; started from an initialiser, it could reach them before they exist.
        m_thread = std::thread([this] { Loop(); });
        Run([] {}); // bound from here on
    }
    ~PresentationTaskC()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Runs `job` on the task and waits for it.
    void Run(std::function<void()> job)
    {
        // Jobs finish in the order they were posted, so m_finished reaching the ticket means this
        // job is done: the first call gets ticket 1 and waits for a count of 1. Calling Run from a
        // job would block for good, as the task would wait for itself.
        std::unique_lock lock(m_mutex);
        const unsigned long ticket = ++m_posted;
        m_jobs.push_back(std::move(job));
        m_wake.notify_all();
        m_done.wait(lock, [&] { return m_finished >= ticket; });
    }

    // Waits until the task has delivered `count` notifications in all.
    void WaitDelivered(std::size_t count)
    {
        // The total runs from the start of the task and counts what Loop itself delivers; a
        // RunQueued called from inside a job is not added.
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_delivered >= count; });
    }

    std::thread::id Id() const { return m_thread.get_id(); }

private:
    void Loop()
    {
        // Runs on the notifying thread. The flag remembers a wake that comes while the task is
        // busy, when notify_all alone would reach nobody.
        OBS::PresentationQueueC::Bind([this] {
            std::lock_guard lock(m_mutex);
            m_woken = true;
            m_wake.notify_all();
        });
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return m_stop || m_woken || !m_jobs.empty(); });
            // Cleared before the queue is run: a notification queued during the delivery sets it
            // again and the next wait returns at once. Clearing it afterwards could lose that
            // wake.
            m_woken = false;
            // Waiting jobs run before queued notifications, so a test that needs a delivery to
            // come first calls WaitDelivered before its next Run.
            while (!m_jobs.empty()) {
                std::function<void()> job = std::move(m_jobs.front());
                m_jobs.erase(m_jobs.begin());
                lock.unlock();
                job();
                lock.lock();
                ++m_finished;
                m_done.notify_all();
            }
            // Handlers may take long, and a notifier needs this mutex in the wake function, which
            // must not block.
            lock.unlock();
            const std::size_t delivered = OBS::PresentationQueueC::RunQueued();
            lock.lock();
            m_delivered += delivered;
            m_done.notify_all();
            // Looked at only after the jobs and the delivery, so the last pass still handles what
            // was queued when it began.
            if (m_stop) {
                break;
            }
        }
        lock.unlock();
        OBS::PresentationQueueC::Unbind();
    }

    std::thread m_thread;
    std::mutex m_mutex;
    // m_wake is for the task, m_done for callers of Run and WaitDelivered. Those wait for
    // different conditions on the same variable, hence notify_all.
    std::condition_variable m_wake, m_done;
    std::vector<std::function<void()>> m_jobs;
    unsigned long m_posted = 0, m_finished = 0;
    std::size_t m_delivered = 0;
    bool m_woken = false, m_stop = false;
};

} // namespace

TEST(ObsSubject, CallsTheMostRecentlyAttachedFirstWithEventAndParam)
{
    JournalT journal;
    OBS::SubjectC subject;
    ReceiverC a("a", journal), b("b", journal);
    a.m_observer.Attach(&subject);
    b.m_observer.Attach(&subject);
    subject.Notify(7, 0xFFFE);
    subject.NotifySync(8, 0);
    // b was attached last and is called first. Event 8 came after event 7, so the last parameter
    // is 0 and no longer 0xFFFE.
    EXPECT_EQ(journal, (JournalT{"b7", "a7", "b8", "a8"}));
    EXPECT_EQ(a.m_lastParam, 0u);
    EXPECT_EQ(subject.GetNumObservers(), 2u);
}

TEST(ObsSubject, ObserversChangeTheListFromInsideAHandler)
{
    // Each case: what b does in its handler on the first notification, and
    // the calls of two notifications.
    struct CaseT {
        const char* name;
        std::function<void(ReceiverC& a, ReceiverC& b, ReceiverC& c, ReceiverC& late, OBS::SubjectC& s)> action;
        JournalT expected;
    };
    // While b runs, only a is still to be called. Detaching a therefore removes "a1", while
    // detaching c, already called, changes nothing until event 2. The late observer goes to the
    // back of the list, behind the position counting down, so it misses event 1 and comes first
    // for event 2.
    const CaseT cases[] = {
        {"detach self", [](auto&, auto& b, auto&, auto&, auto&) { b.m_observer.Detach(); }, {"c1", "b1", "a1", "c2", "a2"}},
        {"detach the next", [](auto& a, auto&, auto&, auto&, auto&) { a.m_observer.Detach(); }, {"c1", "b1", "c2", "b2"}},
        {"detach one already called", [](auto&, auto&, auto& c, auto&, auto&) { c.m_observer.Detach(); },
         {"c1", "b1", "a1", "b2", "a2"}},
        {"attach another", [](auto&, auto&, auto&, auto& late, auto& s) { late.m_observer.Attach(&s); },
         {"c1", "b1", "a1", "late2", "c2", "b2", "a2"}},
        {"move self to another subject", [](auto&, auto& b, auto&, auto&, auto&) {
             // Static so that it outlives the handler; a local subject would end with the lambda
             // and leave b detached instead of moved.
             static OBS::SubjectC elsewhere;
             b.m_observer.Attach(&elsewhere);
         }, {"c1", "b1", "a1", "c2", "a2"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        JournalT journal;
        OBS::SubjectC subject;
        ReceiverC a("a", journal), b("b", journal), cc("c", journal), late("late", journal);
        a.m_observer.Attach(&subject);
        b.m_observer.Attach(&subject);
        cc.m_observer.Attach(&subject);
        // Limits the action to event 1, so that the calls for event 2 show its lasting effect.
        bool first = true;
        b.m_action = [&] {
            if (first) {
                first = false;
                c.action(a, b, cc, late, subject);
            }
        };
        subject.Notify(1, 0);
        subject.Notify(2, 0);
        EXPECT_EQ(journal, c.expected);
    }
}

TEST(ObsSubject, AHandlerMayDestroyTheSubjectOrNotifyAgain)
{
    JournalT journal;
    auto subject = std::make_unique<OBS::SubjectC>();
    ReceiverC a("a", journal), b("b", journal);
    a.m_observer.Attach(subject.get());
    b.m_observer.Attach(subject.get());
    b.m_action = [&] {
        b.m_action = nullptr;
        subject->Notify(2, 0); // nested: a and b see 2, then a sees 1
    };
    // The outer delivery stands before a when b notifies again. The nested one counts from the
    // back with its own position, and the outer one then goes on with a.
    subject->Notify(1, 0);
    EXPECT_EQ(journal, (JournalT{"b1", "b2", "a2", "a1"}));

    journal.clear();
    b.m_action = [&] { subject.reset(); };
    // The handler empties the unique_ptr, so the call goes through a plain pointer to the object
    // that dies during it.
    OBS::SubjectC* raw = subject.get();
    raw->Notify(3, 0);
    // a is next in line but is not called: the destructor marked the running delivery, which
    // returns right after b.
    EXPECT_EQ(journal, (JournalT{"b3"}));
    EXPECT_FALSE(a.m_observer.IsAttached());
    EXPECT_FALSE(b.m_observer.IsAttached());
}

TEST(ObsSubject, DestroyedWithObserversAttachedLeavesThemDetached)
{
    JournalT journal;
    ReceiverC a("a", journal);
    auto handler = std::make_unique<OBS::MultipleObserverC>(&ReceiverC::OnEvent, &a);
    {
        OBS::SubjectC subject;
        a.m_observer.Attach(&subject);
        handler->AddSubject(&subject);
        EXPECT_TRUE(a.m_observer.IsAttached());
    }
    EXPECT_FALSE(a.m_observer.IsAttached());
    a.m_observer.Detach(); // nothing left to touch
    // The handler outlives the subject it was added to, so its destruction must not reach for that
    // subject.
    handler.reset();
    OBS::SubjectC next;
    a.m_observer.Attach(&next);
    next.Notify(4, 0);
    EXPECT_EQ(journal, (JournalT{"a4"}));
}

TEST(ObsObserver, WithoutHandlerDropsNotifications)
{
    OBS::SubjectC subject;
    // Built without a handler, it still takes its place in the list and stays attached after a
    // notification.
    OBS::ObserverC silent;
    silent.Attach(&subject);
    subject.Notify(1, 0);
    EXPECT_TRUE(silent.IsAttached());
    EXPECT_EQ(subject.GetNumObservers(), 1u);
}

TEST(ObsMultipleObserver, OneHandlerForSeveralSubjectsDetachingFromInside)
{
    JournalT journal;
    ReceiverC r("r", journal);
    OBS::MultipleObserverC multiple(&ReceiverC::OnEvent, &r);
    OBS::SubjectC first, second;
    BSS::TSK::SubjectC firmware;
    multiple.AddSubject(&first);
    multiple.AddSubject(&second);
    // A repeated subject is not added twice: the count below is 3 with the firmware subject, and
    // event 2 arrives once.
    multiple.AddSubject(&second);
    multiple.AddSubjectHandle(&firmware);
    EXPECT_EQ(multiple.GetNumSubjects(), 3u);
    first.Notify(1, 0);
    second.Notify(2, 0);
    firmware.notify(3, 0); // no presentation task bound: delivered at once
    // Detaching during event 4 leaves all three subjects, so events 5 and 6 add nothing to the
    // journal.
    r.m_action = [&] { multiple.Detach(); };
    second.Notify(4, 0);
    first.Notify(5, 0);
    firmware.notify(6, 0);
    EXPECT_EQ(journal, (JournalT{"r1", "r2", "r3", "r4"}));
    EXPECT_EQ(multiple.GetNumSubjects(), 0u);
    EXPECT_EQ(firmware.getNumObservers(), 0);
}

TEST(ObsPresentationQueue, FirmwareNotificationsRunOnThePresentationTask)
{
    PresentationTaskC task;
    JournalT journal;
    std::vector<std::thread::id> threads;
    BSS::TSK::SubjectC firmware;
    std::unique_ptr<ReceiverC> receiver;
    // The receiver is made and attached on the task, and destroyed there further down, because
    // attaching and detaching belong to that thread.
    task.Run([&] {
        receiver = std::make_unique<ReceiverC>("r", journal);
        receiver->m_action = [&] { threads.push_back(std::this_thread::get_id()); };
        receiver->m_observer.AttachHandle(&firmware);
    });
    std::thread firmwareTask([&] {
        for (unsigned short event = 1; event <= 3; ++event) {
            firmware.notify(event, event * 10u);
        }
    });
    firmwareTask.join();
    // The join only guarantees that three notifications were queued. Without this wait the next
    // job could destroy the receiver first, and its entries would be dropped.
    task.WaitDelivered(3);
    task.Run([&] { receiver.reset(); });
    EXPECT_EQ(journal, (JournalT{"r1", "r2", "r3"}));
    EXPECT_EQ(threads, (std::vector<std::thread::id>(3, task.Id())));
    EXPECT_EQ(firmware.getNumObservers(), 0);
}

TEST(ObsPresentationQueue, ScreenSubjectsNotifiedElsewhereAreQueuedInOrder)
{
    PresentationTaskC task;
    JournalT journal;
    std::vector<std::thread::id> threads;
    OBS::SubjectC one, two;
    std::unique_ptr<ReceiverC> a, b;
    task.Run([&] {
        a = std::make_unique<ReceiverC>("a", journal);
        b = std::make_unique<ReceiverC>("b", journal);
        a->m_observer.Attach(&one);
        b->m_observer.Attach(&two);
        a->m_action = b->m_action = [&] { threads.push_back(std::this_thread::get_id()); };
    });
    // Both subjects share one queue, so the order 1, 2, 3 holds across them and not just within
    // each.
    one.Notify(1, 0);
    two.Notify(2, 0);
    one.Notify(3, 0);
    task.WaitDelivered(3);
    task.Run([&] {
        // Direct delivery puts "a4" ahead of "after"; a queued one would come later, and a would
        // be gone by then.
        one.Notify(4, 0); // on the task: at once
        journal.push_back("after");
        a.reset();
        b.reset();
    });
    EXPECT_EQ(journal, (JournalT{"a1", "b2", "a3", "a4", "after"}));
    EXPECT_EQ(threads, (std::vector<std::thread::id>(4, task.Id())));
}

TEST(ObsPresentationQueue, QueuedNotificationsOfAGoneObserverOrSubjectAreDropped)
{
    // The test thread is the presentation task here; it delivers by hand.
    JournalT journal;
    // With an empty wake function, posting just stores the entry, and nothing is delivered until
    // RunQueued is called below.
    OBS::PresentationQueueC::Bind(nullptr);
    BSS::TSK::SubjectC firmware;
    auto gone = std::make_unique<ReceiverC>("gone", journal);
    ReceiverC stays("stays", journal), detached("detached", journal);
    gone->m_observer.AttachHandle(&firmware);
    stays.m_observer.AttachHandle(&firmware);
    detached.m_observer.AttachHandle(&firmware);
    auto screenSubject = std::make_unique<OBS::SubjectC>();
    ReceiverC screen("screen", journal);
    screen.m_observer.Attach(screenSubject.get());

    // A second thread is needed to get the notifications queued: on this one, which is bound, they
    // would be delivered at once.
    std::thread([&] {
        firmware.notify(1, 0);
        screenSubject->Notify(2, 0);
    }).join();
    gone.reset();
    detached.m_observer.Detach();
    screenSubject.reset();
    // Four entries were queued, one for each of the three firmware observers and one for the
    // screen subject. Destroying gone, detaching detached and destroying the subject take away
    // three, which leaves the one for stays.
    EXPECT_EQ(OBS::PresentationQueueC::RunQueued(), 1u);
    EXPECT_EQ(journal, (JournalT{"stays1"}));

    std::thread([&] { firmware.notify(3, 0); }).join();
    OBS::PresentationQueueC::Unbind(); // drops it
    EXPECT_EQ(OBS::PresentationQueueC::RunQueued(), 0u);
    EXPECT_EQ(journal, (JournalT{"stays1"}));
}

TEST(ObsPresentationQueue, ObserversComeAndGoWhileTheFirmwareNotifies)
{
    // The firmware notifies while the presentation task attaches, detaches
    // and destroys observers of it and delivers: no handler runs on a
    // destroyed observer, none off the task. Each round lets the firmware
    // notify a burst more: a firmware that never pauses would fill the queue
    // faster than the task delivers on a machine of many cores.
    PresentationTaskC task;
    BSS::TSK::SubjectC firmware;
    std::atomic<bool> stop{false};
    std::atomic<int> wrongThread{0};
    // The number of notifications permitted so far; it grows by 64 a round, to 12800 after 200
    // rounds.
    std::atomic<long> allowed{0};
    std::thread notifier([&] {
        for (long sent = 0; !stop;) {
            if (sent < allowed) {
                firmware.notify(1, 0);
                ++sent;
            } else {
                std::this_thread::yield();
            }
        }
    });
    struct CountingC : OBS::CommandC {
        void OnEvent(unsigned short, unsigned long)
        {
            // Counted in an atomic and checked at the end, since the handler might be running on
            // the wrong thread.
            if (std::this_thread::get_id() != *expectedThread) {
                ++*wrongThread;
            }
            ++calls;
        }
        const std::thread::id* expectedThread;
        std::atomic<int>* wrongThread;
        int calls = 0;
    };
    const std::thread::id taskId = task.Id();
    for (int round = 0; round < 200; ++round) {
        allowed += 64;
        task.Run([&] {
            auto receiver = std::make_unique<CountingC>();
            receiver->expectedThread = &taskId;
            receiver->wrongThread = &wrongThread;
            // The observer holds a bare pointer to the receiver, so it is made after it and must
            // be destroyed before it.
            auto observer = std::make_unique<OBS::ObserverC>(&CountingC::OnEvent, receiver.get());
            observer->AttachHandle(&firmware);
            // Delivers inside the job while the observer is attached; left to Loop, the entries
            // would be purged with the observer first.
            OBS::PresentationQueueC::RunQueued();
            // Even rounds detach explicitly and odd rounds destroy an attached observer, so both
            // ways of leaving meet a notifying firmware.
            if (round % 2 == 0) {
                observer->Detach();
            }
            observer.reset();
            receiver.reset();
        });
    }
    stop = true;
    // The notifier uses firmware, stop and allowed by reference, so it has to end before they go
    // out of scope.
    notifier.join();
    EXPECT_EQ(wrongThread, 0);
    EXPECT_EQ(firmware.getNumObservers(), 0);
}

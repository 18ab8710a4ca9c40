/*
 * Checks how a subject calls its observers while its list of them changes. Named observers write
 * their name and the event number into a shared journal, so one comparison shows both who was
 * called and in which order. They can also be told to detach themselves or attach another from
 * inside update(), in the middle of a notification. The last test has observers leave that way
 * while four threads notify.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace BSS::TSK;

namespace {

class NamedObserverC : public ObserverC {
public:
    enum class OnUpdateT { Nothing, Detach, DetachSelfWhileUpdate, AttachOther };

    NamedObserverC(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}

    void update(unsigned short event, unsigned long) override
    {
        // Noted before the action, so the journal holds this call even when the observer leaves
        // during it.
        m_journal.push_back(m_name + std::to_string(event));
        switch (m_action) {
        case OnUpdateT::Nothing: break;
        case OnUpdateT::Detach: detach(); break;
        case OnUpdateT::DetachSelfWhileUpdate: detachSelfWhileUpdate(); break;
        case OnUpdateT::AttachOther: m_other->attach(getSubject()); break;
        }
    }

    OnUpdateT m_action = OnUpdateT::Nothing;
    // Must be set before m_action becomes AttachOther, because update() dereferences it.
    ObserverC* m_other = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

} // namespace

TEST(SubjectC, NotifiesMostRecentlyAttachedFirst)
{
    std::vector<std::string> journal;
    SubjectC subject;
    NamedObserverC a("a", journal), b("b", journal);
    a.attach(&subject);
    b.attach(&subject);
    subject.notify(1, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"b1", "a1"}));
}

TEST(SubjectC, AttachMovesAnObserverBetweenSubjects)
{
    std::vector<std::string> journal;
    SubjectC first, second;
    NamedObserverC a("a", journal);
    a.attach(&first);
    // No detach comes first: attaching to the second subject takes the observer out of the first.
    second.attach(&a);
    EXPECT_EQ(first.getNumObservers(), 0);
    EXPECT_EQ(second.getNumObservers(), 1);
    EXPECT_EQ(a.getSubject(), &second);
}

TEST(SubjectC, ObserversLeaveAndJoinFromInsideNotifications)
{
    using A = NamedObserverC::OnUpdateT;
    const struct {
        A action;
    } cases[] = {{A::Detach}, {A::DetachSelfWhileUpdate}};
    for (const auto& c : cases) {
        std::vector<std::string> journal;
        SubjectC subject;
        NamedObserverC a("a", journal), b("b", journal), c2("c", journal);
        a.attach(&subject);
        b.attach(&subject);
        c2.attach(&subject);
        b.m_action = c.action;
        subject.notify(1, 0);
        subject.notify(2, 0);
        // b leaves during event 1, yet a, which comes after it, is still called; event 2 then
        // reaches only c and a.
        EXPECT_EQ(journal, (std::vector<std::string>{"c1", "b1", "a1", "c2", "a2"}));
        EXPECT_EQ(subject.getNumObservers(), 2);
        EXPECT_EQ(b.getSubject(), nullptr);
    }

    std::vector<std::string> journal;
    SubjectC subject;
    NamedObserverC a("a", journal), late("late", journal);
    a.m_action = A::AttachOther;
    a.m_other = &late;
    a.attach(&subject);
    subject.notify(1, 0);
    // Keeps a from attaching late a second time during event 2.
    a.m_action = A::Nothing;
    subject.notify(2, 0);
    // late joins during event 1 but is not called for it; as the most recently attached, it hears
    // event 2 ahead of a.
    EXPECT_EQ(journal, (std::vector<std::string>{"a1", "late2", "a2"}));
}

TEST(SubjectC, ConcurrentNotificationsWithSelfDetach)
{
    // Many threads notify one subject while observers leave from inside.
    constexpr int observerCount = 64;
    SubjectC subject;
    struct LeavingObserverC : ObserverC {
        void update(unsigned short, unsigned long) override { detach(); }
    };
    // Sized once, so no observer moves in memory after it has been attached.
    std::vector<LeavingObserverC> observers(observerCount);
    for (auto& o : observers) {
        o.attach(&subject);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                subject.notify(1, 0);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // An observer detaches on its first update, so none is left once the threads have ended.
    EXPECT_EQ(subject.getNumObservers(), 0);
}

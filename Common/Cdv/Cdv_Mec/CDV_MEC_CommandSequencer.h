#pragma once
// Runs a table of steps of its owner one at a time. A step answers
// 0 restart from the first step, 1 run me again, 3 done, 4 skipped; the
// sequencer answers 0 restart, 1 again, 2 next step (3 when it was the
// last), 1 next step after a skip (4 when it was the last).
#include <cstddef>

namespace CDV::MEC {

template <class T>
class CommandSequencerC {
public:
    using StepT = long (T::*)(unsigned short event, unsigned long param);

    enum ResultT : long { RESTART = 0, AGAIN = 1, NEXT = 2, COMPLETED = 3, SKIPPED_LAST = 4 };
    enum StepResultT : long { STEP_RESTART = 0, STEP_AGAIN = 1, STEP_DONE = 3, STEP_SKIPPED = 4 };

    CommandSequencerC(T* owner, const StepT* steps, size_t count) : m_owner(owner), m_steps(steps), m_count(count) {}
    virtual ~CommandSequencerC() = default;

    long execute(unsigned short event, unsigned long param)
    {
        const long result = m_index < m_count ? (m_owner->*m_steps[m_index])(event, param) : STEP_DONE;
        switch (result) {
        case STEP_RESTART: m_index = 0; return RESTART;
        case STEP_DONE: ++m_index; return m_index < m_count ? NEXT : COMPLETED;
        case STEP_SKIPPED: ++m_index; return m_index < m_count ? AGAIN : SKIPPED_LAST;
        default: return result;
        }
    }
    void setIndex(unsigned long index) { m_index = index; }
    unsigned long getIndex() const { return m_index; }

private:
    T* m_owner;
    const StepT* m_steps;
    size_t m_count;
    unsigned long m_index = 0;
};

} // namespace CDV::MEC

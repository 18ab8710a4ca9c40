#pragma once
// Notifications gathered while the status lock is held and sent after it
// is released, so that an observer may call back into the status
// controller on the notifying thread.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

namespace CSC::STA {

class PendingNotificationsC {
public:
    void add(BSS::TSK::SubjectC* subject, unsigned short event, unsigned long param)
    {
        if (m_count < CAPACITY) {
            m_entries[m_count++] = EntryT{subject, event, param};
        }
    }
    // In the order they were added.
    void send()
    {
        for (unsigned i = 0; i < m_count; ++i) {
            m_entries[i].subject->notify(m_entries[i].event, m_entries[i].param);
        }
        m_count = 0;
    }
    unsigned size() const { return m_count; }

private:
    // The most one change of the status gathers.
    static constexpr unsigned CAPACITY = 6;
    struct EntryT {
        BSS::TSK::SubjectC* subject;
        unsigned short event;
        unsigned long param;
    };
    EntryT m_entries[CAPACITY] = {};
    unsigned m_count = 0;
};

} // namespace CSC::STA

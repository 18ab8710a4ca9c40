#pragma once
// A stored wake-up session: the application's record and how many of its
// executions have started. Its next start and end follow from those.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Wup/WUP_Info.h"

namespace WUP {

class WakeUpSessionC : public BSS::TSK::NodeC {
public:
    static constexpr size_t RECORD_SIZE = InfoC::SIZE + 2 + 4; // the session file's record

    WakeUpSessionC() = default;
    explicit WakeUpSessionC(const InfoC& info, unsigned short executionCount = 0)
        : m_info(info), m_executionCount(executionCount)
    {
    }

    InfoC& info() { return m_info; }
    const InfoC& info() const { return m_info; }
    unsigned short getExecutionCount() const { return m_executionCount; }
    void setExecutionCount(unsigned short count) { m_executionCount = count; }

    // Modified Julian dates in the session's own time base.
    BSS::TIM::ModJulC getNextStart() const;
    BSS::TIM::ModJulC getNextEnd() const;
    // The next start as GPS days, for comparisons between sessions.
    double getNextStartGpsDays() const;
    bool isLastExecution() const { return m_executionCount + 1 >= m_info.executions; }

    void store(unsigned char* out) const;
    void load(const unsigned char* in);

private:
    InfoC m_info;
    uint32_t m_reserved = 0;
    unsigned short m_executionCount = 0;
};

// `date` moved into GPS time, in days.
double gpsDays(BSS::TIM::ModJulC date);

} // namespace WUP

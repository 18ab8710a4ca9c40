#pragma once
// A list of rates; update() runs after every change so that a derived list
// can recompute its common rate.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

#include <atomic>
#include <cstdint>

namespace BSS::UTI {

class RateNodeC : public BSS::TSK::NodeC {
public:
    explicit RateNodeC(unsigned long rate = 0) : m_rate(static_cast<uint32_t>(rate)) {}
    // Set by the configuration's task, read on any.
    unsigned long getRate() const { return m_rate.load(std::memory_order_relaxed); }
    void setRate(unsigned long rate) { m_rate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_rate; // milliseconds
};

class RateListC : public BSS::TSK::ListC {
public:
    void attach(RateNodeC* node)
    {
        add(node);
        update();
    }
    void detach(RateNodeC* node)
    {
        remove(node);
        update();
    }
    virtual void update() {}
};

} // namespace BSS::UTI

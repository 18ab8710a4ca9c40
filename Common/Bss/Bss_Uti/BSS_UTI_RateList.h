#pragma once
// A list of rates; update() runs after every change so that a derived list
// can recompute its common rate.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

#include <cstdint>

namespace BSS::UTI {

class RateNodeC : public BSS::TSK::NodeC {
public:
    explicit RateNodeC(unsigned long rate = 0) : m_rate(static_cast<uint32_t>(rate)) {}
    unsigned long getRate() const { return m_rate; }
    void setRate(unsigned long rate) { m_rate = static_cast<uint32_t>(rate); }

private:
    uint32_t m_rate; // milliseconds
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

#pragma once
// Mixins of the outputs that need positions or observations: each keeps a
// rate node in the system rate controller's position or observation list,
// so that the receiver computes them at least as fast as the fastest
// periodic output asks.
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"

namespace CSC {
class RateControllerC;
}

namespace OWI {

// The node in one list of the rate controller.
class OutputRateNodeC {
public:
    virtual ~OutputRateNodeC();
    OutputRateNodeC(const OutputRateNodeC&) = delete;
    OutputRateNodeC& operator=(const OutputRateNodeC&) = delete;

    // Nothing without a rate controller. Codes 0..150: the node carries the
    // code's interval (all ones for a code without one) and is attached;
    // other codes (200, 201, ...): the node is detached.
    void setRate(unsigned char rate);
    bool isAttached() const { return m_attached; }
    unsigned long getInterval() const { return m_node.getRate(); }

protected:
    using ListGetterT = BSS::UTI::RateListC* (CSC::RateControllerC::*)();
    OutputRateNodeC(unsigned char rate, CSC::RateControllerC* controller, ListGetterT list);

private:
    void detachNode();

    BSS::UTI::RateNodeC m_node;
    bool m_attached = false;
    CSC::RateControllerC* m_controller;
    ListGetterT m_list;
};

class PositionRateControllerC : public OutputRateNodeC {
public:
    PositionRateControllerC(unsigned char rate, CSC::RateControllerC* controller);
};

class ObservationRateControllerC : public OutputRateNodeC {
public:
    ObservationRateControllerC(unsigned char rate, CSC::RateControllerC* controller);
};

} // namespace OWI

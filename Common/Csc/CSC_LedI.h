#pragma once
// The status LEDs as the common status controller drives them; the
// firmware implements it.
namespace CSC {

class LedIC {
public:
    // Position state 0 to 3 and the satellites tracked on L1 and L2
    // (-1 when not known).
    virtual void setPositionLED(signed char state, signed char trackedL1, signed char trackedL2) = 0;
    virtual void setMemoryLED(bool sizeKnown, unsigned long available, unsigned long total) = 0;

protected:
    ~LedIC() = default;
};

} // namespace CSC

#pragma once
// Cycle slips of the float update: the log of the epoch's slip events and
// the decision whether a rejected phase residual is inside its bound, a
// slip of whole (or half) cycles that can be repaired, or beyond repair.
#include <cstdint>

class CCalGeneral;

constexpr int SLIP_EVENTS = 10;

struct SlipEventT {
    int16_t sSat;
    uint8_t cEntry;
    double dCycles;
    double dResidual;
    double dSigma3;
    int32_t lType; // 0 within bound, 1 repaired, 2 reset after a slip, 3 reset after a rejection
};

class CCycleSlip {
public:
    enum SlipActionT { SLIP_WITHIN_BOUND, SLIP_REPAIR, SLIP_UNREPAIRABLE };
    struct DecisionT {
        SlipActionT action;
        double dCycles;      // the repair
        double dOutlierLimit; // of the update that follows
    };

    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CCycleSlip() = default;

    void ClearLog()
    {
        m_sEvents = 0;
        m_sLost = 0;
    }
    // When ten events are held the last one is overwritten and counted lost.
    void LogEvent(int16_t sat, uint8_t entry, double cycles, double residual, double sigma3, int32_t type);
    int16_t events() const { return m_sEvents; }
    int16_t lost() const { return m_sLost; }
    const SlipEventT& event(int index) const { return m_aEvent[index]; }

    // Standard deviation of the predicted residual in cycles, scaled by the
    // filter's residual statistics when there are any (sumSquares > 0 and
    // dof > 0), with its floor for half-cycle and full-cycle channels.
    static double residualSigma(double innovationVariance, double lambda, double sumSquares, int32_t dof,
                                bool halfCycle);
    // x: predicted residual in cycles, sigma: residualSigma.
    static DecisionT decide(double x, double sigma, bool halfCycle);

private:
    int16_t m_sEvents = 0;
    int16_t m_sLost = 0;
    SlipEventT m_aEvent[SLIP_EVENTS]{};
};

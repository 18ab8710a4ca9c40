/*
 * Adds a result to the common occupation and two ways of reaching it. The static kind judges
 * success from the positions it receives, while the known-point kind relies on the engine's report
 * in onAmbInitDone. For the latter, setKnownPosition must come before the start, or beforeStart
 * refuses.
 */
#pragma once
// Ambiguity initialisation occupations: static, or on a known point.
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"

#include <cstdint>

namespace QSC::SVY {

class AmbInitOccupationC : public OccupationC {
public:
    enum ResultT : uint8_t { RESULT_RUNNING = 0, RESULT_STOPPED = 1, RESULT_SUCCEEDED = 2, RESULT_FAILED = 3 };

    // The pointers are not used.
    unsigned char getInitResult(POS::PositionC* position, POS::GPSMeasDataC* meas);

protected:
    void setResult(uint8_t result);
    uint8_t getResult();

private:
    // Guarded by the occupation's lock; derived classes go through setResult and getResult, which
    // must not be called with that lock already held.
    uint8_t m_result = RESULT_RUNNING;
};

class StaticAmbInitOccupationC : public AmbInitOccupationC {
public:
    void onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
    void onObsStored(bool stored) override;

protected:
    long onStart() override;
    [[nodiscard]] long onStop(bool abort) override;
};

class KnownAmbInitOccupationC : public AmbInitOccupationC {
public:
    static constexpr unsigned POINT_ID_LENGTH = 16;

    KnownAmbInitOccupationC();
    void setKnownPosition(const ODM::PositionC& position, float antennaHeight, bool vertical, const char16_t* pointId,
                          unsigned long dbId);

    void onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
    void onAmbInitDone(unsigned char event, unsigned char result) override;
    void onObsStored(bool stored) override;

protected:
    [[nodiscard]] long beforeStart() override;
    long onStart() override;
    [[nodiscard]] long onStop(bool abort) override;

private:
    // Tells a point that was set from the default m_known, and stays true for later starts.
    bool m_knownSet = false;
    ODM::PositionC m_known;
    float m_antennaHeight = 0.0f;
    bool m_vertical = true;
    unsigned long m_dbId = 0;
    char16_t m_pointId[POINT_ID_LENGTH + 1] = {};
};

} // namespace QSC::SVY

#pragma once
// Elevation and azimuth of all 32 satellites per station, tracked or not.
// The orbit task refreshes a bounded number of entries per call; the
// position component merges its own per-epoch geometry of the tracked
// satellites; readers take a whole station table. The mutex guards every
// change and every copy, the orbit task's refresh included.
#include <cstdint>

class CCalPositionTools;

namespace BSS::TSK {
class MutexC;
}

namespace POS::ORB {
struct OrbitDataT;
}

struct ElevAzEntryT {
    uint8_t cSat;
    uint8_t cUnhealthy;
    int8_t cRising; // 1 approaching, -1 otherwise
    uint8_t cKeepGeometry;
    double dTime;
    uint8_t cComputed;
    double dElevation; // degrees
    double dAzimuth;   // degrees
    int32_t lInUse;
    int32_t lOrbitError;
    int32_t lHealthy;
    int32_t lUse1, lUse2;
    int32_t lValid;
};

struct ElevAzTableT {
    ElevAzEntryT aEntry[33]; // by satellite number; 0 unused
    double dMergeTime;
};

class CElevAzimuth {
public:
    static constexpr double MAX_AGE_S = 20.0;

    virtual ~CElevAzimuth();
    virtual CCalPositionTools* GetOwner() { return nullptr; }

    [[nodiscard]] int32_t init(bool createMutex);
    void cleanup();
    // The orbits of the orbit table are the ephemerides; a null station
    // position does nothing.
    int16_t update(int station, double time, uint16_t week, const POS::ORB::OrbitDataT& orbits,
                   const double* stationXyz);
    int16_t mergeStation(int station, const ElevAzTableT& source);
    void getStation(int station, ElevAzTableT* out);

private:
    void lock();
    void unlock();

    ElevAzTableT m_tables[2]{};
    BSS::TSK::MutexC* m_mutex = nullptr;
};

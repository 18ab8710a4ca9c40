#pragma once
// Position requests: the one periodic request that receives every position,
// up to 11 interpolated requests for one position at a given time each, and
// the engine's last position. The request objects belong to their
// registrants; their operations run with the requests lock held.
#include "Pos/Pos_Ctl/POS_Records.h"

namespace BSS::TSK {
class SubjectC;
}

class POS_CTL_CPeriodicPosRequest {
public:
    virtual ~POS_CTL_CPeriodicPosRequest() = default;
    // Wanted position interval in ms; 0 none.
    virtual unsigned long GetRate() = 0;
    virtual void NewPos(const POS_POINT& point) = 0;
    virtual void CalcFailed(BSS::TIM::GpsC epochOrStaticStart, BSS::TIM::GpsC staticDuration, bool deliveredInStatic) = 0;
};

class POS_CTL_CInterpolPosRequest {
public:
    virtual ~POS_CTL_CInterpolPosRequest() = default;
    // Seconds of week.
    virtual double GetReqTime() = 0;
    virtual void NewInterpolPos(const POS_POINT& point, double time) = 0;
    virtual void InterpolFailed() = 0;
};

[[nodiscard]] long POS_CTL_RegisterPosRequest(POS_CTL_CInterpolPosRequest* request);
[[nodiscard]] long POS_CTL_UnregisterPosRequest(POS_CTL_CInterpolPosRequest* request);
[[nodiscard]] long POS_CTL_RegisterPosRequest(POS_CTL_CPeriodicPosRequest* request);
[[nodiscard]] long POS_CTL_UnregisterPosRequest(POS_CTL_CPeriodicPosRequest* request);
[[nodiscard]] long POS_CTL_UpdatePosRequest(POS_CTL_CPeriodicPosRequest* request);
// Cartesian initial coordinates, used until the first computed position.
long POS_CTL_InitCoords(const POS_COORDS& coords);

namespace POS::CTL {

constexpr int INTERPOL_REQUESTS = 11;

enum PeriodicEventT : unsigned short { PERIODIC_REGISTERED = 0, PERIODIC_UNREGISTERED = 1, PERIODIC_CHANGED = 2 };

// Event: handle of a newly registered interpolated request.
BSS::TSK::SubjectC* getInterpolRequestSubject();
BSS::TSK::SubjectC* getPeriodicRequestSubject();

long initRequests();
long cleanupRequests();

// -1.0 for a stale handle or an empty slot.
double getRequestedTime(uint16_t handle);
// Both free the slot before answering; a stale handle is not answered.
[[nodiscard]] long deliverInterpolated(uint16_t handle, const POS_POINT& point, double time);
[[nodiscard]] long failInterpolated(uint16_t handle);
unsigned long getPeriodicRate();
void deliverPeriodic(const POS_POINT& point);
void failPeriodic(const BSS::TIM::GpsC& epochOrStaticStart, const BSS::TIM::GpsC& staticDuration, bool deliveredInStatic);
// RC_NA before initial coordinates or a computed position.
[[nodiscard]] long getLastPosition(POS_POINT* point, uint8_t* fresh);

} // namespace POS::CTL

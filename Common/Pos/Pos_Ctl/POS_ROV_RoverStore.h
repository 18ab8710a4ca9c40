#pragma once
// Rover store: the last 20 observation epochs of the own receiver and the
// static flag (a count of reasons why the antenna stands still).
#include "Pos/Pos_Ctl/POS_Records.h"

namespace BSS::TSK {
class SubjectC;
}

long POS_ROV_NewObservation(const POS_OBSERVATION& observation);
// Handle 0: the newest epoch.
[[nodiscard]] long POS_ROV_GetObservation(uint16_t handle, POS_OBSERVATION* observation);
[[nodiscard]] long POS_ROV_GetCostasCN0(uint16_t handle, POS_OBS_COSTAS_CN0 table[32]);
bool POS_ROV_GetStaticFlag();
[[nodiscard]] long POS_ROV_StartStaticMeasurement();
[[nodiscard]] long POS_ROV_StopStaticMeasurement();

namespace POS::ROV {

// Rover epoch hook of the firmware core; the store calls none.
class NewObservationHookC {
public:
    virtual ~NewObservationHookC() = default;
    virtual void newObservation(const POS_OBSERVATION& observation) = 0;
};

BSS::TSK::SubjectC* getObservationSubject();
// Told when the flag is raised (the first reason) or cleared (the last one
// gone).
BSS::TSK::SubjectC* getStaticFlagSubject();
constexpr unsigned short EV_STATIC_FLAG_CLEARED = 0;
constexpr unsigned short EV_STATIC_FLAG_RAISED = 1;

long init();
long cleanup();
// Every up must be paired with exactly one down.
void changeStaticCounter(bool up);

} // namespace POS::ROV

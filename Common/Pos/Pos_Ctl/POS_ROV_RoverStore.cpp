/*
 * Stores the receiver's epochs in a ring and tracks whether the antenna is static, all behind one
 * lock. POS_ROV_NewObservation stamps an epoch with the static flag and the start of the current
 * period, stores it and announces its handle; readers fetch it by that handle until the ring
 * overwrites the slot. Static measurements and other callers raise or lower one shared counter
 * through changeStaticCounter, and later epochs pick up the result.
 */
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"

#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"
#include "os/DeferredWakes.h"

#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;

namespace {

constexpr int ROVER_STORE_RING = 20;

struct RoverStoreT {
    BSS::TSK::MutexC lock;
    uint8_t staticCounter = 0;
    // Time of the last change between static and moving, in either direction, or of init.
    POS_GPS_TIME staticStart;
    POS_OBSERVATION epochs[ROVER_STORE_RING]{};
    uint8_t sequence[ROVER_STORE_RING]{};
    uint8_t newest = 0;
    uint8_t measurementCount = 0;
};

RoverStoreT& store()
{
    static RoverStoreT s;
    return s;
}

BSS::TSK::SubjectC g_observationSubject;
BSS::TSK::SubjectC g_staticFlagSubject;

// Lock held; the slot of a handle or -1.
int roverSlotOf(const RoverStoreT& s, uint16_t handle)
{
    // Handle 0 is free for this use because stored epochs have sequences from 1 up. Before the
    // first epoch the sequence is still 0 and there is nothing to return.
    if (handle == 0) {
        return s.sequence[s.newest] != 0 ? s.newest : -1;
    }
    const int slot = handle & 0xFF;
    // The test against 256 refuses sequence 0, which would otherwise match a slot that was never
    // filled.
    if (slot >= ROVER_STORE_RING || handle < 256 || (handle >> 8) != s.sequence[slot]) {
        return -1;
    }
    return slot;
}

} // namespace

namespace POS::ROV {

BSS::TSK::SubjectC* getObservationSubject() { return &g_observationSubject; }
BSS::TSK::SubjectC* getStaticFlagSubject() { return &g_staticFlagSubject; }

long init()
{
    RoverStoreT& s = store();
    GuardC guard(s.lock);
    for (POS_OBSERVATION& epoch : s.epochs) {
        epoch = POS_OBSERVATION{};
    }
    std::memset(s.sequence, 0, sizeof s.sequence);
    s.newest = 0;
    s.staticCounter = 0;
    s.measurementCount = 0;
    s.staticStart = BSS::TIM::GpsC::getCurrentTime();
    return RC_OK;
}

long cleanup() { return RC_OK; }

void changeStaticCounter(bool up)
{
    RoverStoreT& s = store();
    GuardC guard(s.lock);
    const uint8_t before = s.staticCounter;
    // Only the steps 0 to 1 and 1 to 0 change the flag and restart the period. An unpaired down at
    // 0 would wrap to 255 and read as static without any event.
    s.staticCounter = static_cast<uint8_t>(up ? before + 1 : before - 1);
    if ((up && before == 0) || (!up && before == 1)) {
        s.staticStart = BSS::TIM::GpsC::getCurrentTime();
        g_staticFlagSubject.notify(up ? EV_STATIC_FLAG_RAISED : EV_STATIC_FLAG_CLEARED, 0);
    }
}

} // namespace POS::ROV

long POS_ROV_NewObservation(const POS_OBSERVATION& observation)
{
    RoverStoreT& s = store();
    // The position task, woken by the announcement under the lock, starts
    // once the lock is let go (it reads the epoch under the same lock).
    OS::DeferredWakesC wakesAfterTheLock;
    // Declared after the deferred wakes so that it is destroyed first: the lock is released, then
    // the wakes run.
    GuardC guard(s.lock);
    // The ring fills downwards: after init the first epoch goes to slot 19 with handle 0x0113, the
    // next to slot 18. Twenty epochs later slot 19 is reused with sequence 2 and the first handle
    // is stale.
    s.newest = static_cast<uint8_t>(s.newest == 0 ? ROVER_STORE_RING - 1 : s.newest - 1);
    POS_OBSERVATION& stored = s.epochs[s.newest];
    stored = observation;
    // Moves the start back when the epoch is older than it, so the start stamped on such an epoch
    // is not later than the epoch itself.
    if (observation.kind != 0 && observation.kind != 20 && observation.time.getWeek() != 0 &&
        observation.time < s.staticStart) {
        s.staticStart = observation.time;
    }
    // Replaces whatever aux_time and static bit the caller passed in.
    stored.aux_time = s.staticStart;
    stored.status = static_cast<uint8_t>((stored.status & ~1u) | (s.staticCounter != 0 ? 1u : 0u));
    uint8_t& sequence = s.sequence[s.newest];
    sequence = static_cast<uint8_t>(sequence == 255 ? 1 : sequence + 1);
    g_observationSubject.notify(static_cast<unsigned short>(sequence << 8 | s.newest), 0);
    return RC_OK;
}

long POS_ROV_GetObservation(uint16_t handle, POS_OBSERVATION* observation)
{
    RoverStoreT& s = store();
    GuardC guard(s.lock);
    const int slot = roverSlotOf(s, handle);
    if (slot < 0) {
        return RC_NA;
    }
    *observation = s.epochs[slot];
    return RC_OK;
}

long POS_ROV_GetCostasCN0(uint16_t handle, POS_OBS_COSTAS_CN0 table[32])
{
    RoverStoreT& s = store();
    GuardC guard(s.lock);
    const int slot = roverSlotOf(s, handle);
    if (slot < 0) {
        return RC_NA;
    }
    POS::UTI::trackingTable(s.epochs[slot], table);
    return RC_OK;
}

bool POS_ROV_GetStaticFlag()
{
    RoverStoreT& s = store();
    GuardC guard(s.lock);
    return s.staticCounter != 0;
}

long POS_ROV_StartStaticMeasurement()
{
    RoverStoreT& s = store();
    {
        GuardC guard(s.lock);
        if (s.measurementCount == 255) {
            return RC_NOTOK;
        }
        ++s.measurementCount;
    }
    POS::ROV::changeStaticCounter(true);
    return RC_OK;
}

long POS_ROV_StopStaticMeasurement()
{
    RoverStoreT& s = store();
    {
        GuardC guard(s.lock);
        // Measurements are counted apart from the static counter, so a stop without a start cannot
        // take away a reason raised by someone else.
        if (s.measurementCount == 0) {
            return RC_NA;
        }
        --s.measurementCount;
    }
    POS::ROV::changeStaticCounter(false);
    return RC_OK;
}

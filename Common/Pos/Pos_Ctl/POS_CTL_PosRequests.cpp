/*
 * Keeps the registered position requests and the last position in one static record behind a
 * single lock. Registering an interpolated request puts it in a free slot and notifies a subject
 * with a handle made of sequence and slot; the handle is later used to read the wanted time and to
 * deliver or fail the request, which empties the slot. Periodic results go straight to the
 * periodic request, if there is one, and also feed the last position. initRequests empties the
 * whole record, so requests have to be registered after it.
 */
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"

#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"

using namespace CPI;
using BSS::TSK::GuardC;
using POS::CTL::INTERPOL_REQUESTS;

namespace {

enum LastStateT : uint8_t { LAST_NONE = 0, LAST_INITIAL = 1, LAST_COMPUTED = 2 };

struct RequestsT {
    BSS::TSK::MutexC lock;
    POS_CTL_CPeriodicPosRequest* periodic = nullptr;
    POS_CTL_CInterpolPosRequest* interpol[INTERPOL_REQUESTS] = {};
    // High byte of a slot's handle. It moves on at each registration and stays when the slot is
    // emptied, so an old handle no longer matches once the slot is reused, until the count has
    // gone round its 255 values.
    uint8_t sequence[INTERPOL_REQUESTS] = {};
    POS_POINT last{};
    uint8_t lastState = LAST_NONE;
    // 1 while the latest calculation gave a position. A failed one sets it to 0 but leaves last in
    // place, so readers still get the older position, marked as not fresh.
    uint8_t lastFresh = 0;
};

RequestsT& requests()
{
    static RequestsT r;
    return r;
}

BSS::TSK::SubjectC g_interpolSubject;
BSS::TSK::SubjectC g_periodicSubject;

// Lock held; the request's slot or -1 when the handle is stale.
int slotOf(const RequestsT& r, uint16_t handle)
{
    // Low byte slot, high byte sequence: handle 0x0203 means slot 3 and matches while that slot is
    // filled and its sequence is 2.
    const int slot = handle & 0xFF;
    if (slot >= INTERPOL_REQUESTS || r.interpol[slot] == nullptr || r.sequence[slot] != (handle >> 8)) {
        return -1;
    }
    return slot;
}

} // namespace

long POS_CTL_RegisterPosRequest(POS_CTL_CInterpolPosRequest* request)
{
    if (request == nullptr) {
        return RC_NOTOK;
    }
    RequestsT& r = requests();
    GuardC guard(r.lock);
    for (int slot = 0; slot < INTERPOL_REQUESTS; ++slot) {
        if (r.interpol[slot] == nullptr) {
            r.interpol[slot] = request;
            // 255 is followed by 1, so a registered request never has sequence 0. Slot and
            // sequence are both set before the notify, because the handle must resolve for whoever
            // receives it.
            r.sequence[slot] = static_cast<uint8_t>(r.sequence[slot] == 255 ? 1 : r.sequence[slot] + 1);
            g_interpolSubject.notify(static_cast<unsigned short>(r.sequence[slot] << 8 | slot), 0);
            return RC_OK;
        }
    }
    return RC_OVERFLOW;
}

long POS_CTL_UnregisterPosRequest(POS_CTL_CInterpolPosRequest* request)
{
    if (request == nullptr) {
        return RC_NA;
    }
    RequestsT& r = requests();
    GuardC guard(r.lock);
    // Clears the first match only: a request registered twice holds two slots and takes two calls.
    for (POS_CTL_CInterpolPosRequest*& slot : r.interpol) {
        if (slot == request) {
            slot = nullptr;
            return RC_OK;
        }
    }
    return RC_NA;
}

long POS_CTL_RegisterPosRequest(POS_CTL_CPeriodicPosRequest* request)
{
    if (request == nullptr) {
        return RC_NOTOK;
    }
    RequestsT& r = requests();
    GuardC guard(r.lock);
    // Replaces an earlier periodic request without calling it; unregister and update then answer
    // the earlier one with RC_NA.
    r.periodic = request;
    g_periodicSubject.notify(POS::CTL::PERIODIC_REGISTERED, 0);
    return RC_OK;
}

long POS_CTL_UnregisterPosRequest(POS_CTL_CPeriodicPosRequest* request)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    if (request == nullptr || request != r.periodic) {
        return RC_NA;
    }
    r.periodic = nullptr;
    g_periodicSubject.notify(POS::CTL::PERIODIC_UNREGISTERED, 0);
    return RC_OK;
}

long POS_CTL_UpdatePosRequest(POS_CTL_CPeriodicPosRequest* request)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    if (request == nullptr || request != r.periodic) {
        return RC_NA;
    }
    g_periodicSubject.notify(POS::CTL::PERIODIC_CHANGED, 0);
    return RC_OK;
}

long POS_CTL_InitCoords(const POS_COORDS& coords)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    // Initial coordinates may replace earlier initial ones but not a computed position, which
    // stays until initRequests.
    if (r.lastState != LAST_COMPUTED) {
        r.last = POS_POINT{};
        r.last.valid1 = POS_V1_COORDS;
        r.last.status = 0x0C00;
        r.last.solution = POS_SOL_GIVEN_COORDS;
        r.last.coords = coords;
        r.lastState = LAST_INITIAL;
        r.lastFresh = 0;
    }
    return RC_OK;
}

namespace POS::CTL {

BSS::TSK::SubjectC* getInterpolRequestSubject() { return &g_interpolSubject; }
BSS::TSK::SubjectC* getPeriodicRequestSubject() { return &g_periodicSubject; }

long initRequests()
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    r.periodic = nullptr;
    for (int i = 0; i < INTERPOL_REQUESTS; ++i) {
        r.interpol[i] = nullptr;
        r.sequence[i] = 0;
    }
    r.last = POS_POINT{};
    r.lastState = LAST_NONE;
    r.lastFresh = 0;
    return RC_OK;
}

long cleanupRequests() { return RC_OK; }

double getRequestedTime(uint16_t handle)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    const int slot = slotOf(r, handle);
    return slot < 0 ? -1.0 : r.interpol[slot]->GetReqTime();
}

long deliverInterpolated(uint16_t handle, const POS_POINT& point, double time)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    const int slot = slotOf(r, handle);
    if (slot < 0) {
        return RC_NA;
    }
    POS_CTL_CInterpolPosRequest* request = r.interpol[slot];
    // Emptied before the call, so one registration gets at most one answer and the handle is
    // already stale while the request's own code runs.
    r.interpol[slot] = nullptr;
    request->NewInterpolPos(point, time);
    return RC_OK;
}

long failInterpolated(uint16_t handle)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    const int slot = slotOf(r, handle);
    if (slot < 0) {
        return RC_NA;
    }
    POS_CTL_CInterpolPosRequest* request = r.interpol[slot];
    r.interpol[slot] = nullptr;
    request->InterpolFailed();
    return RC_OK;
}

unsigned long getPeriodicRate()
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    return r.periodic != nullptr ? r.periodic->GetRate() : 0;
}

void deliverPeriodic(const POS_POINT& point)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    r.last = point;
    r.lastState = LAST_COMPUTED;
    r.lastFresh = 1;
    if (r.periodic != nullptr) {
        r.periodic->NewPos(point);
    }
}

void failPeriodic(const BSS::TIM::GpsC& epochOrStaticStart, const BSS::TIM::GpsC& staticDuration, bool deliveredInStatic)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    r.lastFresh = 0;
    if (r.periodic != nullptr) {
        r.periodic->CalcFailed(epochOrStaticStart, staticDuration, deliveredInStatic);
    }
}

long getLastPosition(POS_POINT* point, uint8_t* fresh)
{
    RequestsT& r = requests();
    GuardC guard(r.lock);
    // The two outputs are left untouched in this case.
    if (r.lastState == LAST_NONE) {
        return RC_NA;
    }
    *point = r.last;
    *fresh = r.lastFresh;
    return RC_OK;
}

} // namespace POS::CTL

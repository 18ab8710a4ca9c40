/*
 * Gives access to the CMR receiving chain held in the locals object: the setters pass the reader
 * and the processing options into it, and the getters report the reference station's last battery,
 * memory and logging state. That state arrives through storeStatus, in one slot per kind of
 * message. Setters, getters and storeStatus take the same mutex, so a getter does not see a
 * half-written status.
 */
#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>

namespace CDV::REL {

CMRInControllerLocalsC::CMRInControllerLocalsC() : m_chain(m_port, this) {}

CMRInControllerLocalsC::~CMRInControllerLocalsC() = default;

void CMRInControllerLocalsC::storeStatus(const CMRStationStatusT& status)
{
    // Kind 1 replaces the CMR slot, any other kind the own slot, so neither kind erases the other.
    BSS::TSK::GuardC guard(m_mutex);
    (status.kind == 1 ? m_cmrStatus : m_ownStatus) = status;
}

CMRInControllerC::CMRInControllerC() : CMRInControllerC(new CMRInControllerLocalsC) {}

// The base class and this one work on the same locals object; m_poCmrLocals keeps the derived type
// for the CMR members.
CMRInControllerC::CMRInControllerC(CMRInControllerLocalsC* locals) : RtmeInControllerC(locals), m_poCmrLocals(locals)
{
    if (m_poCmrLocals == nullptr) {
        SYS_PANIC("m_poCmrLocals != 0", 0, 0);
    }
}

void CMRInControllerC::setCMRReader(CIO::CMR::CMRReaderC* reader)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    m_poCmrLocals->m_chain.setSource(reader);
}

void CMRInControllerC::SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    m_poCmrLocals->m_chain.m_hiDecoder.SetRefStnAcceptance(acceptance);
}

void CMRInControllerC::SetIonoCorrectionApplied(bool applied)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    m_poCmrLocals->m_chain.m_processor.setIonoCorrectionApplied(applied);
}

long CMRInControllerC::getRtmeInReferenceBatteryStatus(BatteryStatusArvenaReferenceT* status)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    // Until a status of kind 2 has been stored the answer is RC_NA and the output stays untouched.
    // The argument type alone decides which slot is asked.
    if (m_poCmrLocals->m_ownStatus.kind != 2) {
        return CPI::RC_NA;
    }
    *status = m_poCmrLocals->m_ownStatus.battery;
    return CPI::RC_OK;
}

long CMRInControllerC::getRtmeInReferenceBatteryStatus(BatteryStatusCMRReferenceT* status)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    if (m_poCmrLocals->m_cmrStatus.kind != 1) {
        return CPI::RC_NA;
    }
    status->bLowBattery = m_poCmrLocals->m_cmrStatus.lowBattery;
    return CPI::RC_OK;
}

long CMRInControllerC::getRtmeInReferenceMemoryStatus(MemoryStatusArvenaReferenceT* status)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    if (m_poCmrLocals->m_ownStatus.kind != 2) {
        return CPI::RC_NA;
    }
    *status = m_poCmrLocals->m_ownStatus.memory;
    return CPI::RC_OK;
}

long CMRInControllerC::getRtmeInReferenceMemoryStatus(MemoryStatusCMRReferenceT* status)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    if (m_poCmrLocals->m_cmrStatus.kind != 1) {
        return CPI::RC_NA;
    }
    status->bLowMemory = m_poCmrLocals->m_cmrStatus.lowMemory;
    return CPI::RC_OK;
}

long CMRInControllerC::getRtmeInReferenceLoggingRate(unsigned long* rateMs)
{
    BSS::TSK::GuardC guard(m_poCmrLocals->m_mutex);
    // A rate of 0xFFFF counts as no rate, even when the rest of the status is present.
    if (m_poCmrLocals->m_ownStatus.kind != 2 || m_poCmrLocals->m_ownStatus.loggingRateMs == 0xFFFF) {
        return CPI::RC_NA;
    }
    *rateMs = m_poCmrLocals->m_ownStatus.loggingRateMs;
    return CPI::RC_OK;
}

} // namespace CDV::REL

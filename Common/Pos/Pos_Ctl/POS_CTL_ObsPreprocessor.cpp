/*
 * Keeps one station's latest epoch in a private record: NewObs converts an observation into
 * station form and runs the preprocessing over it, GetObs calls predict on that station and
 * converts it back. The slot state lives as long as the record and so carries over from epoch to
 * epoch. A mutex serialises the three calls, and without a record each of them returns RC_NOTOK.
 */
#include "Pos/Pos_Ctl/POS_CTL_ObsPreprocessor.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <new>

using namespace CPI;
using BSS::TSK::GuardC;

struct POS_CTL_OBS_PREPROCESSOR::RecordT {
    explicit RecordT(const char* name) : preprocessing(nullptr, 0, name) { POS::CTL::initSlotState(&slots); }

    uint8_t has_obs = 0;
    POS::CTL::StationObsT station{};
    POS::CTL::ObsFrameT frame{};
    POS::CTL::SlotStateT slots{};
    CPreProcessing preprocessing;
};

POS_CTL_OBS_PREPROCESSOR::POS_CTL_OBS_PREPROCESSOR(const char* name, long* rc)
    : m_mutex(std::make_unique<BSS::TSK::MutexC>())
{
    m_record = new (std::nothrow) RecordT(name);
    // A preprocessing object that reports a construction error is dropped with its record, so a
    // null m_record is the one sign of failure the other methods have to test.
    if (m_record != nullptr && m_record->preprocessing.constructionResult() != 0) {
        delete m_record;
        m_record = nullptr;
    }
    *rc = m_record != nullptr ? RC_OK : RC_NOMEMORY;
}

POS_CTL_OBS_PREPROCESSOR::~POS_CTL_OBS_PREPROCESSOR() { delete m_record; }

long POS_CTL_OBS_PREPROCESSOR::NewObs(const POS_OBSERVATION& observation)
{
    if (m_record == nullptr) {
        return RC_NOTOK;
    }
    GuardC guard(*m_mutex);
    const long rc =
        POS::CTL::observationToStation(&m_record->slots, observation, false, &m_record->station, &m_record->frame);
    m_record->has_obs = 1;
    m_record->preprocessing.preprocess(&m_record->station);
    return rc;
}

long POS_CTL_OBS_PREPROCESSOR::GetObs(POS_OBSERVATION* observation)
{
    if (m_record == nullptr) {
        return RC_NOTOK;
    }
    GuardC guard(*m_mutex);
    // Nothing can be predicted before the first NewObs has filled station and frame.
    if (m_record->has_obs == 0) {
        return RC_NA;
    }
    m_record->preprocessing.predict(&m_record->station, false);
    const uint8_t selector = 0;
    const long rc =
        POS::CTL::stationToObservations(&m_record->station, m_record->frame, &selector, 1, observation);
    if (rc != RC_OK) {
        SYS_PANIC("RetVal == RC_OK:%lx, %lx", rc, 0);
    }
    return rc;
}

long POS_CTL_OBS_PREPROCESSOR::SetSmoothingInterval(uint32_t milliseconds)
{
    if (m_record == nullptr) {
        return RC_NOTOK;
    }
    GuardC guard(*m_mutex);
    PreProcConfigT config;
    m_record->preprocessing.getConfiguration(&config);
    // The integer division keeps whole seconds only: 2500 ms becomes a window of 2.0.
    config.dWindow = milliseconds <= 1 ? -1.0 : static_cast<double>(milliseconds / 1000);
    config.lDualMode = milliseconds == 1 ? 0 : 3;
    m_record->preprocessing.setConfiguration(config);
    return RC_OK;
}

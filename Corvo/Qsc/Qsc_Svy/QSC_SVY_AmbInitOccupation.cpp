/*
 * Runs an ambiguity initialisation on the position engine and turns its outcome into one result
 * value. A start sets the result to running and starts the engine; incoming positions or the
 * engine's report then settle it, and tryAutoStop is called when the occupation may end. Both
 * kinds can refuse a normal stop because of raw data, and both turn a still running result into
 * stopped. m_lock guards the result and the known point, and setResult and getResult take it
 * themselves.
 */
#include "Qsc/Qsc_Svy/QSC_SVY_AmbInitOccupation.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

#include <algorithm>

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_OK;

namespace {
// Engine results of a known-point initialisation.
constexpr unsigned char ENGINE_SUCCEEDED = 3;
constexpr unsigned char ENGINE_FAILED = 4;
} // namespace

unsigned char AmbInitOccupationC::getInitResult(POS::PositionC*, POS::GPSMeasDataC*)
{
    return getResult();
}

void AmbInitOccupationC::setResult(uint8_t result)
{
    GuardC guard(m_lock);
    m_result = result;
}

uint8_t AmbInitOccupationC::getResult()
{
    GuardC guard(m_lock);
    return m_result;
}

long StaticAmbInitOccupationC::onStart()
{
    // Set before the engine starts, so a quick success cannot be overwritten by the running state.
    setResult(RESULT_RUNNING);
    SYS_PANIC_UNLESS_OK(POS_CTL_StartStaticAmbInit());
    return RC_OK;
}

void StaticAmbInitOccupationC::onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    storeOnUserRate(position, meas);
    // A phase position with fixed ambiguities is the sign of success; other positions are stored
    // but leave the result alone.
    if (static_cast<int32_t>(position.getCoordinateClass()) == CSC::CLASS_PHASE &&
        static_cast<int32_t>(position.getCoordinateSubClass()) == CSC::SUBCLASS_FIXED) {
        setResult(RESULT_SUCCEEDED);
        tryAutoStop();
    }
}

// Gives the automatic stop another chance after data has been stored, once the result is settled.
void StaticAmbInitOccupationC::onObsStored(bool stored)
{
    if (stored && getResult() != RESULT_RUNNING) {
        tryAutoStop();
    }
}

long StaticAmbInitOccupationC::onStop(bool abort)
{
    // A refused stop returns before anything changes, so the engine keeps running and the stop can
    // be asked for again. An abort skips this test.
    if (!abort && getController() != nullptr && getController()->rawDataRefusesStop()) {
        return RC_OCC_STOP_REFUSED;
    }
    SYS_PANIC_UNLESS_OK(POS_CTL_StopStaticAmbInit());
    const uint8_t result = getResult();
    if (result != RESULT_SUCCEEDED && result != RESULT_FAILED) {
        setResult(RESULT_STOPPED);
    }
    return RC_OK;
}

KnownAmbInitOccupationC::KnownAmbInitOccupationC()
{
    setAutoStop(true);
}

void KnownAmbInitOccupationC::setKnownPosition(const ODM::PositionC& position, float antennaHeight, bool vertical,
                                               const char16_t* pointId, unsigned long dbId)
{
    GuardC guard(m_lock);
    m_known = position;
    m_antennaHeight = antennaHeight;
    m_vertical = vertical;
    m_dbId = dbId;
    std::fill(std::begin(m_pointId), std::end(m_pointId), u'\0');
    // Copies at most 16 characters into the cleared 17-element field, so a 20-character ID keeps
    // its first 16 and the end stays zero. A null ID gives an empty name.
    for (unsigned i = 0; pointId != nullptr && i < POINT_ID_LENGTH && pointId[i] != 0; ++i) {
        m_pointId[i] = pointId[i];
    }
    m_knownSet = true;
}

// Hands the known point to the engine ahead of onStart. Without a setKnownPosition call it returns
// RC_NA and the engine is not touched.
long KnownAmbInitOccupationC::beforeStart()
{
    setResult(RESULT_RUNNING);
    POS_POINT point{};
    {
        GuardC guard(m_lock);
        if (!m_knownSet) {
            return RC_NA;
        }
        CSC::convertPositionToPoint(m_known, point);
        point.ant_height = m_antennaHeight;
        point.ant_height_kind = m_vertical ? 0 : 1;
        point.valid1 |= POS_V1_ANT_HEIGHT | POS_V1_NAME;
        std::copy(std::begin(m_pointId), std::end(m_pointId), point.name);
        point.db_id = static_cast<uint32_t>(m_dbId);
    }
    POS_ANT_OFFSET offset{};
    // The offsets are optional: if they cannot be read, they stay zero and the radius is not
    // flagged valid.
    if (POS_CTL_GetAntennaOffset(&offset) == RC_OK) {
        point.ant_vert_offset = offset.vert_offset;
        point.ant_radius = offset.horz_offset;
        point.valid3 |= POS_V3_ANT_RADIUS;
    }
    SYS_PANIC_UNLESS_OK(POS_CTL_SetKnownInitPos(point));
    return RC_OK;
}

long KnownAmbInitOccupationC::onStart()
{
    const long timeout = getTimeout();
    // -1 is passed on only together with automatic stop; -1 without it gives 0, as do 0 and other
    // negative values, while 30 stays 30.
    const int32_t limit = (timeout == -1 && getAutoStop()) ? -1 : (timeout > 0 ? static_cast<int32_t>(timeout) : 0);
    return POS_CTL_StartKnownPntAmbInit(limit);
}

void KnownAmbInitOccupationC::onAmbInitDone(unsigned char, unsigned char result)
{
    setResult(result == ENGINE_SUCCEEDED ? RESULT_SUCCEEDED : RESULT_FAILED);
    // Only the engine's failure code tries to stop at once. After a success the occupation goes on
    // until a position with a static count arrives or an observation is stored.
    if (result == ENGINE_FAILED) {
        tryAutoStop();
    }
}

void KnownAmbInitOccupationC::onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    storeOnUserRate(position, meas);
    if (meas.m_ulStaticCount != 0 && getResult() != RESULT_RUNNING) {
        tryAutoStop();
    }
}

void KnownAmbInitOccupationC::onObsStored(bool stored)
{
    if (stored && getResult() != RESULT_RUNNING) {
        tryAutoStop();
    }
}

long KnownAmbInitOccupationC::onStop(bool abort)
{
    if (!abort && getController() != nullptr && getController()->rawDataRefusesStop()) {
        return RC_OCC_STOP_REFUSED;
    }
    SYS_PANIC_UNLESS_OK(POS_CTL_StopKnownPntAmbInit());
    // Keeps a success or failure that was already reported; just an unfinished run becomes
    // stopped.
    if (getResult() == RESULT_RUNNING) {
        setResult(RESULT_STOPPED);
    }
    return RC_OK;
}

} // namespace QSC::SVY

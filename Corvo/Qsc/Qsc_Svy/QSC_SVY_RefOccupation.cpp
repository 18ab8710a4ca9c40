/*
 * Turns a known position and its station texts into the engine's reference record and has
 * corrections sent while the occupation runs. The setters keep their values under m_lock;
 * beforeStart() builds the record from them, so a change made after preparation waits for the next
 * one. onStart() then connects the outputs and switches the engine to reference mode, and onStop()
 * undoes both in reverse order.
 */
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

#include <algorithm>
#include <cstring>

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

// Source of the reference output's station name: this occupation (the
// correction inputs mark theirs 2 and 3).
constexpr uint8_t NAME_OF_OCCUPATION = 1;

} // namespace

long RefOccupationC::setRefOutPosition(const ODM::PositionC& position, float antennaHeight, bool vertical)
{
    // Checked before anything is stored, so a refused position leaves the earlier one in force.
    const ODM::CoordinateReferenceSystemC& crs = position.getCRS();
    if (static_cast<int32_t>(crs.getSystemKind()) != 2 || static_cast<int32_t>(crs.getDatumKind()) != 0 ||
        static_cast<int32_t>(crs.getHeightKind()) != 1) {
        return RC_NOTOK;
    }
    GuardC guard(m_lock);
    m_outputPosition = position;
    m_antennaHeight = antennaHeight;
    m_vertical = vertical;
    m_outputSet = true;
    return RC_OK;
}

long RefOccupationC::getRefOutPosition(ODM::PositionC& position, float& antennaHeight, bool& vertical)
{
    GuardC guard(m_lock);
    if (!m_outputSet) {
        return RC_NA;
    }
    position = m_outputPosition;
    antennaHeight = m_antennaHeight;
    vertical = m_vertical;
    return RC_OK;
}

long RefOccupationC::setDbInfo(unsigned long dbId, const char16_t* pointId)
{
    GuardC guard(m_lock);
    m_dbId = dbId;
    // Clearing the whole array first ends the text with a zero: at most 17 of its 18 characters
    // are filled. A null pointId therefore leaves an empty id, which clearDbInfo() relies on.
    std::fill(std::begin(m_pointId), std::end(m_pointId), u'\0');
    for (unsigned i = 0; pointId != nullptr && i < POINT_ID_LENGTH && pointId[i] != 0; ++i) {
        m_pointId[i] = pointId[i];
    }
    return RC_OK;
}

// The caller's buffer must hold 18 characters, as the whole array is copied whatever the length of
// the id.
long RefOccupationC::getPointId(char16_t* pointId)
{
    if (pointId == nullptr) {
        return RC_NOTOK;
    }
    GuardC guard(m_lock);
    std::copy(std::begin(m_pointId), std::end(m_pointId), pointId);
    return RC_OK;
}

void RefOccupationC::clearDbInfo()
{
    setDbInfo(0, nullptr);
}

long RefOccupationC::setCMRExtraInfo(const RefCMRExtraInfoT& info)
{
    GuardC guard(m_lock);
    m_cmr = info;
    m_cmrSet = true;
    return RC_OK;
}

long RefOccupationC::getCMRExtraInfo(RefCMRExtraInfoT* info)
{
    if (!m_cmrSet || info == nullptr) {
        return RC_NA;
    }
    *info = m_cmr;
    return RC_OK;
}

// The texts stay, but beforeStart() and getCMRExtraInfo() ignore them once the flag is down.
void RefOccupationC::clearCMRExtraInfo()
{
    GuardC guard(m_lock);
    m_cmrSet = false;
}

long RefOccupationC::setRTCM3ExtraInfo(const RefRTCM3ExtraInfoT& info)
{
    GuardC guard(m_lock);
    m_rtcm3 = info;
    m_rtcm3Set = true;
    return RC_OK;
}

void RefOccupationC::clearRTCM3ExtraInfo()
{
    GuardC guard(m_lock);
    m_rtcm3Set = false;
}

long RefOccupationC::beforeStart()
{
    POS_REF_POINT record{};
    {
        GuardC guard(m_lock);
        // Without a position, start() and startAt() end here, before the running flag is set or a
        // timer armed.
        if (!m_outputSet) {
            return RC_NA;
        }
        CSC::convertPositionToPoint(m_outputPosition, record.point);
        record.point.ant_height = m_antennaHeight;
        record.point.ant_height_kind = m_vertical ? 0 : 1;
        record.point.valid1 |= POS_V1_ANT_HEIGHT;
        // Either part is enough to mark the name valid, so a database id without text goes out
        // with an empty name.
        if (m_dbId != 0 || m_pointId[0] != 0) {
            std::copy(std::begin(m_pointId), std::begin(m_pointId) + RefOccupationC::POINT_ID_LENGTH,
                      record.point.name);
            record.point.db_id = static_cast<uint32_t>(m_dbId);
            record.point.valid1 |= POS_V1_NAME;
        }
        if (m_cmrSet) {
            // The long id names the station in the CMR description; the
            // engine keeps the first 4 characters of the short id as its code.
            std::memcpy(record.station_name, m_cmr.longId, sizeof m_cmr.longId - 1);
            record.has_name = m_cmr.longId[0] != 0 ? NAME_OF_OCCUPATION : 0;
            std::memcpy(record.station_code, m_cmr.shortId, sizeof record.station_code);
            std::memcpy(record.code_text, m_cmr.code, sizeof record.code_text);
            record.ref_flags = (m_cmr.flag1 || m_cmr.flag2) ? 3 : 1;
        }
        if (m_rtcm3Set) {
            record.itrf_valid = 1;
            record.itrf_year = static_cast<uint8_t>(m_rtcm3.value);
        }
    }
    POS_ANT_OFFSET offset{};
    // The offset is optional: if it cannot be read, its fields stay 0, the valid bit stays clear
    // and the preparation goes on.
    if (POS_CTL_GetAntennaOffset(&offset) == RC_OK) {
        record.point.ant_vert_offset = offset.vert_offset;
        record.point.ant_radius = offset.horz_offset;
        record.point.valid3 |= POS_V3_ANT_RADIUS;
    }
    return POS_REF_SetOutPosition(record);
}

long RefOccupationC::onStart()
{
    // If the slot is not held, this fails before the engine is switched to reference mode.
    if (const long rc = getController()->setRefOutput(this, true); rc != RC_OK) {
        return rc;
    }
    return POS_REF_EnforceRefMode(true);
}

// Ignores the abort flag and has no way to refuse, so stop() of a running reference occupation
// goes through.
long RefOccupationC::onStop(bool)
{
    POS_REF_EnforceRefMode(false);
    // Refused only to an occupation without the slot, whose outputs are not its to detach.
    (void)getController()->setRefOutput(this, false);
    return RC_OK;
}

} // namespace QSC::SVY

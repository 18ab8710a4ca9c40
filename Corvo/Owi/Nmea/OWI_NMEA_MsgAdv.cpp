/*
 * Runs a repeating 20-step cycle in which one group message drives three member messages and sends
 * nothing from its own output. Each request to the group picks the members due at the current
 * counter, tells the position member whether it must send, requests it and advances the counter.
 * On unforced steps the position member decides for itself, by comparing its record with the last
 * position that went out. A failing satellite request ends the step before the position is tried.
 */
#include "Owi/Nmea/OWI_NMEA_MsgAdv.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_SubController.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <cmath>

namespace OWI::NMEA {

namespace {

// Worst three-dimensional coordinate quality reported, and the distance
// the rover must move for an unforced position sentence (metres).
constexpr double MAX_QUALITY_M = 10.0;
constexpr double MIN_MOVE_M = 10.0;
// The cycle: 20 steps; a GGA every 5, the position forced every 5 from
// step 2, the satellites at step 0.
constexpr uint16_t CYCLE = 20;
constexpr uint16_t EVERY = 5;
constexpr uint16_t FORCED_FROM = 2;
// The members' rate code when the group is re-rated: 3 s.
constexpr unsigned char MEMBER_RATE = 6;

} // namespace

MsgAdv110C::MsgAdv110C(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active)
    : MsgGGQC(msgId, rate, subController, active)
{
    m_preferGridHeight = false;
}

long MsgAdv110C::output()
{
    const SurveyRecordT& r = getRecord();
    // A record without a valid quality counts as 0 and passes the limit; exactly 10.0 passes too.
    const double quality = r.dopOrQualityValid ? r.dopOrQuality : 0.0;
    if (!isActive() || !r.valid || quality > MAX_QUALITY_M) {
        return CPI::RC_OK;
    }
    if (!m_force) {
        // With nothing sent yet there is no point to measure from, so the first position has to be
        // a forced one; in the group's cycle that is step 2.
        if (!m_lastValid) {
            return CPI::RC_OK;
        }
        const POS_COORDS from{{m_last[0], m_last[1], m_last[2]}};
        const POS_COORDS to{{r.first, r.second, r.height}};
        POS_PNT_HORZ_OFFSET offset{};
        float rise = 0.0f;
        // The distance is horizontal and runs from the last sent position, not from the previous
        // step: at 4 m a step, 4 and 8 m stay silent and 12 m is sent. If the offsets cannot be
        // computed, nothing is sent until a forced step.
        if (POS_UTI_CalcOffsets(from, to, &offset, &rise) != CPI::RC_OK ||
            std::hypot(static_cast<double>(offset.east), static_cast<double>(offset.north)) <= MIN_MOVE_M) {
            return CPI::RC_OK;
        }
    }
    const long result = sentResult(false, encodeADV110(getTextEncoder(), r));
    // A failed send keeps the old reference, so later steps still measure from a position that
    // went out.
    if (result == CPI::RC_OK) {
        m_last[0] = r.first;
        m_last[1] = r.second;
        m_last[2] = r.height;
        m_lastValid = true;
    }
    return result;
}

MsgAdv120C::MsgAdv120C(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active)
    : MsgSatelliteVisibilityC(false, msgId, rate, subController, active)
{
}

long MsgAdv120C::output()
{
    if (!isActive() || getRecord().count == 0) {
        return CPI::RC_OK;
    }
    return sentResult(false, encodeADV120(getSubController()->getTextEncoder(), getRecord()));
}

MsgAdvC::MsgAdvC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active)
    : MsgBaseC(false, msgId, rate, subController, active), m_adv110(msgId, rate, subController, active),
      m_adv120(msgId, rate, subController, active), m_gga(msgId, rate, subController, active)
{
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgAdvC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgAdvC>(setup.msgId, setup.rate, setup.subController, setup.active);
}

long MsgAdvC::request(unsigned short event, unsigned long param)
{
    // True at 2, 7, 12 and 17. The counter may still be 20 here, before the wrap; 18 % 5 is 3, so
    // the answer is false, as for step 0.
    const bool force = m_counter >= FORCED_FROM && (m_counter - FORCED_FROM) % EVERY == 0;
    m_counter %= CYCLE;
    const long gga = m_counter % EVERY == 0 ? m_gga.request(event, param) : CPI::RC_OK;
    if (m_counter == 0) {
        if (const long satellites = m_adv120.request(event, param); satellites != CPI::RC_OK) {
            // This early return has to advance the counter as well, or the group would repeat step
            // 0 for as long as the satellites fail.
            ++m_counter;
            return satellites;
        }
    }
    m_adv110.setForce(force);
    const long position = m_adv110.request(event, param);
    ++m_counter;
    return gga != CPI::RC_OK ? gga : position;
}

long MsgAdvC::output()
{
    return CPI::RC_OK;
}

void MsgAdvC::setRate(unsigned char)
{
    m_adv110.setRate(MEMBER_RATE);
    m_adv120.setRate(MEMBER_RATE);
}

} // namespace OWI::NMEA

/*
 * Measures how regularly reference messages arrive, holds the NTRIP client that can feed the
 * input, and turns the position engine's reference records into plain output records. Arrival data
 * and the client live in the locals object behind one mutex. Observations, positions and satellite
 * counts are read from the engine on request, with that mutex not held. Each counted message moves
 * a ring of six ten-second bins forward, and a statistics request moves the same ring before it
 * compares the count with what the shortest confirmed interval would give. Statistics therefore
 * need at least three messages, two intervals of equal rounded length, before they return
 * anything.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <cstring>

namespace CDV::REL {

using namespace CPI;

namespace {

// Six bins of BIN_MS make up the minute. GAP_MS is five of them, the longest silence after which
// advancing the ring bin by bin still works. COUNT_LIMIT stays below the 16-bit maximum so that
// the message counter stops instead of wrapping to zero.
constexpr uint32_t BIN_MS = 10000;
constexpr uint32_t MINUTE_MS = 60000;
constexpr uint32_t GAP_MS = 50000;
constexpr uint16_t COUNT_LIMIT = 65530;

// Places a time in its ten-second part of the minute: 23456 ms gives bin 2, 59999 ms gives bin 5.
uint8_t binOf(const BSS::TIM::GpsC& t) { return static_cast<uint8_t>((t.getMilliseconds() % MINUTE_MS) / BIN_MS); }

// Signed, and negative when the clock was set back between the two times; the callers clamp that
// to zero.
int64_t msBetween(const BSS::TIM::GpsC& from, const BSS::TIM::GpsC& to) { return to.getTotalMs() - from.getTotalMs(); }

} // namespace

// The format-specific visits fall back to the common one, so a visitor that overrides just
// visitRtmeIn is reached by all three inputs. They are defined here because converting to the base
// class needs the complete input types.
void RtmeInVisitorC::visitRtmeInRTCM3(RTCM3InControllerC* input) { visitRtmeIn(input); }
void RtmeInVisitorC::visitRtmeInCMR(CMRInControllerC* input) { visitRtmeIn(input); }
void RtmeInVisitorC::visitRtmeInRTCM2(RTCM2InControllerC* input) { visitRtmeIn(input); }

// Clears each bin after the last one up to and including the target, wrapping at the end: from bin
// 4 to bin 1 it clears 5, 0 and 1. A silence of a whole minute ends in the same bin and looks like
// no movement, so callers clear the ring themselves after GAP_MS. The caller holds m_mutex.
void RtmeInControllerLocalsC::advanceTo(uint8_t bin)
{
    if (bin == m_lastBin) {
        return;
    }
    for (uint8_t b = m_lastBin; b != bin;) {
        b = static_cast<uint8_t>((b + 1) % BINS);
        m_bins[b] = 0;
    }
    // Summed afresh from the bins, since the cleared ones may have held messages.
    m_total = 0;
    for (uint16_t n : m_bins) {
        m_total = static_cast<uint16_t>(m_total + n);
    }
    m_lastBin = bin;
}

// Adds the message to the current bin, then updates the shortest interval between messages. An
// interval is accepted only when two in a row round to the same value, so one early or late
// arrival does not change the expected rate.
void RtmeInControllerLocalsC::countObservationMessage()
{
    BSS::TSK::GuardC guard(m_mutex);
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    if (!m_firstValid) {
        m_firstTime = now;
        m_firstValid = true;
    }
    const uint8_t bin = binOf(now);
    advanceTo(bin);
    ++m_bins[bin];
    ++m_total;
    if (m_count < COUNT_LIMIT) {
        ++m_count;
    }
    // The first message has no predecessor to measure from.
    if (m_count > 1) {
        int64_t interval = std::max<int64_t>(0, msBetween(m_lastTime, now));
        // After a long silence the bins may still hold counts from an earlier minute. This message
        // was already added above, so the ring restarts with it as its one entry.
        if (interval > GAP_MS) {
            std::fill(std::begin(m_bins), std::end(m_bins), 0);
            m_bins[bin] = 1;
            m_total = 1;
        }
        // Rounds to the nearest 100 ms to absorb jitter: 1049 becomes 1000, 1050 becomes 1100.
        interval = (interval + 50) / 100 * 100;
        const uint32_t rounded = static_cast<uint32_t>(std::min<int64_t>(interval, UINT32_MAX));
        // The third message is the first with a previous interval to compare. Zero stands for "not
        // known yet", so a zero interval cannot replace a known one.
        if (m_count > 2 && rounded == m_prevInterval &&
            ((rounded < m_minInterval && rounded != 0) || m_minInterval == 0)) {
            m_minInterval = rounded;
        }
        m_prevInterval = rounded;
    }
    m_lastBin = bin;
    m_lastTime = now;
}

// Quality is the percentage of expected messages that arrived in the part of the last minute that
// the bins cover. Returns RC_NA until an interval is confirmed, which also keeps the division
// below from dividing by zero.
long RtmeInControllerLocalsC::getObservationStatistics(RtmeInObservationStatT* stat)
{
    if (stat == nullptr) {
        SYS_PANIC("pRtmeInObservationStat != 0", 0, 0);
        return RC_NA;
    }
    {
        BSS::TSK::GuardC guard(m_mutex);
        if (m_minInterval == 0) {
            return RC_NA;
        }
        const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
        const int64_t age = std::max<int64_t>(0, msBetween(m_lastTime, now));
        // Brings the ring up to the present, as bins that passed since the last message still hold
        // old counts.
        if (m_total >= 2) {
            if (age <= GAP_MS) {
                advanceTo(binOf(now));
            } else {
                std::fill(std::begin(m_bins), std::end(m_bins), 0);
                m_total = 0;
            }
        }
        int64_t window = std::max<int64_t>(0, msBetween(m_firstTime, now));
        // The bins cover five full ones plus the elapsed part of the current one. At 23.4 s of a
        // minute the window is 53400 ms; with a 1000 ms interval 53 messages are expected, so 50
        // received give about 94.3 percent. Soon after the first message the shorter real time
        // applies.
        if (window > GAP_MS) {
            window = now.getMilliseconds() % BIN_MS + GAP_MS;
        }
        const uint16_t expected = static_cast<uint16_t>(window / m_minInterval);
        stat->ulAge = static_cast<uint32_t>(std::min<int64_t>(age, UINT32_MAX));
        stat->dQuality = expected != 0 ? std::min(static_cast<double>(m_total) / expected, 1.0) * 100.0 : 100.0;
    }
    POS_OBS_NUM_SATS counts{};
    // When the engine has no satellite counts the call returns RC_NA although age and quality are
    // already stored.
    if (POS_REF_GetObsNumSats(0, &counts) != RC_OK) {
        return RC_NA;
    }
    stat->ucNumSatsLow = counts.num_sats;
    stat->ucNumSatsHigh = counts.num_l2;
    return RC_OK;
}

long RtmeInControllerLocalsC::getLastMessageTime(BSS::TIM::GpsC* time)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_firstValid) {
        return RC_NA;
    }
    *time = m_lastTime;
    return RC_OK;
}

// The controller is examined under the lock so that setDeviceController cannot exchange it
// meanwhile. A null controller, or one that is no gateway, gives false.
bool RtmeInControllerLocalsC::isFKPApplied()
{
    BSS::TSK::GuardC guard(m_mutex);
    auto* gateway = dynamic_cast<COM::RelaygateControllerC*>(m_devController);
    return gateway != nullptr && gateway->isFKPApplied();
}

void RtmeInControllerLocalsC::setDeviceController(COM::DevControllerC* controller)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_devController = controller;
}

RtmeInControllerC::RtmeInControllerC(RtmeInControllerLocalsC* locals) : InterfaceBaseC(INTERFACE_KIND), m_poLocals(locals)
{
    if (m_poLocals == nullptr) {
        SYS_PANIC("m_poLocals != 0", 0, 0);
    }
}

// The client has to go before the locals, because it works on the port inside them.
RtmeInControllerC::~RtmeInControllerC()
{
    (void)enableNtrip(false, nullptr); // a disable is never refused
    delete m_poLocals;
}

COM::DevControllerC* RtmeInControllerLocalsC::getDeviceController()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_devController;
}

// The locals keep the controller for clients created later; an existing client has to be told
// directly. The locals lock the mutex themselves, so the guard here starts after that call.
void RtmeInControllerC::setDeviceController(COM::DevControllerC* controller)
{
    m_poLocals->setDeviceController(controller);
    BSS::TSK::GuardC guard(m_poLocals->m_mutex);
    if (m_poLocals->m_ntripClient != nullptr) {
        m_poLocals->m_ntripClient->setDeviceController(controller);
    }
}

// Refused settings return before the replacement starts, so a client already in place stays. With
// `enable` false the settings are not looked at.
long RtmeInControllerC::enableNtrip(bool enable, const NtripClientSettingsT* settings)
{
    RtmeInControllerLocalsC& l = *m_poLocals;
    if (enable && (settings == nullptr || !NtripClientC::settingsValid(*settings))) {
        return RC_IVPARAM;
    }
    replaceNtripLink(*this, l.m_mutex, l.m_ntripClient, enable, [&l, settings] {
        auto* client = new NtripClientC(&l.m_port, settings);
        client->setDeviceController(l.getDeviceController());
        return client;
    }, [&l] { l.m_retrievals.awaitNone(); });
    return RC_OK;
}

BSS::TSK::SubjectC* RtmeInControllerC::getNtripSubject()
{
    BSS::TSK::GuardC guard(m_poLocals->m_mutex);
    return m_poLocals->m_ntripClient != nullptr ? m_poLocals->m_ntripClient->getSubject() : nullptr;
}

bool RtmeInControllerC::isNtripClientOnline()
{
    BSS::TSK::GuardC guard(m_poLocals->m_mutex);
    return m_poLocals->m_ntripClient != nullptr && m_poLocals->m_ntripClient->isOnline();
}

long RtmeInControllerC::getSourceTable(std::vector<SourceTableT>* table)
{
    NtripClientC* client = nullptr;
    BSS::TSK::UseCountC::TicketT retrieval = 0;
    {
        BSS::TSK::GuardC guard(m_poLocals->m_mutex);
        client = m_poLocals->m_ntripClient;
        if (client == nullptr) {
            return RC_NA;
        }
        // Counted under the same lock that read the pointer: otherwise a disable could slip in
        // between, find no retrieval to wait for and delete the client.
        retrieval = m_poLocals->m_retrievals.begin();
    }
    // Not under the lock: the retrieval waits up to a minute. A disable
    // meanwhile takes the client out of its place at once but keeps it
    // until the retrieval has ended, however it ends.
    const BSS::TSK::UseCountC::EndC retrievalEnd(m_poLocals->m_retrievals, retrieval);
    return client->getSourceTable(table);
}

long RtmeInControllerC::getRtmeInObservationStatistics(RtmeInObservationStatT* stat)
{
    return m_poLocals->getObservationStatistics(stat);
}

// Builds one entry per satellite from the engine's channel list. The output is zeroed first, so a
// failing engine call leaves an empty record.
long RtmeInControllerC::getCurrentRtmeInObservation(RtmeInObservationDataT* out)
{
    if (out == nullptr) {
        SYS_PANIC("pRtmeInObservation != 0", 0, 0);
        return RC_NA;
    }
    std::memset(out, 0, sizeof *out);
    POS_OBSERVATION obs{};
    const long rc = POS_REF_GetObservation(0, &obs);
    if (rc != RC_OK) {
        return rc;
    }
    POS_OBS_CHAN_ASSIGN table[32];
    POS_UTI_GetObsChanAssignment(obs, table);
    out->unWeek = obs.time.getWeek();
    out->ulMs = obs.time.getMilliseconds();
    for (const POS_OBS_CHAN_ASSIGN& entry : table) {
        // 0xFF marks an absent channel. The first L1 channel is preferred and the second is the
        // substitute; a satellite without either is skipped, even if it has L2.
        const uint8_t l1 = entry.chan[0] != 0xFF ? entry.chan[0] : entry.chan[1];
        if (l1 == 0xFF || out->ucNumSats >= RTME_OBS_MAX_SATS) {
            continue;
        }
        RtmeInSatObsT& sat = out->aSats[out->ucNumSats];
        const POS_OBS_CHANNEL& c1 = obs.chan[l1];
        sat.uiPrn = c1.uiPrn;
        if (c1.unAvFlags & 0x01) {
            sat.ucValid |= RTME_L1_PHASE;
            sat.dL1Phase = c1.phase;
        }
        if (c1.unAvFlags & 0x02) {
            sat.ucValid |= RTME_L1_CODE;
            sat.dL1Code = c1.range;
        }
        if (entry.chan[2] != 0xFF) {
            const POS_OBS_CHANNEL& c2 = obs.chan[entry.chan[2]];
            // An L2 channel of another satellite is reported and left out, while the L1 values
            // stay.
            if (c2.uiPrn != sat.uiPrn) {
                SYS_PANIC("rSatObs.uiPrn == rPosChanL2.uiPrn", sat.uiPrn, c2.uiPrn);
            } else {
                if (c2.unAvFlags & 0x01) {
                    sat.ucValid |= RTME_L2_PHASE;
                    sat.dL2Phase = c2.phase;
                }
                if (c2.unAvFlags & 0x02) {
                    sat.ucValid |= RTME_L2_CODE;
                    sat.dL2Code = c2.range;
                }
            }
        }
        // The entry was filled in place and counts only once the number is raised. Without a valid
        // value it is cleared for the next satellite to use.
        if (sat.ucValid != 0) {
            ++out->ucNumSats;
        } else {
            sat = RtmeInSatObsT{};
        }
    }
    return RC_OK;
}

long RtmeInControllerC::getCurrentRtmeInStationInfo(RtmeInReferenceStationT* station, eRefSensorType* sensor,
                                                    char antennaName[32])
{
    POS_REF_POINT point{};
    long rc = POS_REF_GetPosition(0, POS_CF_CARTESIAN, &point);
    // An antenna reference point is not a kind the output record can express, so the engine is
    // asked again for the L1 phase centre.
    if (rc == RC_OK && (point.coord_flags & POS_CF_KIND_MASK) == POS_PK_ARP) {
        rc = POS_REF_GetPosition(0, POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &point);
    }
    if (rc != RC_OK) {
        return rc;
    }
    if (station != nullptr) {
        std::memset(station, 0, sizeof *station);
        if (point.has_name != 0) {
            std::memcpy(station->szName, point.station_name, sizeof station->szName);
            station->szName[sizeof station->szName - 1] = '\0';
        }
        station->unRefStationId = static_cast<uint16_t>(point.station_id & 0xFFFF);
        station->ucAntHeightValid = (point.point.valid1 & POS_V1_ANT_HEIGHT) ? 1 : 0;
        station->fAntHeight = point.point.ant_height;
        const uint8_t kind = point.coord_flags & POS_CF_KIND_MASK;
        // Name, id and antenna height are already filled when another kind of point ends the call
        // with RC_NA.
        if (kind != POS_PK_GROUND_MARK && kind != POS_PK_L1_PHASE_CENTRE) {
            return RC_NA;
        }
        station->bPhaseCentre = kind == POS_PK_L1_PHASE_CENTRE;
        std::memcpy(station->adCoords, point.point.coords.c, sizeof station->adCoords);
    }
    POS_REF_PARAMETERS parameters{};
    if (POS_REF_GetParameters(0, &parameters) != RC_OK) {
        return rc;
    }
    if (antennaName != nullptr) {
        std::memcpy(antennaName, parameters.antenna.szAntName, 32);
    }
    if (sensor != nullptr) {
        *sensor = sensorTypeOfReceiver(parameters.rcv_type);
    }
    return RC_OK;
}

// Gives the low 16 bits of the engine's station id; whatever error the engine reports becomes
// RC_NA.
long RtmeInControllerC::getRtmeInReferenceId(unsigned short* id)
{
    POS_REF_POINT point{};
    if (POS_REF_GetPosition(0, POS_CF_CARTESIAN, &point) != RC_OK) {
        return RC_NA;
    }
    *id = static_cast<unsigned short>(point.station_id & 0xFFFF);
    return RC_OK;
}

// This is the local clock time at which the last message was counted, not the time tag of its
// observations.
long RtmeInControllerC::getRtmeInTimeLastReferenceObservation(BSS::TIM::GpsC* time)
{
    return m_poLocals->getLastMessageTime(time);
}

} // namespace CDV::REL

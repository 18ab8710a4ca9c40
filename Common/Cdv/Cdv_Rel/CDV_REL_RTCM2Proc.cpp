/*
 * Turns decoded RTCM 2 messages into reference data for the position engine. Messages 1, 9 and 2
 * update a table with one correction per satellite, matched against the ephemeris issues the
 * engine holds, and an epoch is then built from that table. Station data is collected across
 * messages: 3 alone or with 22, or 23 together with 24, in whatever order they arrive. The two
 * forms of message 59 keep no corrections here and go to the engine directly. The configured
 * version and message type decide which messages are taken, and engine refusals are noted in the
 * locals for all but message 59.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Proc.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace CDV::REL {

using namespace CIO::RTCM2;

namespace {

constexpr double RTCM_2_PROC_SPEED_OF_LIGHT = 299792458.0;
// Used twice: as the greatest age of a message 2 delta that may be added to a message 1
// correction, and of a message 9 correction that may still join a newer epoch.
constexpr int64_t CORRECTION_AGE_LIMIT_MS = 300000;

BSS::TIM::GpsC zCountTime(uint16_t zCount)
{
    BSS::TIM::GpsC t;
    t.setFromRTCMZCount(zCount);
    return t;
}

// Satellite number of a message 1, 2 or 9 satellite id (0 is 32).
int satelliteOf(uint8_t id) { return id == 0 ? 32 : id; }

// The station number is cut to ten bits, 0 to 1023, so it fits the four digits: station 7 becomes
// "RTCM-Ref 0007".
void nameStation(POS_REF_POINT* point, uint16_t stationId)
{
    point->has_name = 3;
    std::memset(point->station_name, 0, sizeof point->station_name);
    std::snprintf(point->station_name, sizeof point->station_name, "RTCM-Ref %04d", stationId & 0x3FF);
}

// Starts from the point the engine already has, so that fields the caller does not set keep their
// values. When the engine has none, whatever the failed call left is cleared and only the station
// id is filled in.
POS_REF_POINT stationPoint(uint32_t station, uint8_t kind)
{
    POS_REF_POINT point{};
    if (POS_REF_GetPosition(station, kind, &point) != CPI::RC_OK) {
        point = POS_REF_POINT{};
        point.station_id = static_cast<int32_t>(station);
    }
    return point;
}

} // namespace

bool RTCM2ProcessorC::takesCodeCorrections(bool msg9) const
{
    return m_eTypeObsMsg == (msg9 ? eRtcm2Msg9 : eRtcm2Msg1);
}

// Computes the correction in use for table index k, from message 1 alone or with the message 2
// delta added. With an unscaled nPrc of 500 the correction is 10 m; a delta of 50 with a rate of 5
// that is 20 s old adds 1 m and 0.01 m/s times 20 s, giving 11.2 m.
void RTCM2ProcessorC::applyCorrection(int k, bool withDelta)
{
    CorrectionT& c = m_corrections[k];
    const Msg1EntryT& e1 = c.msg1;
    const Msg2EntryT& e2 = c.msg2;
    // These lowest values mark a correction as unusable. Returning here leaves the previous
    // correction, its issue and its time in place.
    if (e1.nPrc == -32768 || e1.cRrc == -128 || (withDelta && (e2.nPrc == -32768 || e2.cRrc == -128))) {
        return;
    }
    const auto prc = [](const Msg1EntryT& e) { return e.nPrc * (e.uiScaleFactor ? 0.32 : 0.02); };
    const auto rrc = [](const Msg1EntryT& e) { return e.cRrc * (e.uiScaleFactor ? 0.032 : 0.002); };
    c.dPrc = prc(e1);
    c.fRrc = static_cast<float>(rrc(e1));
    if (withDelta) {
        // The delta converts the correction to the ephemeris issue named in message 2, so that
        // issue and not the one of message 1 must be used with it.
        c.iodInUse = e2.uiIod;
        const double age = (c.msg1Time.getTotalMs() - c.msg2Time.getTotalMs()) * 0.001;
        c.dPrc += prc(e2) + rrc(e2) * age;
        c.fRrc += static_cast<float>(rrc(e2));
    } else {
        c.iodInUse = e1.uiIod;
    }
    // msg1Time moves on with each entry received, appliedTime only when a correction could be
    // used; buildMsg1Epoch relies on the difference.
    c.appliedTime = c.msg1Time;
    // The bit stays set until the satellite has gone into an epoch, which tells procMsg2 whether
    // there is something new to send.
    m_ulFreshMask |= 1u << k;
}

void RTCM2ProcessorC::procMsg1(const Msg1T* m, long count)
{
    const bool msg9 = m->header.uiMessageId == 9;
    if (!takesCodeCorrections(msg9)) {
        return;
    }
    m_stationId = m->header.unStationId;
    m_msg9 = msg9;
    int16_t iods[32][2];
    POS_CTL_GetOrbitIods(iods);
    const BSS::TIM::GpsC time = zCountTime(m->header.unZCount);
    for (long i = 0; i < std::min<long>(count, MAX_ENTRIES); ++i) {
        const Msg1EntryT& e = m->entries[i];
        const int k = satelliteOf(e.uiSatId) - 1;
        CorrectionT& c = m_corrections[k];
        // The entry is stored before its issue is checked, so that a message 2 arriving later can
        // still make it usable.
        c.msg1Time = time;
        c.msg1 = e;
        c.msg1Health = m->header.uiHealth;
        // A correction for an ephemeris the engine holds is used directly. Otherwise a delta may
        // bridge the gap: if the engine holds issue 40 and message 1 already refers to 41, a
        // message 2 for issue 40 not older than 300 s makes the correction fit.
        if (e.uiIod == iods[k][0] || e.uiIod == iods[k][1]) {
            applyCorrection(k, false);
        } else if (c.msg2Known && (c.msg2.uiIod == iods[k][0] || c.msg2.uiIod == iods[k][1]) &&
                   time.getTotalMs() - c.msg2Time.getTotalMs() <= CORRECTION_AGE_LIMIT_MS) {
            applyCorrection(k, true);
        }
    }
    buildMsg1Epoch();
}

void RTCM2ProcessorC::procMsg2(const Msg2T* m, long count)
{
    if (m->header.uiMessageId != 2) {
        SYS_PANIC("rMsg2.header.uiMessageId == 2", m->header.uiMessageId, 0);
        return;
    }
    if (m_eTypeObsMsg != eRtcm2Msg1 && m_eTypeObsMsg != eRtcm2Msg9) {
        return;
    }
    int16_t iods[32][2];
    POS_CTL_GetOrbitIods(iods);
    const BSS::TIM::GpsC time = zCountTime(m->header.unZCount);
    for (long i = 0; i < std::min<long>(count, MAX_ENTRIES); ++i) {
        const Msg2EntryT& e = m->entries[i];
        const int k = satelliteOf(e.uiSatId) - 1;
        CorrectionT& c = m_corrections[k];
        c.msg2Time = time;
        c.msg2 = e;
        c.msg2Known = true;
        // A delta needs the message 1 correction it is added to.
        const bool msg1Known = c.msg1Time.getWeek() != 0;
        // If the correction in use already has the issue of message 1, the delta is not needed and
        // is only stored for later.
        if (msg1Known && (e.uiIod == iods[k][0] || e.uiIod == iods[k][1]) && c.iodInUse != c.msg1.uiIod) {
            applyCorrection(k, true);
        }
    }
    // A message 2 leads to a new epoch only if some correction is still waiting to be delivered.
    if (m_ulFreshMask != 0) {
        buildMsg1Epoch();
    }
}

// Scales the UDRE class by the health code and returns millimetres: class 1 with health 2 gives
// 0.5 * 4 m = 2000. The masks keep both indices inside the tables, and the largest result, 12000,
// fits the return type. For version 2.1 the health code is not used as a scale.
uint16_t RTCM2ProcessorC::codeSigmaMm(const CorrectionT& c) const
{
    static constexpr double kFactor[] = {1.0, 0.75, 0.5, 0.3, 0.2, 0.1, 1.0, 1.0};
    static constexpr double kUdre[] = {1.0, 4.0, 8.0, 12.0};
    const double f = m_eVersion == eRtcm2V21 ? 1.0 : kFactor[c.msg1Health & 7];
    return static_cast<uint16_t>(std::lround(f * kUdre[c.msg1.uiUdre & 3] * 1000.0));
}

// Builds one epoch from the table, dated with the newest message 1 or 9 time. The satellites are
// sorted newest first and only the first twelve are considered.
void RTCM2ProcessorC::buildMsg1Epoch()
{
    struct ByTimeT {
        int64_t ms;
        int index;
    };
    ByTimeT order[32];
    for (int k = 0; k < 32; ++k) {
        // Satellites without a message 1 or 9 get time 0 and sort to the end, so a 0 in first
        // place means that nothing has been received.
        order[k] = {m_corrections[k].msg1Time.getWeek() != 0 ? m_corrections[k].msg1Time.getTotalMs() : 0, k};
    }
    // The stable sort keeps satellites of equal time in the order of their numbers.
    std::stable_sort(std::begin(order), std::end(order), [](const ByTimeT& a, const ByTimeT& b) { return a.ms > b.ms; });
    if (order[0].ms == 0) {
        return;
    }
    const BSS::TIM::GpsC time = BSS::TIM::GpsC::fromTotalMs(order[0].ms);
    POS_OBSERVATION epoch{};
    epoch.time = time;
    epoch.status = 7;
    epoch.smooth_int = -1;
    epoch.station_id = m_stationId | STATION_ID_TAG;
    epoch.status2 = 7;
    if (m_bIonoApplied || (m_locals != nullptr && m_locals->isFKPApplied())) {
        epoch.status2 |= 0x10;
    }
    epoch.clk_offs = POS_CLK_OFFS_NA;
    RtmeInRtcm1_2ObservationDataT status{};
    status.time = time;
    int n = 0;
    for (int i = 0; i < 12; ++i) {
        const CorrectionT& c = m_corrections[order[i].index];
        // A satellite counts by the time of the correction in use, so that a
        // message 1 that could not be applied does not pass the older
        // correction off as a new one.
        const int64_t age = c.appliedTime.getWeek() == 0 ? -1 : order[0].ms - c.appliedTime.getTotalMs();
        // An age of -1 marks a satellite without an applied correction. With message 1 only
        // corrections of the epoch's own time count. Message 9 spreads the satellites over several
        // messages, so there a correction 30 s old is kept as well, with a time offset of 300 in
        // tenths of a second.
        if (age < 0 || (age != 0 && !(m_msg9 && age <= CORRECTION_AGE_LIMIT_MS))) {
            continue;
        }
        const uint8_t prn = static_cast<uint8_t>(order[i].index + 1);
        POS_SAT_EPHEMERIS ephemeris{};
        // The ephemeris must be the one of the issue in use; it also supplies the group delay
        // needed below.
        if (c.iodInUse < 0 || POS_SAT_GetEphemeris(prn, c.iodInUse, &ephemeris) != CPI::RC_OK) {
            continue;
        }
        POS_OBS_CHANNEL& ch = epoch.chan[n++];
        ch.uiPrn = prn;
        ch.flags = 0x85;
        // The channel holds the correction with the opposite sign and with the group delay,
        // converted to metres, taken out. A correction of 10 m and a delay of 1e-8 s, about 3 m,
        // give a range of about -7 m.
        ch.range = -(c.dPrc - ephemeris.tgd * RTCM_2_PROC_SPEED_OF_LIGHT);
        ch.vel = -c.fRrc;
        ch.issue = static_cast<uint8_t>(c.iodInUse);
        ch.time_offset = m_msg9 ? static_cast<int16_t>(age / 100) : 0;
        ch.rng_rms = codeSigmaMm(c);
        ch.unAvFlags = 0x142;
        // Satellites passed over above keep their bit, so a later message 2 builds another epoch.
        m_ulFreshMask &= ~(1u << order[i].index);
        // The status shows the correction as it was received, without the group delay and with its
        // own sign.
        status.aSats[status.uiNumSat++] = {prn, c.dPrc, c.fRrc, static_cast<uint8_t>(c.iodInUse)};
    }
    if (POS_REF_NewObservation(epoch) != CPI::RC_OK && m_locals != nullptr) {
        m_locals->noteEngineRefusal();
    }
    // The engine gets its epoch even without locals; only the notification, count and status are
    // left out.
    if (m_locals == nullptr) {
        return;
    }
    m_locals->m_obsMsgSubject.notify(0, 0);
    m_locals->countObservationMessage();
    std::sort(status.aSats, status.aSats + status.uiNumSat,
              [](const RtmeInRtcm1_2SatT& a, const RtmeInRtcm1_2SatT& b) { return a.uiSatId < b.uiSatId; });
    m_locals->storeRtcm1_2Observation(status);
}

void RTCM2ProcessorC::procMsg3(const Msg3T* m)
{
    if (m->header.uiMessageId != 3) {
        SYS_PANIC("rMsg3.header.uiMessageId == 3", m->header.uiMessageId, 0);
        return;
    }
    m_msg3 = *m;
    m_msg3Received = true;
    updateStation();
}

// Adds the fine offsets to the last message 3, so without one nothing goes out yet; the message is
// kept and used when message 3 arrives.
void RTCM2ProcessorC::procMsg22(const Msg22T* m)
{
    if (m->header.uiMessageId != 22) {
        SYS_PANIC("rMsg22.header.uiMessageId == 22", m->header.uiMessageId, 0);
        return;
    }
    if (m_eVersion == eRtcm2V21) {
        return;
    }
    // With at least two words a version 2.3 message says itself whether 23 and 24 replace 3 and
    // 22: flags B and C must both be set. Otherwise the replacement is allowed, but it takes
    // effect only once both messages have been received.
    if (m_eVersion == eRtcm2V23 && m->uiNumWords >= 2) {
        if (m->bFlagA) {
            return;
        }
        m_bStationFrom23And24 = m->bFlagB && m->bFlagC;
    } else {
        m_bStationFrom23And24 = true;
    }
    m_msg22 = *m;
    m_msg22Received = true;
    updateStation();
}

// Delivers the L1 phase centre from message 3, refined by message 22 if there is one. It gives way
// as soon as a complete pair of messages 23 and 24 is to be used, so that the two sources do not
// overwrite each other.
void RTCM2ProcessorC::updateStation()
{
    if (!m_msg3Received || (m_bStationFrom23And24 && m_msg23Received && m_msg24Received)) {
        return;
    }
    const uint32_t station = m_msg3.header.unStationId | STATION_ID_TAG;
    POS_REF_POINT point = stationPoint(station, POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE);
    point.coord_flags = POS_CF_HEIGHT_CORR | POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE;
    nameStation(&point, m_msg3.header.unStationId);
    point.point.epoch_time = zCountTime(m_msg3.header.unZCount);
    point.point.valid1 = POS_V1_COORDS;
    point.point.status = 0x0C00;
    long rc = CPI::RC_OK;
    if (!m_msg22Received) {
        point.pos_quality |= 0x1000;
        point.point.coords = POS_COORDS{{m_msg3.lX * 0.01, m_msg3.lY * 0.01, m_msg3.lZ * 0.01}};
        rc = POS_REF_NewPosition(point, nullptr, nullptr);
    } else {
        const Msg22T& d = m_msg22;
        point.pos_quality |= 0x3000;
        // Message 3 counts centimetres and the L1 deltas are 1/256 cm: 100000 with a delta of 128
        // is 100000.5 cm, or 1000.005 m.
        point.point.coords = POS_COORDS{{(m_msg3.lX + d.cL1DeltaX / 256.0) * 0.01,
                                         (m_msg3.lY + d.cL1DeltaY / 256.0) * 0.01,
                                         (m_msg3.lZ + d.cL1DeltaZ / 256.0) * 0.01}};
        // The height is in 1/256 cm too, so 51200 is 2 m. It is passed on only if the second word
        // is there and does not declare the height missing.
        const float height = static_cast<float>(d.ulAntennaHeight / 25600.0);
        const bool withHeight = d.uiNumWords >= 2 && !d.bNoHeight;
        rc = POS_REF_NewPosition(point, withHeight ? &height : nullptr, nullptr);
        if (d.uiNumWords == 3) {
            // The L2 offsets are coarser, 1/16 cm, and need the third word. Both phase centres are
            // converted to geographic coordinates so that their difference can be stored as east,
            // north and up parts of the antenna. If a conversion fails only this offset is lost,
            // as the position has already been delivered.
            const POS_COORDS l2{{(m_msg3.lX + d.cL2DeltaX / 16.0) * 0.01, (m_msg3.lY + d.cL2DeltaY / 16.0) * 0.01,
                                 (m_msg3.lZ + d.cL2DeltaZ / 16.0) * 0.01}};
            POS_COORDS l1Geo{}, l2Geo{};
            POS_PNT_HORZ_OFFSET offset{};
            float up = 0.0f;
            if (POS_CTL_Cart2Geo(point.point.coords, &l1Geo) == CPI::RC_OK &&
                POS_CTL_Cart2Geo(l2, &l2Geo) == CPI::RC_OK &&
                POS_UTI_CalcOffsets(l1Geo, l2Geo, &offset, &up) == CPI::RC_OK) {
                POS_REF_PARAMETERS parameters{};
                parameters.station_id = station;
                parameters.antenna.flags = POS_ANT_PCO_VALID;
                parameters.antenna.l2_pco_e = offset.east;
                parameters.antenna.l2_pco_n = offset.north;
                parameters.antenna.l2_pco_up = up;
                if (POS_REF_NewParameters(parameters) != CPI::RC_OK && m_locals != nullptr) {
                    m_locals->noteEngineRefusal();
                }
            }
        }
    }
    if (rc != CPI::RC_OK && m_locals != nullptr) {
        m_locals->noteEngineRefusal();
    }
}

void RTCM2ProcessorC::procMsg23(const Msg23T* m)
{
    if (m_eVersion != eRtcm2V23) {
        return;
    }
    m_msg23 = *m;
    m_msg23Received = true;
    updateStationFrom23And24();
}

void RTCM2ProcessorC::procMsg24(const Msg24T* m)
{
    if (m_eVersion != eRtcm2V23) {
        return;
    }
    m_msg24 = *m;
    m_msg24Received = true;
    updateStationFrom23And24();
}

// Waits until both messages are there, whichever comes first. The station number and the time are
// taken from message 23, the coordinates and height from message 24.
void RTCM2ProcessorC::updateStationFrom23And24()
{
    if (!m_msg23Received || !m_msg24Received || !m_bStationFrom23And24) {
        return;
    }
    const uint32_t station = m_msg23.header.unStationId | STATION_ID_TAG;
    POS_REF_POINT point = stationPoint(station, POS_CF_CARTESIAN | POS_PK_ARP);
    point.point.epoch_time = zCountTime(m_msg23.header.unZCount);
    nameStation(&point, m_msg23.header.unStationId);
    point.coord_flags = POS_CF_HEIGHT_CORR | POS_CF_CARTESIAN | POS_PK_ARP;
    point.point.valid1 = POS_V1_COORDS;
    point.point.status = 0x0C00;
    point.pos_quality |= 0x4000;
    // The coordinates are in tenths of a millimetre: 12345678 is 1234.5678 m.
    point.point.coords =
        POS_COORDS{{m_msg24.dEcefX * 0.0001, m_msg24.dEcefY * 0.0001, m_msg24.dEcefZ * 0.0001}};
    const float height = static_cast<float>(m_msg24.ulAntennaHeight * 0.0001);
    long rc = POS_REF_NewPosition(point, m_msg24.bHeightFollows ? &height : nullptr, nullptr);

    POS_REF_PARAMETERS parameters{};
    parameters.station_id = station;
    // The length is limited by the source field and to 31 characters, so a description without a
    // closing zero is not read beyond its end.
    const size_t descLength = strnlen(m_msg23.szDesc, std::min<size_t>(31, sizeof m_msg23.szDesc));
    std::memcpy(parameters.antenna.szAntName, m_msg23.szDesc, descLength);
    parameters.antenna.setup = m_msg23.uiSetupId;
    if (m_msg23.bSerialFollows) {
        const size_t serialLength = strnlen(m_msg23.szSerialNo, std::min<size_t>(31, sizeof m_msg23.szSerialNo));
        std::memcpy(parameters.antenna.szAntNo, m_msg23.szSerialNo, serialLength);
    }
    if (POS_REF_NewParameters(parameters) != CPI::RC_OK) {
        // Refused parameters are merged with the result for the position, so the pair of messages
        // notes at most one refusal.
        rc = CPI::RC_NOTOK;
    }
    if (rc != CPI::RC_OK && m_locals != nullptr) {
        m_locals->noteEngineRefusal();
    }
}

void RTCM2ProcessorC::procMsg59_SPVR(const Msg59SPVRT* m, long count)
{
    POS_REF_VR_CORRECTION c{};
    c.kind = 0;
    c.station_id = m->header.unStationId | STATION_ID_TAG;
    c.time = zCountTime(m->header.unZCount);
    c.valid = 1;
    const Msg59SPVRHeaderT& h = m->spHeader;
    c.xyz[0] = h.lX * 0.01 + h.cDeltaX / 25600.0;
    c.xyz[1] = h.lY * 0.01 + h.cDeltaY / 25600.0;
    c.xyz[2] = h.lZ * 0.01 + h.cDeltaZ / 25600.0;
    const long entries = std::min<long>(count, MAX_ENTRIES);
    // Entries are packed in the order of the set mask bits, so c.count indexes both the message
    // and the result. Bit 0 stands for satellite 32 and each other bit for the satellite of its
    // number: a mask of 0x21 puts satellite 32 in entry 0 and satellite 5 in entry 1.
    for (int bit = 0; bit < 32 && c.count < entries; ++bit) {
        if (!(h.ulSatMask & (1u << bit))) {
            continue;
        }
        const Msg59SPVREntryT& e = m->entries[c.count];
        POS_REF_VR_ENTRY& v = c.entry[c.count++];
        v.prn = static_cast<uint8_t>(bit == 0 ? 32 : bit);
        v.iod_check = 0;
        v.corr[0] = static_cast<int16_t>(e.anCorr[0] * 2);
        v.corr[1] = static_cast<int16_t>(e.anCorr[1] * 2);
        v.corr[2] = e.anCorr[2];
        v.corr[3] = e.anCorr[3];
    }
    // The engine refuses corrections of stations it does not know.
    (void)POS_REF_NewVirtualRefStnCorr(c);
}

void RTCM2ProcessorC::procMsg59_AdVVR(const Msg59AdVVRT* m, long count)
{
    const Msg59AdVVRHeaderT& h = m->advHeader;
    // Only kind 5 is handled. A message with the sequence and Z-count of the last one is a
    // repetition and is not delivered again.
    if (h.uiKind != 5 || (h.uiSeq == m_advSeq && m->header.unZCount == m_advZCount)) {
        return;
    }
    m_advSeq = h.uiSeq;
    m_advZCount = m->header.unZCount;
    POS_REF_VR_CORRECTION c{};
    c.kind = 1;
    c.station_id = m->header.unStationId | STATION_ID_TAG;
    c.time = zCountTime(m->header.unZCount);
    c.valid = 0;
    const long entries = std::min<long>(count, MAX_ENTRIES);
    for (int bit = 0; bit < 32 && c.count < entries; ++bit) {
        if (!(h.ulSatMask & (1u << bit))) {
            continue;
        }
        const Msg59AdVVREntryT& e = m->entries[c.count];
        POS_REF_VR_ENTRY& v = c.entry[c.count++];
        // The mask starts at satellite 1 here, unlike in the SPVR form, so 0x21 means satellites 1
        // and 6.
        v.prn = static_cast<uint8_t>(bit + 1);
        v.iod_check = 1;
        v.iod = e.uiIod;
        // Each pair of values has its own scale flag: a value of 300 becomes 1200 when the flag is
        // set and stays 300 when it is not.
        const int f11 = e.bScale11 ? 4 : 1;
        const int f10 = e.bScale10 ? 4 : 1;
        v.corr[0] = static_cast<int16_t>(e.nCorr11a * f11);
        v.corr[1] = static_cast<int16_t>(e.nCorr11b * f11);
        v.corr[2] = static_cast<int16_t>(e.nCorr10a * f10);
        v.corr[3] = static_cast<int16_t>(e.nCorr10b * f10);
    }
    // As above: corrections of a station the engine does not know are refused.
    (void)POS_REF_NewVirtualRefStnCorr(c);
}

} // namespace CDV::REL

/*
 * Turns decoded CMR messages into observations, positions and parameters for the position engine.
 * Coordinates and names arrive in separate messages, so each handler reads the station's stored
 * point, changes its part and hands the whole back. procArvena7_0 keeps its satellite table until
 * procCMR0 brings the same epoch time, so it has to come first. Lock starts, slip counts and the
 * signal scale also live on between messages. Engine refusals and the station's own status go to
 * the shared locals object.
 */
#include "Cdv/Cdv_Rel/CDV_REL_CMRProc.h"

#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace CDV::REL {

using namespace CIO::CMR;

namespace {

constexpr double CMR_PROC_LIGHT_MS = 299792.458; // one light millisecond in metres
constexpr double CMR_PROC_SPEED_OF_LIGHT = 299792458.0;
constexpr double CMR_PROC_LAMBDA1 = CMR_PROC_SPEED_OF_LIGHT / 1575.42e6;
constexpr double CMR_PROC_LAMBDA2 = CMR_PROC_SPEED_OF_LIGHT / 1227.6e6;
// Largest time difference, in either direction, at which a rover observation may still serve to
// complete the station's ranges.
constexpr int64_t CMR_PROC_ROVER_AGE_LIMIT_MS = 300000;
constexpr int CMR_PROC_L1 = 0;
constexpr int CMR_PROC_L2 = 1;

uint16_t cmrContOf(double lockSeconds)
{
    // Counts in steps of 50 ms: 2.5 seconds give 50. The value is limited before the cast, since
    // converting a double beyond the range of uint16_t is undefined; the limit is reached after
    // about 55 minutes.
    return static_cast<uint16_t>(std::min(65535.0, std::round(lockSeconds * 20.0)));
}

const Arvena7_0ChanT* extraOf(const Arvena7_0ChanT* entries, unsigned count, uint8_t prn)
{
    for (unsigned i = 0; i < count; ++i) {
        // Comparing five bits makes satellite 32 match an entry that carries it as 0.
        if ((entries[i].uiPrn & 0x1F) == (prn & 0x1F)) {
            return &entries[i];
        }
    }
    return nullptr;
}

uint8_t antennaTypeOfPlusCode(uint8_t code)
{
    switch (code) {
    case 118: return 1;
    case 36:
    case 61:
    case 62: return 3;
    case 26: return 4;
    case 63: return 5;
    case 65: return 12;
    case 64: return 13;
    case 66: return 14;
    default: return 0;
    }
}

// Inverse of receiverCode on the sending side: code 1 gives type 7, and code 10 with sub-code 3
// gives type 17. Codes or sub-codes outside the ranges give 0.
uint8_t receiverTypeOfCode(uint8_t code, uint8_t subCode)
{
    static constexpr uint8_t kTypes[] = {0, 7, 8, 9, 10, 6, 12, 13, 14, 11};
    if (code >= 1 && code <= 9) {
        return kTypes[code];
    }
    if (code == 10) {
        return subCode >= 1 && subCode <= 5 ? static_cast<uint8_t>(14 + subCode) : 0;
    }
    return 0;
}

uint16_t remainingMinutesOfCode(uint8_t code)
{
    // Each code stands for a range and is turned into its lower end, so 45 minutes, sent as code
    // 3, come back as 30. Codes above 6 mean more than 300 and give 300.
    static constexpr uint16_t kMinutes[] = {0, 10, 20, 30, 60, 120, 180};
    return code <= 6 ? kMinutes[code] : 300;
}

BSS::TIM::GpsC cmrTime(uint32_t epochMs)
{
    BSS::TIM::GpsC t;
    t.setFromCMREpochTime(epochMs);
    return t;
}

// Text between leading and trailing spaces (and zero bytes).
std::string_view trimmed(std::string_view text)
{
    // The length is given explicitly because a view built from the plain literal would end at the
    // zero byte and hold just the space.
    const size_t first = text.find_first_not_of(std::string_view(" \0", 2));
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(std::string_view(" \0", 2));
    return text.substr(first, last - first + 1);
}

} // namespace

double CMRProcessorC::accuracyOfCode(uint8_t code)
{
    // Codes 0 and 15 give 0, which storeCoordinates takes as no accuracy stated. Code 12, for
    // example, gives 0.01.
    static constexpr double kSigma[] = {0,   5000, 1000, 500,  100,  50,    10,    5,
                                        1,   0.5,  0.1,  0.05, 0.01, 0.005, 0.001, 0};
    return kSigma[code & 0x0F];
}

// Tracks how long a signal has been held without a slip. If the slip count is first seen at 100 s
// and is unchanged at 102.5 s, cont becomes 50; a new count sets cont to 0 and restarts from the
// current time. A gap in reception alone does not restart it. sat must be 1 to 32, as it indexes
// the tables.
void CMRProcessorC::applyLock(uint8_t sat, int frequency, uint8_t slipCount, const BSS::TIM::GpsC& time,
                              POS_OBS_CHANNEL* c)
{
    BSS::TIM::GpsC& start = m_lockStart[sat - 1][frequency];
    uint8_t& remembered = m_slipCount[sat - 1][frequency];
    // Week 0 marks a start that was not set yet. A time before the start also restarts the lock,
    // which keeps the duration from going negative.
    if (start.getWeek() != 0 && remembered == slipCount && !(time < start)) {
        c->flags |= 0x01;
        c->cont = cmrContOf((time.getTotalMs() - start.getTotalMs()) * 0.001);
        return;
    }
    c->cont = 0;
    remembered = slipCount;
    start = time;
}

uint8_t CMRProcessorC::snrScale()
{
    // 0 means not decided. Once decided, the scale stays until procArvena7_1 sets it from the
    // receiver code it brings.
    if (m_snrScale != 0) {
        return m_snrScale;
    }
    POS_REF_PARAMETERS parameters{};
    if (POS_REF_GetParameters(0, &parameters) != CPI::RC_OK) {
        // No reference station known yet: the second scale for now, and the
        // station's receiver decides once the station is known.
        return 2;
    }
    const uint8_t t = parameters.rcv_type;
    m_snrScale = ((t >= 6 && t <= 9) || (t >= 11 && t <= 14)) ? 1 : 2;
    return m_snrScale;
}

void CMRProcessorC::procCMR0(const CMR0HdrT* h, const CMR0ChanT* entries, unsigned count)
{
    const BSS::TIM::GpsC time = cmrTime(h->ulEpochTime);
    POS_OBSERVATION epoch{};
    epoch.time = time;
    epoch.status = 7;
    epoch.station_id = h->uiStationId | STATION_ID_TAG;
    epoch.smooth_int = -1;
    epoch.clk_offs = POS_CLK_OFFS_NA;
    if (h->uiClockBiasValid == 3) {
        // One count is half a microsecond: 200 gives 0.0001 s, and with a version below 3 the
        // added half millisecond makes it 0.0006 s.
        epoch.clk_offs = h->nClockOffset * 5e-7 + (h->uiVersion < 3 ? 0.0005 : 0.0);
    }
    const bool withExtra = m_extraWaiting && m_extraHeader.ulEpochTime == h->ulEpochTime;
    if (withExtra) {
        epoch.status2 = 12;
    }
    // Must follow the assignment of status2 above, which would otherwise erase this bit.
    if (m_ionoApplied || m_locals->isFKPApplied()) {
        epoch.status2 |= 0x10;
    }

    POS_OBSERVATION rover{};
    POS_OBS_CHAN_ASSIGN table[32];
    // The rover's own ranges are needed to complete the station's. Without a usable rover
    // observation the epoch still goes to the engine, but with no channels.
    bool usable = POS_ROV_GetObservation(0, &rover) == CPI::RC_OK && (rover.status & 0x02);
    if (usable) {
        const int64_t age = rover.time.getTotalMs() - time.getTotalMs();
        usable = age < CMR_PROC_ROVER_AGE_LIMIT_MS && -age < CMR_PROC_ROVER_AGE_LIMIT_MS;
    }
    if (usable) {
        POS_UTI_GetObsChanAssignment(rover, table);
        const uint8_t scale = snrScale();
        const bool clockKnown = epoch.clk_offs != POS_CLK_OFFS_NA;
        int n = 0;
        for (unsigned i = 0; i < count && n < POS_OBS_CHANNELS; ++i) {
            const CMR0ChanT& e = entries[i];
            // Satellite 32 arrives as 0, and the tables below are indexed by number minus one.
            const uint8_t prn = e.uiPrn == 0 ? 32 : e.uiPrn;
            const uint8_t roverChan = table[prn - 1].chan[e.bPCode ? 1 : 0];
            // A satellite that the rover does not measure with the same code is skipped, L2
            // included, because its missing milliseconds cannot be found.
            if (roverChan == 0xFF || !(rover.chan[roverChan].unAvFlags & 0x02)) {
                continue;
            }
            const Arvena7_0ChanT* extra = withExtra ? extraOf(m_extra, m_extraCount, prn) : nullptr;
            POS_OBS_CHANNEL& c1 = epoch.chan[n++];
            c1.uiPrn = prn;
            c1.flags = 0x80 | (e.bPCode ? 0x20 : 0);
            applyLock(prn, CMR_PROC_L1, e.uiL1SlipCount, time, &c1);
            const double modulo = e.ulL1Range * CMR_PROC_LAMBDA1 / 8.0;
            // The message carries the range without its whole light milliseconds. The nearest
            // whole number that fits the rover's range is added: a remainder of 100000 m and a
            // rover range of 22000000 m differ by 73.05 light milliseconds, so 73 are added and
            // the range becomes about 21984849 m. This holds as long as the two ranges, after the
            // clock term, differ by less than half a light millisecond, about 150 km.
            double offset = rover.chan[roverChan].range - modulo;
            if (clockKnown) {
                offset += epoch.clk_offs * CMR_PROC_SPEED_OF_LIGHT;
            }
            c1.range = modulo + std::floor(offset / CMR_PROC_LIGHT_MS + 0.5) * CMR_PROC_LIGHT_MS;
            c1.unAvFlags = 0x02;
            if (e.bPhaseValid) {
                // The phase is sent relative to the code in 1/256 cycles, so it can be rebuilt
                // just after the range is complete.
                c1.phase = c1.range / CMR_PROC_LAMBDA1 - e.lL1CarrierMinusCode / 256.0;
                c1.unAvFlags |= 0x01;
            }
            if (e.uiL1Snr != 0) {
                // A value of 10 becomes 178 on the first scale and 192 on the second.
                c1.sn = static_cast<uint8_t>(scale == 1 ? static_cast<int>((e.uiL1Snr * 1.4 + 30.5) * 4.0)
                                                        : (e.uiL1Snr + 14) * 8);
            }
            c1.unAvFlags |= 0x10;
            if (extra != nullptr) {
                c1.vel = static_cast<float>(extra->lL1Velocity * CMR_PROC_LAMBDA1 / 1638.4);
                c1.acc = static_cast<float>(extra->nL1Acceleration * CMR_PROC_LAMBDA1 / 10485.76);
                c1.unAvFlags |= 0x300;
            }
            // An entry can take two channels, so the space is checked again before the L2 channel
            // is opened.
            if (!e.bL2Present || n >= POS_OBS_CHANNELS) {
                continue;
            }
            POS_OBS_CHANNEL& c2 = epoch.chan[n++];
            c2.uiPrn = prn;
            c2.flags = 0xC0 | (e.bL2PhaseFull ? 0 : 0x02) | (e.bL2PCode ? 0x04 : 0);
            applyLock(prn, CMR_PROC_L2, e.uiL2SlipCount, time, &c2);
            if (e.bL2CodeAvail && e.bL2CodeValid) {
                // Sent in hundredths of a metre relative to L1: 250 puts the L2 range 2.5 m above
                // the L1 range.
                c2.range = c1.range + e.nL2MinusL1Range * 0.01;
                c2.unAvFlags |= 0x02;
            }
            if (e.bL2PhaseValid) {
                // Without full cycles the phase has the finer unit: a count of 512 is two cycles
                // with bL2PhaseFull and one without.
                const double unit = e.bL2PhaseFull ? 256.0 : 512.0;
                c2.phase = (c1.range - e.lL2CarrierMinusCode * CMR_PROC_LAMBDA2 / unit) / CMR_PROC_LAMBDA2;
                c2.unAvFlags |= 0x01;
            }
            if (e.uiL2Snr != 0) {
                c2.sn = static_cast<uint8_t>(scale == 1 ? e.uiL2Snr * 8 + 100 : e.uiL2Snr * 16);
                c2.unAvFlags |= 0x10;
            }
            if (extra != nullptr && extra->bL2Present) {
                // The L2 values come as differences, so the L1 values of the same entry must
                // already be set.
                c2.vel = static_cast<float>(c1.vel + extra->nL2VelocityDiff * CMR_PROC_LAMBDA1 / 1638.4);
                c2.acc = static_cast<float>(c1.acc + extra->nL2AccelerationDiff * CMR_PROC_LAMBDA1 / 10485.76);
                c2.unAvFlags |= 0x300;
            }
        }
        // The kept table serves one observation message and is dropped here even if its epoch time
        // did not match.
        m_extraWaiting = false;
    }
    // A refusal is counted, but listeners are still notified and the message still counts as
    // received.
    if (POS_REF_NewObservation(epoch) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
    m_locals->m_obsMsgSubject.notify(0, 0);
    m_locals->countObservationMessage();
}

void CMRProcessorC::procArvena7_0(const Arvena7_0HdrT* h, const Arvena7_0ChanT* entries, unsigned count)
{
    // Checked before the copy, which would write past m_extra. A refused message leaves an earlier
    // waiting table as it was.
    if (count > MAX_ARVENA7_0) {
        // The count field allows one satellite more than the table holds.
        ++m_rejected;
        return;
    }
    m_extraHeader = *h;
    std::copy(entries, entries + count, m_extra);
    m_extraCount = count;
    m_extraWaiting = true;
}

// Gives the point the handlers build on. For a station the engine does not know, it is emptied
// again after the failed call and gets just the station id.
POS_REF_POINT CMRProcessorC::stationPoint(uint8_t stationId)
{
    const uint32_t station = stationId | STATION_ID_TAG;
    POS_REF_POINT point{};
    if (POS_REF_GetPosition(station, POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &point) != CPI::RC_OK) {
        point = POS_REF_POINT{};
        point.station_id = static_cast<int32_t>(station);
    }
    return point;
}

void CMRProcessorC::storeCoordinates(const CoordinatesT& c)
{
    POS_REF_POINT point = stationPoint(c.stationId);
    // The old coordinates and their valid bit must be saved before the lines below overwrite them.
    const POS_COORDS before = point.point.coords;
    const bool hadCoordinates = (point.point.valid1 & POS_V1_COORDS) != 0;
    point.point.epoch_time = c.time;
    point.coord_flags = POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE;
    point.point.valid1 |= POS_V1_COORDS;
    point.point.status = 0x0C00;
    point.point.coords = POS_COORDS{{c.x * 0.001, c.y * 0.001, c.z * 0.001}};
    const double sigma = accuracyOfCode(c.accuracy);
    // Without a stated accuracy the quality already stored with the point is left alone.
    if (sigma > 0.0) {
        POS_UTI_GetPosErr(sigma, &point.point.quality);
        point.point.valid1 |= POS_V1_QUALITY;
    }
    if (hadCoordinates) {
        for (int k = 0; k < 3; ++k) {
            // The limit is half of the 0.001 step in which coordinates arrive, so a repeated
            // message keeps the name, while a change of one count on one axis drops it until
            // storeName sets it again.
            if (std::fabs(point.point.coords.c[k] - before.c[k]) > 0.0005) {
                point.has_name = 0;
                std::memset(point.station_name, 0, sizeof point.station_name);
                break;
            }
        }
    }
    // The bits add up, recording which message types have contributed to the point: 0x01 and 0x04
    // for coordinates, 0x02 and 0x08 for names.
    point.pos_quality |= c.sourceBit;
    const float height = static_cast<float>(c.antennaHeight * 0.001);
    const POS_PNT_HORZ_OFFSET offset{static_cast<float>(c.east * 0.001), static_cast<float>(c.north * 0.001)};
    if (POS_REF_NewPosition(point, &height, &offset) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

void CMRProcessorC::procCMR1(const CMR1MsgT* m)
{
    const BSS::TIM::GpsC time = cmrTime(m->hdr.ulEpochTime);
    storeCoordinates({m->hdr.uiStationId, time, m->dX, m->dY, m->dZ, m->nAntHeight, m->nEastOffset, m->nNorthOffset,
                      m->uiPosAccuracy, 0x01});
    storeCMRStatus(m->hdr.uiStationId, time, m->hdr.bLowBattery, m->hdr.bLowMemory);
}

void CMRProcessorC::procCMRPlus2(const CMRPlus2MsgT* m)
{
    // The current time is used as the epoch time here, unlike in procCMR1, and the station status
    // comes with procCMRPlus1.
    storeCoordinates({m->uiStationId, BSS::TIM::GpsC::getCurrentTime(), m->dX, m->dY, m->dZ, m->nAntHeight,
                      m->nEastOffset, m->nNorthOffset, m->uiPosAccuracy, 0x04});
}

// Picks the name from the long or the short id, stores it in the narrow and the wide field, and
// invalidates the position if a named station changed its name. It is the counterpart of
// storeCoordinates, where a changed position drops the name.
void CMRProcessorC::storeName(const NameT& n)
{
    POS_REF_POINT point = stationPoint(n.stationId);
    const uint8_t oldHasName = point.has_name;
    // Copied because the comparison further down needs the name after the field has been
    // overwritten.
    char oldName[sizeof point.station_name];
    std::memcpy(oldName, point.station_name, sizeof oldName);
    point.point.epoch_time = n.time;
    point.has_name = 2;

    std::string_view name;
    const std::string_view longId(n.longId, n.longLength);
    if (longId.substr(0, 2) == "@A") {
        name = longId.substr(2, 16);
    } else if (n.longLength > 0) {
        name = longId.substr(0, std::min<size_t>(17, n.longLength) - 1);
    } else {
        name = std::string_view(n.shortId, 8);
    }
    name = trimmed(name.substr(0, name.find('\0')));
    // One byte stays free for the terminator, which the memset supplies because copy writes none.
    name = name.substr(0, sizeof point.station_name - 1);
    std::memset(point.station_name, 0, sizeof point.station_name);
    name.copy(point.station_name, name.size());
    std::fill(std::begin(point.point.name), std::end(point.point.name), u'\0');
    for (size_t i = 0; i < name.size(); ++i) {
        // Without the cast to unsigned char a byte such as 0xE9 could be sign-extended to 0xFFE9.
        point.point.name[i] = static_cast<unsigned char>(name[i]);
    }
    point.pos_quality |= n.sourceBit;
    // The sizes are tested first because operator[] of a string_view does not check its index.
    if ((longId.size() > 40 && longId[40] == 'A') || (longId.size() > 41 && longId[41] == 'C')) {
        point.ref_flags |= 0x03;
    }
    // Height, coordinates, quality and antenna radius belong to the former name, so they lose
    // their valid bits. A first name for a station without one keeps them.
    if (oldHasName == 2 && std::strncmp(oldName, point.station_name, sizeof oldName) != 0) {
        point.point.valid1 &= static_cast<uint8_t>(~(POS_V1_ANT_HEIGHT | POS_V1_COORDS | POS_V1_QUALITY));
        point.point.valid3 &= static_cast<uint8_t>(~POS_V3_ANT_RADIUS);
    }
    // Null for height and offset, since a name message brings neither.
    if (POS_REF_NewPosition(point, nullptr, nullptr) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

void CMRProcessorC::procCMR2(const CMR2MsgT* m)
{
    const BSS::TIM::GpsC time = cmrTime(m->hdr.ulEpochTime);
    // The long id is what exceeds 25 in the message length: 40 leaves 15. The test keeps the
    // unsigned difference from wrapping for shorter messages, which then use the short id.
    const unsigned longLength = m->uiLength > 25 ? std::min<unsigned>(m->uiLength - 25, MAX_LONG_ID) : 0;
    storeName({m->hdr.uiStationId, time, m->szShortId, m->szLongId, longLength, 0x02});
    storeCMRStatus(m->hdr.uiStationId, time, m->hdr.bLowBattery, m->hdr.bLowMemory);
}

void CMRProcessorC::procCMRPlus3(const CMRPlus3MsgT* m)
{
    const unsigned longLength = m->uiLength > 27 ? std::min<unsigned>(m->uiLength - 26, MAX_LONG_ID) : 0;
    storeName({m->uiStationId, BSS::TIM::GpsC::getCurrentTime(), m->szShortId, m->szLongId, longLength, 0x08});
}

// Fills the header record, kind 1. Battery charges, memory times and logging rate stay zero here;
// procArvena7_1 supplies them in a record of kind 2.
void CMRProcessorC::storeCMRStatus(uint8_t stationId, const BSS::TIM::GpsC& time, bool lowBattery, bool lowMemory)
{
    CMRStationStatusT status{};
    status.kind = 1;
    status.stationId = stationId | STATION_ID_TAG;
    status.time = time;
    status.lowBattery = lowBattery;
    status.lowMemory = lowMemory;
    m_locals->storeStatus(status);
}

void CMRProcessorC::procCMRPlus1(const CMRPlus1MsgT* m)
{
    storeCMRStatus(m->uiStationId, BSS::TIM::GpsC::getCurrentTime(), m->bLowBattery, m->bLowMemory);
    POS_REF_PARAMETERS parameters{};
    // No reference station known yet: the parameters start empty.
    (void)POS_REF_GetParameters(0, &parameters);
    // Just the station id and the antenna type are replaced; the other parameters that were read,
    // such as the receiver type, are handed back as they are.
    parameters.station_id = m->uiStationId | STATION_ID_TAG;
    parameters.antenna.type = antennaTypeOfPlusCode(m->uiAntType);
    if (POS_REF_NewParameters(parameters) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

void CMRProcessorC::procArvena7_1(const Arvena7_1MsgT* m)
{
    CMRStationStatusT status{};
    status.kind = 2;
    status.stationId = m->uiStationId | STATION_ID_TAG;
    status.time = cmrTime(m->ulEpochTime);
    status.battery.uiPowerSource = m->uiPowerSource;
    const uint8_t charges[3] = {m->uiBattery1, m->uiBattery2, m->uiBattery3};
    for (int i = 0; i < 3; ++i) {
        // Code 7 becomes 70 percent; codes above 10 carry no percentage and become 255.
        status.battery.uiCharge[i] = charges[i] <= 10 ? static_cast<uint8_t>(charges[i] * 10) : 255;
    }
    status.memory.bMemDevice = m->bMemDevice;
    status.memory.unLoggingMinutes = remainingMinutesOfCode(m->uiMemTime1);
    status.memory.unSecondMinutes = remainingMinutesOfCode(m->uiMemTime2);
    // The mask limits the table index to 15.
    status.loggingRateMs = m->uiLogRate == 0 ? 0xFFFF : CMR_LOG_RATE_MS[m->uiLogRate & 0x0F];
    // Stored ahead of the engine call, so a refusal of the parameters does not lose the status.
    m_locals->storeStatus(status);

    POS_REF_PARAMETERS parameters{};
    parameters.station_id = m->uiStationId | STATION_ID_TAG;
    const uint8_t ant = m->uiAntType;
    // Undoes the shift of the sending side: 18 to 23 become 16 to 21, while 16, 17 and codes above
    // 23 give 0.
    parameters.antenna.type = (ant >= 1 && ant <= 15) ? ant : (ant >= 18 && ant <= 23) ? static_cast<uint8_t>(ant - 2) : 0;
    parameters.antenna.flags = POS_ANT_PCO_VALID;
    // The message gives just the difference between the two phase centres, so L1 serves as zero
    // and L2 takes the difference.
    parameters.antenna.l1_pco_up = 0.0f;
    parameters.antenna.l2_pco_up = static_cast<float>(m->cL2PcoDiff * 0.001);
    parameters.rcv_type = receiverTypeOfCode(m->uiRcvType, m->uiRcvSubType);
    m_snrScale = (m->uiRcvType >= 1 && m->uiRcvType <= 9) ? 1 : 2;
    if (POS_REF_NewParameters(parameters) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

} // namespace CDV::REL

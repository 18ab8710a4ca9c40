/*
 * Keeps the set-up of two stations and hands it to the engine's own station records. Setters store
 * a known position as ECEF, geodetic and rotation together, and copyStations later compares it
 * with the engine's copy, replaces that copy and reports how far it moved. Station setters and
 * copyStations work under one optional mutex; the getters and the area correction setters do not
 * take it. Changes that upset the ambiguities are passed on through GetOwner(), which is null in
 * this class, so a derived class has to supply it.
 */
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CCalEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using POS::CAL::PosBlockT;

namespace {

// Eight values hold the whole 3x3 rotation, because the local east axis has no component along the
// Earth's axis and its third element is zero. covarianceIn unpacks with the same offsets 0, 3 and
// 5, so both must change together.
void rotationFromBlock(const PosBlockT& b, double rot[8])
{
    std::memcpy(rot, b.adRotNorth, 3 * sizeof(double));
    std::memcpy(rot + 3, b.adRotEast, 2 * sizeof(double));
    std::memcpy(rot + 5, b.adRotUp, 3 * sizeof(double));
}

// Expects adKnownXyz to be set already and derives the geodetic position and rotation from it, so
// that the three forms always describe the same point. fillFromGeo does the same starting from
// adKnownGeo.
void fillFromXyz(StationInfoT& s)
{
    PosBlockT b{};
    std::memcpy(b.adXyz, s.adKnownXyz, sizeof b.adXyz);
    POS::CAL::blockFromXyz(&b);
    std::memcpy(s.adKnownGeo, b.adGeo, sizeof s.adKnownGeo);
    rotationFromBlock(b, s.adKnownRot);
}

void fillFromGeo(StationInfoT& s)
{
    PosBlockT b{};
    std::memcpy(b.adGeo, s.adKnownGeo, sizeof b.adGeo);
    POS::CAL::blockFromGeo(&b);
    std::memcpy(s.adKnownXyz, b.adXyz, sizeof s.adKnownXyz);
    rotationFromBlock(b, s.adKnownRot);
}

// The known covariance in the requested frame (1 ECEF, 2 or 3 local).
bool covarianceIn(const StationInfoT& s, int32_t frame, double out[6])
{
    const auto local = [](int32_t k) { return k == 2 || k == 3; };
    // On false, out is untouched and the callers leave their own output unchanged too. A cleared
    // record has kind 0 and ends here until setKnownPoint has stored a covariance.
    if (frame < 1 || frame > 3 || s.lKnownKind < 1 || s.lKnownKind > 3) {
        return false;
    }
    std::memcpy(out, s.adKnownCov, 6 * sizeof(double));
    // Kinds 2 and 3 share the local frame: a covariance stored as kind 2 and asked for as 3 is
    // copied as it is, while 1 against 2 or 3 needs a rotation.
    if (local(frame) == local(s.lKnownKind)) {
        return true;
    }
    CompInfoRecT rotation{};
    std::memcpy(rotation.adRotNorth, s.adKnownRot, 3 * sizeof(double));
    std::memcpy(rotation.adRotEast, s.adKnownRot + 3, 2 * sizeof(double));
    std::memcpy(rotation.adRotUp, s.adKnownRot + 5, 3 * sizeof(double));
    if (local(frame)) {
        rotateCovToLocal(out, rotation);
    } else {
        rotateCovToEcef(out, rotation);
    }
    return true;
}

// Rebuilds the whole position block from the coordinates, so its geodetic and rotation parts
// cannot lag behind adXyz.
void placeStation(POS::CAL::StationRecT& rec, const double xyz[3])
{
    std::memcpy(rec.pos.adXyz, xyz, sizeof rec.pos.adXyz);
    POS::CAL::blockFromXyz(&rec.pos);
}

} // namespace

CInitStaInfo::~CInitStaInfo() { releaseStations(); }

// Does nothing without a mutex, so the class also works when initStations was told not to create
// one.
void CInitStaInfo::lock()
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
}

void CInitStaInfo::unlock()
{
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
}

int32_t CInitStaInfo::initStations(bool createMutex)
{
    int32_t rc = 0;
    // An existing mutex is kept on a repeated call. The tables are cleared even if creation fails,
    // and rc reports only the creation.
    if (createMutex && m_mutex == nullptr) {
        rc = COSShellPsi().createMutex(&m_mutex);
    }
    std::memset(m_stations, 0, sizeof m_stations);
    m_cKnownStation = 255;
    clearAreaCorrection();
    return rc;
}

void CInitStaInfo::releaseStations()
{
    COSShellPsi().deleteMutex(m_mutex);
    // With the pointer null, lock and unlock do nothing and a later initStations can create a new
    // mutex.
    m_mutex = nullptr;
}

int16_t CInitStaInfo::clearAreaCorrection()
{
    std::memset(&m_area, 0, sizeof m_area);
    m_bAreaCorrPresent = 0;
    return 0;
}

// The pointer leads into the live record, so later setters change what the caller sees. Kinds
// outside 1 to 3 give null.
const double* CInitStaInfo::getKnownPosition(uint8_t index, int32_t kind) const
{
    if (kind == 1) {
        return m_stations[index].adKnownXyz;
    }
    return kind == 2 || kind == 3 ? m_stations[index].adKnownGeo : nullptr;
}

int16_t CInitStaInfo::setStationMode(uint8_t index, int32_t mode, CProcControl* control)
{
    lock();
    // Must compare before the new mode is stored. Only station 1 informs the process control, and
    // only on a real change, so repeating a mode leaves its settings alone.
    if (index == 1 && mode != m_stations[1].lInitMode && control != nullptr) {
        control->setInitMode(mode);
    }
    m_stations[index].lInitMode = mode;
    unlock();
    return 0;
}

int16_t CInitStaInfo::setKnownFlag(uint8_t index, int32_t value)
{
    lock();
    m_stations[index].lKnownValid = value;
    unlock();
    return 0;
}

int16_t CInitStaInfo::setKnownPoint(uint8_t index, const double position[3], const double covariance[6], int32_t kind)
{
    if (kind < 1 || kind > 3) {
        return 0;
    }
    lock();
    StationInfoT& s = m_stations[index];
    if (kind == 1) {
        std::memcpy(s.adKnownXyz, position, sizeof s.adKnownXyz);
        fillFromXyz(s);
    } else {
        std::memcpy(s.adKnownGeo, position, sizeof s.adKnownGeo);
        fillFromGeo(s);
    }
    std::memcpy(s.adKnownCov, covariance, sizeof s.adKnownCov);
    s.lKnownKind = kind;
    s.lKnownValid = 1;
    unlock();
    return 0;
}

void CInitStaInfo::getKnownVariances(uint8_t index, int32_t frame, double out[3]) const
{
    double c[6];
    if (covarianceIn(m_stations[index], frame, c)) {
        // The symmetric 3x3 matrix is packed as six values with its diagonal at 0, 2 and 5.
        out[0] = c[0];
        out[1] = c[2];
        out[2] = c[5];
    }
}

void CInitStaInfo::getKnownCovariance(uint8_t index, int32_t frame, double out[6]) const
{
    double c[6];
    if (covarianceIn(m_stations[index], frame, c)) {
        std::memcpy(out, c, sizeof c);
    }
}

int16_t CInitStaInfo::storeKnownPosition(uint8_t index, const double geo[3], const uint8_t* data16,
                                         const uint16_t* value)
{
    lock();
    StationInfoT& s = m_stations[index];
    std::memcpy(s.adKnownGeo, geo, sizeof s.adKnownGeo);
    fillFromGeo(s);
    s.lKnownValid = 1;
    // The 18 station bytes are 16 bytes of data followed by a two-byte value. A null pointer
    // leaves its part as it was.
    if (data16 != nullptr) {
        std::memcpy(s.aucStationData, data16, 16);
    }
    if (value != nullptr) {
        std::memcpy(s.aucStationData + 16, value, sizeof *value);
    }
    unlock();
    return 0;
}

int16_t CInitStaInfo::setStationPosition(uint8_t index, const double geo[3], const uint8_t* data16,
                                         const uint16_t* value)
{
    m_cKnownStation = index;
    // Mode 1 is what makes copyStations test this station for a moved position.
    setStationMode(index, 1, GetOwner());
    setKnownFlag(index, 1);
    return storeKnownPosition(index, geo, data16, value);
}

// Only the flag, the mode and the station number are withdrawn; the coordinates stay in the
// record. The value 255 makes checkKnownPosition return at once.
void CInitStaInfo::clearStationPosition(uint8_t index)
{
    m_cKnownStation = 255;
    setKnownFlag(index, 0);
    setStationMode(index, 0, GetOwner());
}

int16_t CInitStaInfo::checkAntennaOffsets(uint8_t index, const POS::CAL::StationAntennaT& a) const
{
    const POS::CAL::EngineAntennaT& stored = m_stations[index].Antenna.model;
    const bool had = stored.ulFlags & POS::CAL::EngineAntennaT::OFFSETS;
    const bool has = a.model.ulFlags & POS::CAL::EngineAntennaT::OFFSETS;
    if (!had && !has) {
        return 0;
    }
    if (had != has) {
        return STA_ANTENNA_OFFSETS;
    }
    // A small shift does not end the search, since a later component may exceed the larger limit:
    // 0.003 m followed by 0.006 m gives STA_ANTENNA_OFFSETS.
    int16_t rc = 0;
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            const double d = std::fabs(stored.afOffsets[f][c] - a.model.afOffsets[f][c]);
            if (d > 0.005) {
                return STA_ANTENNA_OFFSETS;
            }
            if (d > 0.001) {
                rc = STA_ANTENNA_SHIFTED;
            }
        }
    }
    return rc;
}

int16_t CInitStaInfo::setAntenna(uint8_t index, const POS::CAL::StationAntennaT& a)
{
    lock();
    // Both comparisons need the old antenna, so they come before the assignment. The mutex is
    // released before the owner is called and is not held during the soft reset.
    const int16_t offsets = checkAntennaOffsets(index, a);
    const bool renamed = std::memcmp(m_stations[index].Antenna.acName, a.acName, sizeof a.acName) != 0;
    m_stations[index].Antenna = a;
    unlock();
    if (renamed || offsets == STA_ANTENNA_OFFSETS) {
        // Ambiguity reset and a soft reset of the position component.
        CCalGeneral& general = *GetOwner();
        general.setFlag1();
        general.position()->softReset();
    } else if (offsets == STA_ANTENNA_SHIFTED) {
        GetOwner()->setFlag3();
    }
    return 0;
}

int16_t CInitStaInfo::setAreaCorrection(const POS::CAL::AreaCorrectionT& r)
{
    // The first record after a clear has nothing to be compared with and always counts as a
    // change; later changes are stored without raising the flag.
    if (!m_bAreaCorrPresent) {
        GetOwner()->setFlag1();
        GetOwner()->resetIonoScale59();
    } else {
        bool differs = r.usCount != m_area.usCount;
        for (int i = 0; i < 3; ++i) {
            differs = differs || std::fabs(r.adOffset[i] - m_area.adOffset[i]) > 1e-4;
        }
        for (int k = 0; k < m_area.usCount && k < POS_STA_OBS_SATS && !differs; ++k) {
            const POS::CAL::AreaEntryT &a = r.aEntry[k], &b = m_area.aEntry[k];
            differs = a.cSat != b.cSat || a.sNI != b.sNI || a.sEI != b.sEI || a.sN0 != b.sN0 || a.sE0 != b.sE0;
        }
        // An equal record is not stored, so offsets are measured against the last accepted one.
        // Two steps of 0.00006 add up to 0.00012, which exceeds 1e-4 and is then stored.
        if (!differs) {
            return 0;
        }
    }
    m_area = r;
    m_bAreaCorrPresent = 1;
    return 0;
}

int16_t CInitStaInfo::copyStations(POS::CAL::EngineStationsT* stations)
{
    int16_t r = 0;
    lock();
    int last = -1;
    for (int i = 0; i < 2; ++i) {
        const StationInfoT& s = m_stations[i];
        POS::CAL::StationRecT& rec = stations->aStation[i];
        std::memcpy(rec.aucStationData, s.aucStationData, sizeof rec.aucStationData);
        std::memcpy(rec.aucReserved, s.aucReserved, sizeof rec.aucReserved);
        rec.antenna = s.Antenna;
        rec.ulReserved = s.ulReserved;
        rec.cReserved = s.cReserved;
        rec.lType = s.lInitMode;
        // Without a known position the engine's own position and mode stay in place.
        if (!s.lKnownValid) {
            continue;
        }
        // A record without a position yet (mode 0: cleared by a reset, which
        // restarts the ambiguities itself) takes the known one without
        // counting as moved.
        if (s.lInitMode == 1 && rec.lMode != 0) {
            // Compares with the engine's old copy, so it must run before placeStation. The measure
            // is the sum of the axis differences, not the distance: 4 mm on each axis gives 12 mm
            // and counts as moved.
            const double d = std::fabs(rec.pos.adXyz[0] - s.adKnownXyz[0]) +
                             std::fabs(rec.pos.adXyz[1] - s.adKnownXyz[1]) +
                             std::fabs(rec.pos.adXyz[2] - s.adKnownXyz[2]);
            if (d > 0.01) {
                r = STA_KNOWN_MOVED;
            } else if (d > 0.001 && r == 0) {
                r = STA_KNOWN_SHIFTED;
            }
        }
        placeStation(rec, s.adKnownXyz);
        rec.lMode = s.lKnownValid;
        last = i;
    }
    // A station with neither a known nor an earlier position starts from the known station's
    // coordinates. Its mode then becomes nonzero, so later calls leave it alone.
    if (last >= 0) {
        for (int i = 0; i < 2; ++i) {
            POS::CAL::StationRecT& rec = stations->aStation[i];
            if (!m_stations[i].lKnownValid && rec.lMode == 0) {
                placeStation(rec, m_stations[last].adKnownXyz);
                rec.lMode = m_stations[last].lKnownValid;
            }
        }
    }
    if (m_bAreaCorrPresent) {
        const bool wasPresent = stations->area.cPresent != 0;
        stations->area = m_area;
        stations->area.cPresent = 1;
        // A newly arrived area correction counts as a shift, but must not hide a stronger result
        // from the positions.
        if (!wasPresent && r == 0) {
            r = STA_KNOWN_SHIFTED;
        }
    }
    unlock();
    return r;
}

void CInitStaInfo::copyAreaCorrection(POS::CAL::AreaCorrectionT* destination) const
{
    if (m_bAreaCorrPresent) {
        *destination = m_area;
        destination->cPresent = 1;
    }
}

int16_t CInitStaInfo::checkKnownPosition(int records)
{
    const CCompInfo& store = *GetOwner()->tools();
    if (m_cKnownStation > 1) {
        return 0;
    }
    const double* known = m_stations[m_cKnownStation].adKnownXyz;
    // Records start at 2, so a count of 1 examines record 2 alone, and RECORDS caps the range.
    for (int k = 2; k <= records + 1 && k < CCompInfo::RECORDS; ++k) {
        CompInfoRecT r;
        if (store.getRecord(&r, k) != 0 || r.lQuality != 3 || r.sSolutionStation != m_cKnownStation ||
            r.sStatus != 0) {
            continue;
        }
        const double d[3] = {r.adXyz[0] - known[0], r.adXyz[1] - known[1], r.adXyz[2] - known[2]};
        const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Compares squared lengths: five times the scaled sigma, but at least 200 m. With scale 1
        // and variances adding up to 4 the first term is only 100, so 40000 applies.
        const double limit = std::max(25.0 * r.dScale * r.dScale * (r.adCov[0] + r.adCov[2] + r.adCov[5]), 40000.0);
        if (l2 > limit) {
            return STA_KNOWN_DISAGREES;
        }
    }
    return 0;
}

/*
 * Holds the solution records in a small table and lets each output slot point at one record for
 * position and one for velocity. A producer stores a record and then maps it, or does both under
 * one lock with publishRecord; getOutput follows the slot's two indices, copies the records and
 * converts the copies with the rotation rows they carry. Slots and records are shared between
 * tasks, so the writers and getOutput take the mutex when there is one. init has to run first,
 * because it sets the -1 markers by which a record without a solution is recognised.
 */
#include "Pos/Pos_Cal/CCompInfo.h"

#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double HEIGHT_LIMIT_M = 18000.0;
constexpr double SPEED_LIMIT_MS = 500.0;

// Rows north, east (third element 0), up.
void rotation(const CompInfoRecT& r, double m[3][3])
{
    for (int j = 0; j < 3; ++j) {
        m[0][j] = r.adRotNorth[j];
        // The east direction lies parallel to the equator plane, so its ECEF z part is zero and
        // the record keeps two elements only.
        m[1][j] = j < 2 ? r.adRotEast[j] : 0.0;
        m[2][j] = r.adRotUp[j];
    }
}

void unpack(const double packed[6], double c[3][3])
{
    // The packed form is the lower triangle row by row: element (i, j) with j <= i sits at
    // i(i+1)/2 + j, so (2, 1) is at 3 + 1 = 4 and the diagonal at 0, 2 and 5.
    c[0][0] = packed[0];
    c[0][1] = c[1][0] = packed[1];
    c[1][1] = packed[2];
    c[0][2] = c[2][0] = packed[3];
    c[1][2] = c[2][1] = packed[4];
    c[2][2] = packed[5];
}

// out = a c b' with a and b the rotation or its transpose.
void rotate(double packed[6], const double m[3][3], bool transpose)
{
    double c[3][3];
    unpack(packed, c);
    // Swapping the indices here lets one product serve both ways: plain rows turn ECEF into local,
    // the transpose, which is the inverse of a rotation, turns local back into ECEF.
    auto a = [&](int i, int k) { return transpose ? m[k][i] : m[i][k]; };
    double t[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                t[i][j] += a(i, k) * c[k][j];
            }
        }
    }
    double r[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                r[i][j] += t[i][k] * a(j, k);
            }
        }
    }
    // The result is symmetric, so six elements carry it all. Writing in place is possible because
    // unpack made a full copy first.
    packed[0] = r[0][0];
    packed[1] = r[0][1];
    packed[2] = r[1][1];
    packed[3] = r[0][2];
    packed[4] = r[1][2];
    packed[5] = r[2][2];
}

} // namespace

// lCovKind states the frame adCov is in now, and is updated with it, so a second call for the same
// frame changes nothing. Kinds 2 and 3 are both local: asking for 2 on a record of kind 3 leaves
// it as it is. A record of kind 0, as initCompInfoRec leaves it, is not turned at all.
void convertRecord(CompInfoRecT* r, int32_t frame, bool velocity)
{
    double m[3][3];
    rotation(*r, m);
    if (frame == 1 && (r->lCovKind == 2 || r->lCovKind == 3)) {
        rotate(r->adCov, m, true);
        r->lCovKind = 1;
    } else if ((frame == 2 || frame == 3) && r->lCovKind == 1) {
        rotate(r->adCov, m, false);
        if (velocity) {
            for (int i = 0; i < 3; ++i) {
                r->adLocal[i] = m[i][0] * r->adXyz[0] + m[i][1] * r->adXyz[1] + m[i][2] * r->adXyz[2];
            }
        }
        r->lCovKind = frame;
    }
}

void initCompInfoRec(CompInfoRecT* r)
{
    // Zero is a valid time of week, station and status, so those fields get -1 as the mark for not
    // set. The three diagonal variances of 10000 stand for a sigma of 100 in each axis.
    std::memset(r, 0, sizeof *r);
    r->sStatus = -1;
    r->sSolutionStation = -1;
    r->sRefStation = -1;
    r->dTime = -1.0;
    r->dWeek = -1.0;
    r->adCov[0] = r->adCov[2] = r->adCov[5] = 10000.0;
}

void rotateCovToLocal(double cov[6], const CompInfoRecT& r)
{
    double m[3][3];
    rotation(r, m);
    rotate(cov, m, false);
}

void rotateCovToEcef(double cov[6], const CompInfoRecT& r)
{
    double m[3][3];
    rotation(r, m);
    rotate(cov, m, true);
}

CCompInfo::~CCompInfo() { cleanup(); }

// Without a mutex (made without the create flag) the store is single-task.
void CCompInfo::lock()
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
}

void CCompInfo::unlock()
{
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
}

int32_t CCompInfo::init(bool createMutex)
{
    // A byte fill works because both the slot entries and COMP_NO_RECORD are one byte wide.
    std::memset(m_slots, COMP_NO_RECORD, sizeof m_slots);
    for (CompInfoRecT& r : m_records) {
        initCompInfoRec(&r);
    }
    for (auto& slot : m_snapshot) {
        for (CompInfoRecT& r : slot) {
            initCompInfoRec(&r);
        }
    }
    // A repeated init keeps the mutex it already has. The reset above runs without the lock, so no
    // other task may use the store during init.
    return createMutex && m_mutex == nullptr ? COSShellPsi().createMutex(&m_mutex) : 0;
}

void CCompInfo::cleanup()
{
    COSShellPsi().deleteMutex(m_mutex);
    // With the pointer cleared, lock and unlock do nothing and a later init can create a new
    // mutex.
    m_mutex = nullptr;
}

void CCompInfo::setSlot(int slot, uint8_t record, int kind)
{
    lock();
    if (slot >= 0 && slot < SLOTS && (kind == 0 || kind == 1)) {
        m_slots[slot][kind] = record;
    }
    unlock();
}

uint8_t CCompInfo::getSlot(int slot, int kind)
{
    if (slot < 0 || slot >= SLOTS) {
        // A slot number outside the table is taken as a record index and handed back: 5 gives 5,
        // and -1 becomes 0xFF, which equals COMP_NO_RECORD.
        return static_cast<uint8_t>(slot);
    }
    lock();
    const uint8_t record = (kind == 0 || kind == 1) ? m_slots[slot][kind] : static_cast<uint8_t>(slot);
    unlock();
    return record;
}

void CCompInfo::getSlotPair(int slot, uint32_t* pair)
{
    lock();
    // Position goes in the low byte and velocity in the next: indices 2 and 3 give 0x0302. Any
    // slot other than 0 or 1 returns both slots, slot 1 in the upper half.
    if (slot == 0 || slot == 1) {
        *pair = static_cast<uint32_t>(m_slots[slot][0] | m_slots[slot][1] << 8);
    } else {
        *pair = static_cast<uint32_t>(m_slots[0][0] | m_slots[0][1] << 8 | m_slots[1][0] << 16 |
                                      static_cast<uint32_t>(m_slots[1][1]) << 24);
    }
    unlock();
}

void CCompInfo::setStatus(int record, int16_t code)
{
    lock();
    m_records[record].sStatus = code;
    unlock();
}

void CCompInfo::storeRecord(const CompInfoRecT& record, int index)
{
    lock();
    m_records[index] = record;
    unlock();
}

bool CCompInfo::publishRecord(const CompInfoRecT& record, int index, int slot, int kind)
{
    const bool known = slot >= 0 && slot < SLOTS && (kind == 0 || kind == 1);
    lock();
    const uint8_t current = known ? m_slots[slot][kind] : COMP_NO_RECORD;
    // A mapped record blocks the new one only when it is more than 5 ms later, so solutions of the
    // same epoch can replace each other. The test must come before the store below, since the new
    // record may overwrite the very record that is mapped.
    const bool later = current != COMP_NO_RECORD && m_records[current].dTime != -1.0 &&
                       POS::CAL::wrapWeek(m_records[current].dTime - record.dTime) > 0.005;
    m_records[index] = record;
    if (known && !later) {
        m_slots[slot][kind] = static_cast<uint8_t>(index);
    }
    unlock();
    return known && !later;
}

int16_t CCompInfo::getPosition(int index, double xyz[3]) const
{
    const CompInfoRecT& r = m_records[index];
    // Either marker from initCompInfoRec means there is no solution; the caller then gets zeros
    // along with the code.
    if (r.sStatus == -1 || r.dTime == -1.0) {
        xyz[0] = xyz[1] = xyz[2] = 0.0;
        return COMP_NO_POSITION;
    }
    std::memcpy(xyz, r.adXyz, sizeof r.adXyz);
    return 0;
}

int16_t CCompInfo::getRecord(CompInfoRecT* record, int index) const
{
    if (index < 0 || index >= RECORDS) {
        return COMP_NO_POSITION;
    }
    *record = m_records[index];
    return 0;
}

int CCompInfo::findRecord(uint8_t station, int32_t quality) const
{
    for (int i = 2; i < RECORDS; ++i) {
        if (m_records[i].cStation == station && m_records[i].lQuality == quality) {
            return i;
        }
    }
    return -1;
}

void CCompInfo::takeSnapshot(int slots)
{
    for (int slot = 0; slot < slots && slot < SLOTS; ++slot) {
        for (int kind = 0; kind < KINDS; ++kind) {
            lock();
            // An unmapped kind keeps whatever the snapshot held before.
            if (m_slots[slot][kind] != COMP_NO_RECORD) {
                m_snapshot[slot][kind] = m_records[m_slots[slot][kind]];
            }
            unlock();
        }
    }
}

void CCompInfo::getSnapshot(int slot, CompInfoRecT records[KINDS])
{
    lock();
    records[0] = m_snapshot[slot][0];
    records[1] = m_snapshot[slot][1];
    unlock();
}

int16_t CCompInfo::getOutput(int slot, int32_t frame, CompInfoRecT* position, CompInfoRecT* velocity)
{
    if (slot != 0 && slot != 1) {
        return COMP_BAD_SLOT;
    }
    CompInfoRecT pos, vel;
    initCompInfoRec(&pos);
    initCompInfoRec(&vel);
    uint32_t pair = 0;
    // getSlotPair takes the mutex itself, so it is called before the lock below.
    getSlotPair(slot, &pair);
    const uint8_t posIndex = pair & 0xFF;
    const uint8_t velIndex = (pair >> 8) & 0xFF;
    if (posIndex == COMP_NO_RECORD) {
        return COMP_NO_POSITION;
    }
    int16_t result = 0;
    lock();
    pos = m_records[posIndex];
    convertRecord(&pos, frame, false);
    // A missing velocity does not hold back the position: vel stays in its initial state and the
    // code tells the reader.
    if (velIndex == COMP_NO_RECORD) {
        result = COMP_NO_VELOCITY;
    } else {
        // The velocity is turned with the rotation of the position it is handed out with, so both
        // share one local frame. The rows are written into the stored record, not just the copy.
        CompInfoRecT& stored = m_records[velIndex];
        const CompInfoRecT& posStored = m_records[posIndex];
        std::memcpy(stored.adRotNorth, posStored.adRotNorth, sizeof stored.adRotNorth);
        std::memcpy(stored.adRotEast, posStored.adRotEast, sizeof stored.adRotEast);
        std::memcpy(stored.adRotUp, posStored.adRotUp, sizeof stored.adRotUp);
        vel = stored;
        convertRecord(&vel, frame, true);
    }
    unlock();
    if (position) {
        *position = pos;
    }
    if (velocity) {
        *velocity = vel;
    }
    // Height and speed must both be over their limits, and both records requested. With no
    // velocity mapped the speed is zero, so COMP_NO_VELOCITY still gets through.
    if (position && velocity && pos.adLocal[2] > HEIGHT_LIMIT_M &&
        std::sqrt(vel.adLocal[0] * vel.adLocal[0] + vel.adLocal[1] * vel.adLocal[1] + vel.adLocal[2] * vel.adLocal[2]) >
            SPEED_LIMIT_MS) {
        return COMP_LIMIT_EXCEEDED;
    }
    return result;
}

/*
 * Keeps a small table of pending position requests and answers them by linear interpolation
 * between a station's previous and current solutions. A request enters through addRequest and
 * leaves through interpolate once answered or through expire once too old; both free its slot by
 * writing time -1.0. Each call handles at most one request. reset has to run before the first
 * request, because zero-initialised entries have time 0.0 and count as occupied.
 */
#include "Pos/Pos_Cal/CTimeTag.h"
#include "Pos/Pos_Cal/CCalPositionTools.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <cmath>
#include <cstring>

namespace {

// Elements 0, 2 and 5 are the diagonal of a symmetric 3x3 matrix packed row by row as its lower
// triangle.
double trace(const CompInfoRecT& r) { return r.adCov[0] + r.adCov[2] + r.adCov[5]; }

// (t - previous) / (current - previous); false when the epochs are less
// than 5 ms apart or t lies after the current epoch.
bool ratio(double t, double previous, double current, double* r)
{
    // With epochs at 100.0 and 101.0, t = 100.4 gives 0.4. An instant before the previous epoch
    // gives a negative ratio, which is accepted.
    const double span = POS::CAL::wrapWeek(current - previous);
    if (std::fabs(span) < 0.005) {
        return false;
    }
    *r = POS::CAL::wrapWeek(t - previous) / span;
    return *r <= 1.0;
}

// Writes adXyz only; the other fields of out keep what the caller copied in.
void blend(const CompInfoRecT& previous, const CompInfoRecT& current, double r, CompInfoRecT* out)
{
    for (int i = 0; i < 3; ++i) {
        out->adXyz[i] = (1.0 - r) * previous.adXyz[i] + r * current.adXyz[i];
    }
}

} // namespace

void CTimeTag::reset()
{
    for (TimeTagEntryT& e : m_entries) {
        e = {-1.0, 0, 255};
    }
}

int16_t CTimeTag::addRequest(uint8_t station, uint16_t id, double time)
{
    for (TimeTagEntryT& e : m_entries) {
        if (e.dTime == -1.0) {
            e = {time, id, station};
            return 0;
        }
    }
    return TAG_TABLE_FULL;
}

int16_t CTimeTag::expire(double time, double limit, uint16_t* id)
{
    for (TimeTagEntryT& e : m_entries) {
        // Reports the first overdue entry in table order, not the oldest, so a caller repeats the
        // call until it returns 0.
        if (e.dTime != -1.0 && POS::CAL::wrapWeek(time - e.dTime) > limit + 0.005) {
            *id = e.usId;
            e = {-1.0, 0, 255};
            return TAG_EXPIRED;
        }
    }
    return 0;
}

int16_t CTimeTag::interpolate(uint8_t station, int32_t frame, uint16_t* id, CompInfoRecT* position,
                              CompInfoRecT* velocity)
{
    CCompInfo& store = *GetOwner();
    int16_t result = TAG_NOTHING_YET;
    TimeTagEntryT* used = nullptr;
    bool late = false;
    double r = 0.0;
    CompInfoRecT current[2], previous[2];
    const CompInfoRecT* base = nullptr;
    bool currentVelocity = false;
    for (TimeTagEntryT& e : m_entries) {
        if (e.dTime == -1.0 || e.cStation != station) {
            continue;
        }
        const int16_t rc = store.getOutput(station, 1, &current[0], &current[1]);
        store.getSnapshot(station, previous);
        if (rc == COMP_NO_POSITION || previous[0].dTime == -1.0) {
            result = COMP_NO_POSITION;
            break;
        }
        currentVelocity = rc != COMP_NO_VELOCITY;
        // A request within 1 ms of the previous epoch takes that position as it is, without
        // needing a usable span between the epochs.
        if (std::fabs(POS::CAL::wrapWeek(e.dTime - previous[0].dTime)) <= 0.001) {
            base = previous;
            r = 0.0;
            used = &e;
            break;
        }
        // The record with the larger covariance keeps the answer conservative.
        base = trace(current[0]) > trace(previous[0]) ? current : previous;
        // A request later than the current epoch stays in the table for a later call.
        if (!ratio(e.dTime, previous[0].dTime, current[0].dTime, &r)) {
            continue;
        }
        // With epochs at 100 and 101, a request for 98.4 gives -1.6: it is still answered, but the
        // return code says it came late.
        late = r < -1.5;
        used = &e;
        break;
    }
    if (used == nullptr) {
        return result;
    }
    CompInfoRecT pos = base[0];
    pos.dTime = used->dTime;
    blend(previous[0], current[0], r, &pos);
    // adLocal still belongs to the base record here, so it is derived again from the blended adXyz
    // before the frame conversion.
    POS::CAL::PosBlockT block{};
    std::memcpy(block.adXyz, pos.adXyz, sizeof block.adXyz);
    POS::CAL::blockFromXyz(&block);
    std::memcpy(pos.adLocal, block.adGeo, sizeof pos.adLocal);
    convertRecord(&pos, frame, false);
    result = 0;
    CompInfoRecT vel = base[1];
    double rv = 0.0;
    if (!currentVelocity || previous[1].dTime == -1.0 ||
        !ratio(used->dTime, previous[1].dTime, current[1].dTime, &rv)) {
        result = COMP_NO_VELOCITY;
    } else {
        vel.dTime = used->dTime;
        blend(previous[1], current[1], rv, &vel);
        convertRecord(&vel, frame, true);
    }
    *position = pos;
    // The velocity output is written only on full success, while position and id are set for every
    // answered request.
    if (result == 0) {
        *velocity = vel;
    }
    *id = used->usId;
    *used = {-1.0, 0, 255};
    return late ? TAG_EXPIRED : result;
}

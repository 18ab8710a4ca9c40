#pragma once
// The design point of a job closest to a position: the next point the
// stake-out proposes after a point was stored. Design points may be stored
// in the local grid or in WGS84, so the job is searched twice, with the
// position in each form, by the job database's distance order; the two
// candidates are compared by horizontal distance (a tie goes to the grid
// candidate). The user's point filter of the point list applies, except
// its rectangles; points already staked (STO_PointStatus.h) can be skipped;
// the user can stop a long selection.
//
// When the data job is also the job the stake-out stores into, the points
// it stored there are measurements, not design points: the search passes
// over the points whose creator is the stake-out's application record or
// another record of the same application (an earlier run, or this run
// before another application was shown over it: each showing of the
// stake-out makes a record of its own) (SkipPointsCreatedBy), or it would
// propose the point just stored or one staked before.
//
// Candidates found in WGS84 are compared on the ellipsoid, those in the grid
// in the plane. A database error is logged and shown (message 10005015);
// the search then finds nothing. The unique id of the point found is given
// unsigned, as the job stores it.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "utilkit/String.h"

namespace ODM {
class DbAbortTesterI;
class DbDatabaseC;
}

namespace STO {

class ClosestPointSearchC {
public:
    static constexpr unsigned short TOK_SEARCHING = 119;
    static constexpr long TEXT_APPLICATION = 10005;

    // `userFilters`: the point list's filters (may be null); `abort` the
    // user's stop (may be null). Both must outlive the search.
    ClosestPointSearchC(ODM::DbDatabaseC* dataJob, ODM::DbTechnicalPointFilterListC* userFilters,
                        ODM::DbAbortTesterI* abort);

    // True when a point was found: `id` then holds its unique id in decimal
    // (byUniqueId) or the point id of its abstract point.
    [[nodiscard]] bool Find(const SDI::PositionC& position, bool skipStaked, bool byUniqueId, StringC& id);
    // The points this application record of the job created, or another
    // record of the same application (same id, type and domain kind), are
    // passed over (a null record: none is).
    void SkipPointsCreatedBy(const ODM::DbApplicationRefC& application) { m_skipCreator = application; }
    // Whether the user stopped the last search.
    bool WasAborted() const { return m_aborted; }

private:
    // The first point in distance order from `position`, or a null reference.
    ODM::DbTechnicalPointRefC candidateNear(const SDI::PositionC& position, bool skipStaked,
                                            const ODM::DbApplicationC* skipCreator, ODM::DbAbortTesterI& abort);
    [[nodiscard]] bool chooseNearer(const SDI::PositionC& position, const ODM::DbTechnicalPointRefC& grid,
                                    const ODM::DbTechnicalPointRefC& wgs, bool& gridNearer) const;

    ODM::DbDatabaseC* m_database;
    ODM::DbTechnicalPointFilterListC* m_userFilters;
    ODM::DbAbortTesterI* m_abort;
    ODM::DbApplicationRefC m_skipCreator;
    bool m_aborted = false;
};

} // namespace STO

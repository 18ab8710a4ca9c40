#pragma once
// The two points the stake-out looks up in a job by itself: the last point
// recorded (GBL_LastRecordedPoint.h: orientation to the last recorded
// point, and the last staked position) and the first
// point of an id (the known point of the orientations to a known point).
// Each reads in the task's transaction, or in a read-only one of its own
// when none is active; a job-database error is logged and shown under the
// lookup's message (STO_DbErrorReport.h). A point that is not there and a
// lookup that failed are told apart: the known point's orientation falls
// back to north only for the first.
#include "SDI_Position.h"
#include "utilkit/String.h"

namespace ODM {
class DbDatabaseC;
}

namespace STO {

class JobPointLookupC {
public:
    enum class FoundT { POINT, NONE, DB_ERROR };

    // The position and point id of the last point recorded in `job`; NONE
    // when it has none or there is no job.
    [[nodiscard]] static FoundT LastRecordedPoint(ODM::DbDatabaseC* job, SDI::PositionC& position, StringC& id);
    // The position of the first point of `id` in `job`; NONE when it has
    // none, the id is empty or there is no job.
    [[nodiscard]] static FoundT PointById(ODM::DbDatabaseC* job, const StringC& id, SDI::PositionC& position);
};

} // namespace STO

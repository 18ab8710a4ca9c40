#pragma once
// Storing a staked point as one unit of the job database: the measured
// point with its point result (through the measurement results), the
// "StakeOutPointResult" record on that point result (STO_PointResultRecord.h)
// and the staked mark on the design point (STO_PointStatus.h) are written by one transaction, begun here with the lock before
// the first of them and committed after the last.
//
// How it stays one unit: the measurement results join the transaction
// instead of writing on their own (ABL_MeasResults.h), the record and the
// mark are changes of the same transaction, and nothing is written before
// the commit, so the records of the point, its result, the stake-out record
// and the mark reach the job together. A step that fails (results refused,
// a job-database error of the record or the mark, a commit the storage
// could not write) abandons the transaction: the job keeps nothing of the
// point and the design point stays unstaked, so storing again stores the
// point once. A database error is logged and shown under the step's
// message (STO_DbErrorReport.h); the results report their own refusals.
// The point joins the open lines and areas of coding in the same commit
// (the results add it); once committed, the results keep the id's average
// point (when averaging is allowed), in transactions of their own.
//
// An application that keeps records of its own on the staked point writes
// them through `moreRecords`, as part of the same unit: they reach the job
// with the point or not at all.
//
// The caller reads the design point's position beforehand (it may come
// from another job than the measurement job); a null design point (typed
// or handed-over position, terrain model only) gets no mark.
#include "STO_DbErrorReport.h"
#include "STO_PointResultRecord.h"
#include "STO_StakeoutModel.h"

#include "Api/ODM_DbTechnicalPointRef.h"

#include <functional>

namespace ABL {
class MeasResultsC;
}

namespace ODM {
class DbPointResultC;
}

namespace STO {

class StakedPointStoreC {
public:
    struct UnitT {
        // Writes the measured point; its survey model names the point.
        ABL::MeasResultsC* results = nullptr;
        const StakeoutModelC* model = nullptr;
        PointResultRecordC::DesignPointT design;
        // Whether the design height came from a terrain model ("_DTMHgt").
        bool dtmHeight = false;
        // The design point to mark as staked; null for none.
        ODM::DbTechnicalPointRefC designPoint;
        // Writes the application's own records on the stored point's
        // result; none when empty. A job-database error it raises fails
        // the unit.
        std::function<void(ODM::DbPointResultC&)> moreRecords;
        // The message a job-database error of `moreRecords` is shown under.
        DbMessageT moreRecordsMessage = MSG_DB_POINT_RESULTS;
    };

    // True once the whole unit is committed.
    [[nodiscard]] static bool Store(const UnitT& unit);
};

} // namespace STO

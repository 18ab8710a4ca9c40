#pragma once
// Storing a point measured to a plane as one unit of the job: the point and
// its point result (through the measurement results, which join the
// transaction) and the "REPMeasurePnts" record on that result (the current
// distances as the model holds them, the position in the local plane
// system) are written by one commit, so the job never holds the point
// without its record, and a store that failed leaves nothing: storing again
// stores the point once. The point joins the open lines and areas of coding
// in the same commit (the results add it); once committed, the results
// average the id's points, in transactions of their own. A job-database
// error goes to the transaction manager.
namespace ABL {
class MeasResultsC;
}

namespace REP {

class RefPlaneModelC;

class MeasuredPointStoreC {
public:
    // True once the point and its record are committed.
    [[nodiscard]] static bool Store(ABL::MeasResultsC& results, RefPlaneModelC& model);
};

} // namespace REP

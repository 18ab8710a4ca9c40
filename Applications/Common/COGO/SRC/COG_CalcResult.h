#pragma once
// The base of the calculations' result screens: the framework's new-point
// screen whose store (F1) writes, in one transaction, the point and what a
// calculation keeps with it (its quality from the settings, its creator,
// the run's application record, and a point result of role
// "PointCalculated" with the calculation's values): all of it or nothing.
// A store that fails is shown and leaves the screen open, so that the
// retry stores the point once; a run without its application record
// stores nothing (a point is never attached to an earlier run).
#include "appframe/ABL_DMPointNewController.h"

#include "Api/ODM_DbApplicationRef.h"
#include "utilkit/String.h"

namespace ODM {
class DbPointResultC;
}

namespace COG {

class ConfigModelC;

class CalcResultControllerC : public ABL::DMPointNewControllerC {
public:
    static constexpr unsigned long MSG_NOT_STORED = 5518;
    static constexpr unsigned long MSG_NO_RUN_RECORD = 5515;

    // "NE", "SE", "SW" or "NW" of a direction brought into [0, 2 pi).
    static StringC DetermineQuadrant(double direction);

protected:
    CalcResultControllerC();

    [[nodiscard]] bool Store() override;
    // The run's application record and settings.
    virtual ODM::DbApplicationRefC RunRecord() const = 0;
    virtual ConfigModelC* Settings() const = 0;
    // Writes the calculation's values on `result` (the stored point's
    // point result), inside the store's transaction.
    virtual void WriteResults(ODM::DbPointResultC& result) = 0;
    // After a store that reached the job.
    virtual void OnStored() {}

private:
    // Quality, creator and point result of the point just stored; false
    // when there is none.
    [[nodiscard]] bool StoreResults();
};

} // namespace COG

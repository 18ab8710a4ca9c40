/*
 * Copies the outcome of a stake-out from the model into the database record of the stored point.
 * Write first stores the differences, the cut or fill word and the height settings, then the
 * design point, if there is one. Values that were not computed are left out, so the record never
 * gets a number that stands for nothing. The function opens no transaction and lets database
 * errors pass to the caller.
 */
#include "STO_PointResultRecord.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_DBCommonFunctions.h"

namespace STO {

namespace {

using SetterT = void (DbStakeOutPointResultAccessorC::*)(double);

// Taking the setter as a member pointer keeps the validity test in one place; for an invalid value
// the field is not touched.
void writeValid(DbStakeOutPointResultAccessorC& record, SetterT setter, const ValueC& value)
{
    if (value.IsValid()) {
        (record.*setter)(value.GetValue());
    }
}

} // namespace

void PointResultRecordC::Write(DbStakeOutPointResultAccessorC& record, const StakeoutModelC& model,
                               const DesignPointT& design, bool dtmHeight)
{
    const ValueC height = model.GetDeltaHt();
    writeValid(record, &DbStakeOutPointResultAccessorC::SetCoordDiff1D, height);
    writeValid(record, &DbStakeOutPointResultAccessorC::SetCoordDiff2D, model.GetDelta2D());
    writeValid(record, &DbStakeOutPointResultAccessorC::SetCoordDiff3D, model.GetDelta3D());
    writeValid(record, &DbStakeOutPointResultAccessorC::SetStakeDiffEast, model.GetDeltaNorthing());
    writeValid(record, &DbStakeOutPointResultAccessorC::SetStakeDiffNorth, model.GetDeltaEasting());
    writeValid(record, &DbStakeOutPointResultAccessorC::SetStakeDiffHeight, height);
    writeValid(record, &DbStakeOutPointResultAccessorC::SetDiffAzimuth, model.GetDeltaHz());
    writeValid(record, &DbStakeOutPointResultAccessorC::SetDiffInOut, model.GetDeltaLength());
    writeValid(record, &DbStakeOutPointResultAccessorC::SetDiffLeftRight, model.GetDeltaCross());
    if (height.IsValid()) {
        // A difference of -0.25 gives "Cut", 0.25 gives "Fill", and exactly zero counts as "Fill".
        record.SetCutFill(height.GetValue() < 0.0 ? "Cut" : "Fill");
    }
    // The offset the height difference was computed with: one value for the
    // whole process, whether or not the model has a configuration.
    record.SetHeightOffset(ConfigModelC::GetHtOffset());
    record.SetDtmHeight(dtmHeight);

    // The differences above are already written at this point; only the design fields are left
    // out.
    if (!design.position) {
        return;
    }
    SDI::PositionC position = *design.position;
    bool inGrid = true;
    if (design.fromDataJob) {
        try {
            // Converted into a separate object, so that after a failure position still holds the
            // original point, from which the heights are read below.
            SDI::PositionC grid;
            CVT::ActiveCoordSysC().Convert2LocalGridPosition(position, grid);
            position = grid;
        } catch (const CVT::ErrorC&) {
            inGrid = false;
        }
    }
    record.SetDesignPtId(design.id.c_str());
    // Without this test, the latitude and longitude of an unconverted point would be stored as
    // grid coordinates.
    if (inGrid) {
        record.SetDesignPtEast(position.GetCoords().GetOrd1());
        record.SetDesignPtNorth(position.GetCoords().GetOrd2());
    }
    double orthometric = 0.0, ellipsoidal = 0.0;
    bool hasOrthometric = false, hasEllipsoidal = false;
    ABL::DBCommonFunctionsC::GetHeightsOfPos(position, orthometric, hasOrthometric, ellipsoidal, hasEllipsoidal);
    // Each height is tested for itself, since a position may have one kind, both or neither.
    if (hasOrthometric) {
        record.SetDesignPtOrthoHt(orthometric);
    }
    if (hasEllipsoidal) {
        record.SetDesignPtEllHt(ellipsoidal);
    }
}

} // namespace STO

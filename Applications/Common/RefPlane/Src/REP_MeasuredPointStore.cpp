#include "REP_MeasuredPointStore.h"

#include "REP_Records.h"
#include "REP_RefPlaneModel.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MeasResults.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"

namespace REP {

bool MeasuredPointStoreC::Store(ABL::MeasResultsC& results, RefPlaneModelC& model)
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (!results.Store()) {
            return false; // refused and told by the results; nothing written
        }
        ODM::DbPointResultRefC stored = results.GetPointResultRef();
        stored->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
        MeasurePntsResultAccessorC record;
        record.AttachPointResult(stored.operator->());
        const RefPlaneModelC::DistanceT& d =
            model.GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_CURRENT);
        const RefPlaneModelC::DistanceT& h = model.GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_CURRENT);
        if (d.valid) {
            record.SetDeltaDFromPlane(d.value);
        }
        if (h.valid) {
            record.SetDeltaHtFromPlane(h.value);
        }
        GBL::SurveyModelC* survey = model.GetSurveyModel();
        SDI::PositionC position = survey != nullptr ? survey->GetPosition() : SDI::PositionC();
        GMP::Point3DC local;
        if (ConvertToLocalGrid(position) && ABL::DBCommonFunctionsC::MapGridPosition2Point3D(position, local)) {
            model.GetPlane().TransformToLocal(local);
            record.SetXCoordinate(local.GetX());
            record.SetYCoordinate(local.GetY());
            record.SetZCoordinate(local.GetZ());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true); // shown
        return false; // nothing of the point was kept: storing again stores it once
    }
    results.AverageStoredPoint(); // once the unit is committed
    return true;
}

} // namespace REP

/*
 * Fills the plane record of a measured point inside the callback that the measurement results run
 * while storing. The time stamp, the current distances and the position in the plane's system are
 * all set on the point result passed in.
 */
#include "REP_MeasuredPointStore.h"

#include "REP_Records.h"
#include "REP_RefPlaneModel.h"

#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MeasResults.h"
#include "uikit/GUI_EditTime.h"

namespace REP {

bool MeasuredPointStoreC::Store(ABL::MeasResultsC& results, RefPlaneModelC& model)
{
    return results.StoreWithRecords([&model](const ODM::DbPointResultRefC& stored) {
        stored->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
        MeasurePntsResultAccessorC record;
        record.AttachPointResult(stored.operator->());
        const RefPlaneModelC::DistanceT& d =
            model.GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_CURRENT);
        const RefPlaneModelC::DistanceT& h = model.GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_CURRENT);
        // An invalid distance is left unset rather than written as 0, which would read as a point
        // on the plane.
        if (d.valid) {
            record.SetDeltaDFromPlane(d.value);
        }
        if (h.valid) {
            record.SetDeltaHtFromPlane(h.value);
        }
        GBL::SurveyModelC* survey = model.GetSurveyModel();
        SDI::PositionC position = survey != nullptr ? survey->GetPosition() : SDI::PositionC();
        GMP::Point3DC local;
        // The plane works in local grid coordinates, so the position is converted before it is
        // transformed. If a conversion fails, the coordinates stay unset, but the callback still
        // returns true.
        if (ConvertToLocalGrid(position) && ABL::DBCommonFunctionsC::MapGridPosition2Point3D(position, local)) {
            model.GetPlane().TransformToLocal(local);
            record.SetXCoordinate(local.GetX());
            record.SetYCoordinate(local.GetY());
            record.SetZCoordinate(local.GetZ());
        }
        return true;
    });
}

} // namespace REP

#pragma once
// The map of measuring relative to a reference (a page of the survey
// dialog): the job's features and points looked at only, the reference
// with its continuation (REF_ReferenceMap.h), the reference's points and
// the points stored in this run in a layer of their own, the rover
// (tracking object 0) and the line from it to its foot point on the
// reference (tracking object 2).
//
// Every step does nothing without a map page or the layer it draws in.
#include "REF_RefLineModel.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "appframe/ABL_MapController.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_SurveyPointLayer.h"

#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace REF {

class SurveyMapC {
public:
    static constexpr long TRACK_ROVER = 0;
    static constexpr long TRACK_FOOT_LINE = 2;
    static constexpr unsigned short BITMAP_ROVER = 197;

    // The layers' looks and the stored-points layer on `measJob` (the
    // measuring job), once, when the controller is initialised.
    void Prepare(ABL::MapControllerC& controller, ODM::DbDatabaseC* measJob);
    // The reference and its points drawn anew, at activation.
    void DrawReference(ABL::MapDialogC* map, const RefLineModelC& reference);
    // `point` joins the points shown; a stored one takes the rover off
    // until the next position. False for a null point or a job error.
    bool ShowPoint(ABL::MapDialogC* map, const ODM::DbTechnicalPointRefC& point, bool stored);
    // The rover at `gridPosition` (in the reference's grid) and its line to
    // the reference (none without a foot point). Without a grid position
    // both stay as they were: the rover is taken off only by a stored point
    // and by Clear, and hidden while there is no position (ShowRover).
    void TrackRover(ABL::MapDialogC* map, const RefLineModelC& reference, const SDI::PositionC& gridPosition,
                    bool grid);
    // The rover's objects shown or hidden while there is a position.
    void ShowRover(ABL::MapDialogC* map, bool shown);
    // Tracking objects gone and no point shown: the screen closes.
    void Clear(ABL::MapDialogC* map);

    [[nodiscard]] const std::vector<unsigned long>& GetShownPoints() const { return m_shown; }
    [[nodiscard]] GMP::RefCountPtrC<ABL::SurveyPointLayerC> GetStoredPointsLayer() const { return m_storedLayer; }

private:
    void ShowListedPoints();

    GMP::RefCountPtrC<ABL::SurveyPointLayerC> m_storedLayer;
    std::vector<unsigned long> m_shown;
};

} // namespace REF

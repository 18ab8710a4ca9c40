#pragma once
// The GNSS stake-out relative to a reference line or arc (steps 4 and 6 of
// the application): the GNSS stake-out controller on the reference line
// stake-out model, staking the point of the entered station and offset or
// walking a grid (REF_StakeoutController.h). A stored point keeps its
// stake-out record and "RefLineStakeoutResult" in one unit with it
// (STO_StakedPointStore.h): no point lacks its record, and a store that
// failed stores once when repeated. Points are stored under the application
// record "ApplRefLine" (10012 single points, 10013 grids) with its settings
// record (REF_StakeSurveySettings.h).
//
// Keys in state 1 (ready): grids F4 next station, F5 next row; single
// points F5 back to measuring (close 1002). While occupying or before the
// point is stored F4 and F5 are hidden. A single point stored closes with
// 1004, after the difference check with 1006 (stored) or 1005 (skipped).
//
// The map shows the reference (a line with its arrow and its continuation
// from the start, an arc with the rest of its circle), the stake point
// with its id, the points of the reference and those stored in this run
// (only these of the measurement job), and a line from the rover to its
// foot on the reference.
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_StakeoutController.h"

#include "STO_GPS_StakeoutController.h"

#include "Api/ODM_DbTechnicalPointRef.h"

#include <vector>

namespace REF::GPS {

class StakeoutControllerC : public STO::GPS::StakeoutControllerC, public REF::StakeoutControllerC {
public:
    static constexpr long CODE_STORED = 1004;
    static constexpr long CODE_SKIPPED_AFTER_CHECK = 1005;
    static constexpr long CODE_STORED_AFTER_CHECK = 1006;
    static constexpr long CODE_TO_SURVEY = 1002;
    static constexpr unsigned short TOK_NEXT_STATION = 165;
    static constexpr unsigned short TOK_NEXT_ROW = 166;
    static constexpr unsigned long APPL_SINGLE_POINTS = 10012;
    static constexpr unsigned long APPL_GRID = 10013;
    // The track object of the line from the rover to the reference.
    static constexpr auto TRACK_TO_REFERENCE = static_cast<STO::TrackObjectsT>(TRACK_THIRD);

    // The model is the application's, made on the reference; never null.
    StakeoutControllerC(GUI::ApplicationC* application, RefLineModelC* reference, ConfigModelC* configuration,
                        StakeoutModelC* model);

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    // Ready (state 1) and asked, the survey model goes back to its backup
    // and the stake-out closes without asking.
    bool ConfirmClose(bool ask) override;
    void OnActiveControllerClosed(long id, long code) override;
    void CalcResults() override;
    void CreateDbApplication() override;
    [[nodiscard]] bool Store() override;
    void UpdateDisplay(GBL::SurveyStateT state) override;
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;

    // The map's points are the reference's (`stored` false) and those
    // stored in this run (true): the point joins its list and the map's
    // survey points are exactly those of both lists, stored first. False
    // for a null point, without the map's point layer or after a job error.
    virtual bool ShowPointInMap(const ODM::DbTechnicalPointRefC& point, bool stored);
    // The rover's line to its foot on the reference, then the base's.
    void RefreshTrackPos() override;

protected:
    void OnStakeoutConfigChanged(unsigned short event, unsigned long param) override;
    void SetGridTitle(const StringC& title) override;
    void SetSurveyPointId(const StringC& id) override;

private:
    // After a point was stored or skipped: the grid's next point and id,
    // or the next running id.
    void ToNextGridPoint(bool keepSaved);
    // The map at activation: the measurement job's points of the lists,
    // the reference's points, the reference and the stake point.
    void PrepareMap();
    void DrawReference();
    // The stake point and its id as the graphics layer's last two elements.
    void DrawStakePoint();
    // In a grid: the stake point drawn again when it moved on.
    void FollowGridPoint();

    StringC m_savedPointId;
    // The unique ids of the points the map shows.
    std::vector<unsigned long> m_storedPoints;
    std::vector<unsigned long> m_referencePoints;
};

} // namespace REF::GPS

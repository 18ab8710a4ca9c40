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
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_StakeoutController.h"

#include "STO_GPS_StakeoutController.h"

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

    // The model is the application's, made on the reference; never null.
    StakeoutControllerC(GUI::ApplicationC* application, RefLineModelC* reference, ConfigModelC* configuration,
                        StakeoutModelC* model);

    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;
    void CalcResults() override;
    void CreateDbApplication() override;
    [[nodiscard]] bool Store() override;
    void UpdateDisplay(GBL::SurveyStateT state) override;
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;

protected:
    void SetGridTitle(const StringC& title) override;
    void SetSurveyPointId(const StringC& id) override;

private:
    // After a point was stored or skipped: the grid's next point and id,
    // or the next running id.
    void ToNextGridPoint(bool keepSaved);

    StringC m_savedPointId;
};

} // namespace REF::GPS

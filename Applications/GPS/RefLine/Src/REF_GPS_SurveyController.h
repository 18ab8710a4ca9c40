#pragma once
// Measuring relative to a reference line or arc (step 2 of the GNSS
// reference line application): the GNSS measuring (occupation, storing,
// averaging, initialisation) with the survey dialog of the reference
// (REF_GPS_SurveyDialog.h: survey page, display mask page, map) as its
// dialog 0. Every new position is related to the reference
// (REF_SurveyCalculator.h), shown on the page and on the map
// (REF_SurveyMap.h).
//
// A stored point and its "RefLineSurveyResult" are one unit of the job
// (REF_SurveyPointStore.h), under the application record "ApplRefLine"
// (10011) made at every activation with its settings record
// (REF_StakeSurveySettings.h).
//
// Keys: F1 occupy / stop / store, F4 back to the definition (1000), F5 to
// staking (1001), SHIFT F2 the averaging page ("AVG" while averaging,
// "DIFF" while differencing) or, once there is nothing to average, the
// settings (on the map page the map's key), SHIFT F4 initialisation,
// SHIFT F5 the point id mode, SHIFT F6 quit (3). While a point is occupied
// or waits to be stored F4, F5 and SHIFT F2 are greyed.
//
// A stored point whose position was averaged with others of its id tells
// the averaging's result; one out of the limit opens the averaging page
// (sub-controller 1). Closing that page with less than two points averaged
// ends the averaging for this screen.
// Closing while a finished occupation is not stored asks first (1650) and
// never closes at once.
#include "REF_GPS_SurveyModel.h"
#include "REF_RefLineModel.h"
#include "REF_SurveyMap.h"

#include "GBL_Measurement.h"
#include "appframe/ABL_MapController.h"
#include "obs/OBS_Observer.h"

#include <optional>

namespace REF {
class SurveyPageDialogC;
}

namespace REF::GPS {

class SurveyDialogC;

class SurveyControllerC : public ABL::MapControllerC, public GBL::MeasurementC {
public:
    static constexpr long DLG_SURVEY = 0;
    static constexpr long CONFIG_CONTROLLER_ID = 0;
    static constexpr long AVERAGING_CONTROLLER_ID = 1;
    static constexpr long INIT_MENU_CONTROLLER_ID = 2;
    static constexpr long CODE_BACK = 1000;
    static constexpr long CODE_TO_STAKE_OFFSETS = 1001;
    static constexpr long CODE_QUIT = 3;
    static constexpr unsigned long APPL_SURVEY_TO_REFERENCE = 10011;
    // Averaging states of the measurement results.
    static constexpr long AVERAGING_AVERAGE = 0;
    static constexpr long AVERAGING_DIFFERENCE = 1;
    static constexpr long AVERAGING_NONE = 2;
    // Whence the height difference is taken (REF_SurveyCalculator.h).
    enum HeightSourceT : int32_t { HS_NONE = 0, HS_REFERENCE = 1, HS_ENTERED = 2 };

    SurveyControllerC(GUI::ApplicationC* application, RefLineModelC* reference);
    ~SurveyControllerC() override;

    [[nodiscard]] SurveyModelC* GetModel() const { return dynamic_cast<SurveyModelC*>(GUI::ControllerC::GetModel()); }
    // The dialog and its survey page; null once the dialog is gone.
    [[nodiscard]] SurveyDialogC* GetSurveyDialog() const;
    [[nodiscard]] REF::SurveyPageDialogC* GetSurveyPage() const;
    [[nodiscard]] const SurveyMapC& GetSurveyMap() const { return m_map; }
    // `point` shown on the map: stored in this run, or one of the
    // reference's; false for a null point or a job error.
    bool ShowPointInMap(const ODM::DbTechnicalPointRefC& point, bool stored);
    int32_t GetHeightSource() const { return m_heightSource; }
    // The terrain model of the system's DTM layer (ABL_AppSystemInfo.h)
    // becomes the survey model's, null when there is none or after a job
    // error (shown).
    void LoadTerrainModel();
    // The current position related to the reference and shown.
    void CalcSurveyResults();
    // A reference height typed on the page: the height difference is taken
    // to it until the next stored point.
    void TakeEnteredReferenceHeight();

    void UpdateDisplay(GBL::SurveyStateT state) override;
    [[nodiscard]] bool Store() override;
    void HandlePointAveraging() override;
    void OnPosStateChanged(bool available) override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;
    bool ConfirmClose(bool ask) override;

    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF4Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override;
    void OnMapSHF4Pressed() override;

protected:
    void OnPositionChanged(unsigned short event, unsigned long param);
    // The page's reference height line: being edited, the height difference
    // waits (source 0); entered, it is taken to the typed height.
    void OnReferenceHeightChanged(unsigned short event, unsigned long param);
    // The page's antenna height entered: a finished occupation waiting to be
    // stored takes its position again, so the height it is related with is
    // that of the new antenna height.
    void OnAntennaHeightEntered(unsigned short event, unsigned long param);
    // A quick code taken on the survey dialog: a point code acts as F1, a
    // line or an area code opens its line or area (ABL_QuickCodeHandler.h).
    void OnCodeChanged(unsigned short event, unsigned long param);

private:
    void SetKey(GUI::FncKeys key, unsigned short appId, unsigned short token, bool enabled);

    OBS::ObserverC m_positionObserver;
    OBS::ObserverC m_referenceHeightObserver;
    OBS::ObserverC m_antennaHeightObserver;
    OBS::ObserverC m_quickCodeObserver;
    int32_t m_heightSource = HS_REFERENCE;
    // Whether the last terrain lookup failed.
    bool m_terrainFailed = false;
    SurveyMapC m_map;
};

} // namespace REF::GPS

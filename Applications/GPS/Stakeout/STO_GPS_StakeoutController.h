#pragma once
// The GNSS stake-out controller (controller 1001): the common stake-out
// controller joined with the measurement engine. It works on a GNSS
// stake-out model (made on a configuration of its own when none is given)
// that is also the measurement's survey model, computes the differences
// after each position (STO_GPS_StakeoutCalculator.h), shows them on the
// stake-out dialog (stake page with bull's-eye, map) and owns on request its
// configuration screen (controller 0) and the difference check
// (controller 2). Other applications make it by id and fill the model's
// hand-over values before it is shown.
//
// Keys by survey state (UpdateDisplay): F1 occupy / stop / store, F2 the
// nearest design point, F3 turns the graphics (stake page, not with the
// direction of travel), F5 the survey screen, SHIFT F2 averaging, SHIFT F3
// the phone link, SHIFT F4 initialisation while the receiver predicts RTK,
// SHIFT F5 the point-id mode on a terrain model only. While a point is
// being occupied or waits to be stored, F2, F5, SHIFT F2 and SHIFT F4 are
// greyed.
//
// Storing a point is Store(): F1 in state 3 and the difference check's
// "store anyway" both come through it.
#include "STO_GPS_ConfigModel.h"
#include "STO_GPS_StakeoutCalculator.h"
#include "STO_GPS_StakeoutModel.h"
#include "STO_StakedPointStore.h"
#include "STO_StakeoutController.h"

#include "GBL_Measurement.h"

namespace STO::GPS {

class StakeoutDialogC;
class StakePageDialogC;

class StakeoutControllerC : public STO::StakeoutControllerC, public GBL::MeasurementC {
public:
    static constexpr long CONTROLLER_ID = 1001;
    static constexpr long INIT_MENU_CONTROLLER_ID = 3;
    static constexpr long AVERAGING_CONTROLLER_ID = DESTROYED_ON_CLOSE_ID;
    static constexpr unsigned short BMP_TARGET = 197;
    static constexpr long DISPLAY_RATE_MIN = 200; // ms
    // Key texts.
    static constexpr unsigned short TOK_SURVEY = 9;
    static constexpr unsigned short TOK_AVERAGE_NONE = 10;
    static constexpr unsigned short TOK_OCCUPY = 99;
    static constexpr unsigned short TOK_STOP = 100;
    static constexpr unsigned short TOK_STORE = 101;
    static constexpr unsigned short TOK_NEAREST = 102;
    static constexpr unsigned short TOK_TURN = 103;
    static constexpr unsigned short TOK_INIT = 105;
    static constexpr unsigned short TOK_AVERAGE_DIFFERENCE = 160;
    static constexpr unsigned short TOK_AVERAGE = 161;
    static constexpr unsigned short TOK_ID_MODE_1 = 6615;
    static constexpr unsigned short TOK_ID_MODE_OTHER = 6613;
    static constexpr unsigned short TOK_MAP_HELP = 110;
    // Messages.
    static constexpr unsigned long MSG_NO_POSITION = 5201;
    static constexpr unsigned long MSG_NO_DESIGN_POINT = 5203;
    static constexpr unsigned long MSG_QUIT = 458;
    static constexpr long STORE_CLOSE_CODE = 1001;
    // Bits 1 to 4 of the survey settings' modifier, cleared for the stake-out.
    static constexpr unsigned long SURVEY_MODIFIER_NOT_STAKED = 0x1E;
    // The third tracking object the map shows or hides with the position
    // (beside the target and the arrow).
    static constexpr long TRACK_THIRD = 2;

    // The stake dialog a stake-out of another application shows instead of
    // this one's, made on the controller, the model and the map page (the
    // dialog's own, deleted with it). It runs while the controller is
    // built: it keeps the pointers and calls nothing on the controller.
    using StakeDialogFactoryT = StakeoutDialogC* (*)(StakeoutControllerC* controller, StakeoutModelC* model,
                                                     ABL::MapDialogC* map);

    // Any pointer may be null; the defaults are controller 1001 as the
    // framework makes it by id.
    explicit StakeoutControllerC(GUI::ApplicationC* application = nullptr, ConfigModelC* config = nullptr,
                                 StakeoutModelC* model = nullptr, bool withStakeDialog = true,
                                 bool withConfigController = true, bool withDiffCheckController = true,
                                 StakeDialogFactoryT makeStakeDialog = nullptr);
    ~StakeoutControllerC() override;

    StakeoutModelC* GetModel() const { return dynamic_cast<StakeoutModelC*>(STO::StakeoutControllerC::GetModel()); }
    StakeoutCalculatorC& GetCalculator() { return m_calculator; }
    StakePageDialogC* GetStakeDlgPage() const;

    // The orientation line of orientations 5 (a reference line of the data
    // job) and 6 (of the measurement job) by its configured name, into the
    // model as stored; false when there is none (the model's line is then
    // empty). A job that cannot be read gives no line.
    [[nodiscard]] bool RetrieveOriLine();
    // The orientation point of orientations 3 (data job) and 4
    // (measurement job) from its job, in the grid, for the reference
    // direction; true without anything to do for the other orientations.
    // A configured point the job does not have turns the orientation back
    // to north; a job that could not be read changes nothing.
    bool RetrieveKnownPoint();
    [[nodiscard]] bool InitGridConverterWithStakeOut();
    // The model's orientation line in the stake-out's grid: a WGS84 line is
    // projected with the grid converter (false, the line emptied, before
    // the grid is laid or when it does not project); a line of a local
    // datum stays as it is; a line without reference is emptied.
    [[nodiscard]] bool ConvertStakeOut2LocalGrid();

    void CalcResults() override;
    bool HoldsOccupiedPosition() const override { return GetSurveyState() == GBL::SS_Stopped; }
    unsigned short GetTargetBitmapIndex() const override { return BMP_TARGET; }

    // The measuring layer's hooks.
    void UpdateDisplay(GBL::SurveyStateT state) override;
    // The one store path of a staked point.
    [[nodiscard]] bool Store() override;
    void HandlePointAveraging() override;
    // The position on the map only while there is one.
    void OnPosStateChanged(bool valid) override;
    // Closing: refused while occupying; an occupation not stored is asked
    // about (1650); otherwise the user confirms (458).
    bool ConfirmClose(bool ask) override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;

    // SHIFT F4 of the map: the map centred on the current position.
    void OnMapSHF4Pressed() override;

    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF4Pressed() override;
    void OnSHF3Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override;

    // At each activation: the application record "ApplStakeout" of the
    // measurement job with its settings record, for the points stored.
    virtual void CreateDbApplication();

protected:
    void OnStakeoutConfigChanged(unsigned short event, unsigned long param) override;
    void OnBeep(unsigned short event, unsigned long param) override;

    // What one store writes as one unit (STO_StakedPointStore.h): the
    // design point chosen on the stake page, or the typed one.
    StakedPointStoreC::UnitT StakedPoint(GBL::MeasResultsC& results);

private:
    StakeoutDialogC* GetStakeoutDialog() const;
    // The averaging page of the point just stored (GBL::MeasurementC::ShowPointAveragingPage).
    void ShowAveraging();
    // After a store or a skipped point: the next design point, or on a
    // terrain model only the next point id.
    void ToNextPoint();
    void SetKey(GUI::FncKeys key, unsigned short appId, unsigned short token, bool enabled);
    void UpdateRates();
    // The map's graphics layer shows the orientation line of orientations 5
    // and 6 read afresh (green, one pixel), and nothing else: a line of an
    // orientation left before is taken away.
    void ShowOriLineOnMap();

    StakeoutCalculatorC m_calculator;
};

} // namespace STO::GPS

#pragma once
// The roads measuring screen (child 2000 of a set-out's begin screen): the
// measuring tab dialog (18) with the set-out's pages, the road model fed
// with the survey model's positions while the screen is active, and the
// GNSS measuring mixin under F1.
//
// - BaseMeasControllerC holds what does not depend on the position source;
//   MeasControllerC adds the GNSS measuring.
// - Pages by set-out: stake General (45), Stake (46), Info (47), Plot (48);
//   check General, Info, Plot, and type 507 no plot.
// - F1: start the occupation (survey state 1), stop it (2), store the
//   point (3). The point, its "staked" point result and the set-out's
//   results on that result reach the measurement job as one unit (one
//   commit) or not at all; a store that failed keeps state 3, so F1 stores
//   the point again, once. Averaging follows the commit. A point out of
//   the road configuration's tolerance that the user does not keep is
//   dropped (state 1). The user's close asks in state 3 whether to store
//   the point (1650) and stays; a running occupation refuses it.
// - The last point stored in the measurement job, at activation and after
//   each store, is the road configuration's to-point.
// - While the screen is active it beeps near the design point when the road
//   configuration has the beep on (WYM_NearPointBeep.h).
// - SHIFT F6 closes with 3.
// - Page tabs are roads text tokens (the tab dialog's texts).
#include "WYM_NearPointBeep.h"

#include "GBL_Measurement.h"

#include "uikit/GUI_AppBase.h"

namespace GUI {
class TabbedDialogC;
class BaseDialogC;
} // namespace GUI

namespace WYM {

class RoadModelC;

class BaseMeasControllerC : public GUI::ControllerC {
public:
    static constexpr long TABS_ID = 18;
    static constexpr long PAGE_GENERAL = 45, PAGE_STAKE = 46, PAGE_INFO = 47, PAGE_PLOT = 48;

    BaseMeasControllerC();

    // The page of `index` (from 1) and its tab's roads text token; dialog
    // id 0 past the last.
    virtual void GetDlgId(unsigned short index, long& dialogId, unsigned short& titleToken);
    // A new page of `dialogId`, null for an id without a page.
    virtual GUI::BaseDialogC* CreateDlg(long dialogId);
    virtual void SetFunctionKeys();
    // The job application type of the active set-out type, 0 for others.
    virtual unsigned long GetApplicationType() const;
    virtual GBL::SurveyModelC* GetMeasSurveyModel() const = 0;
    // The job's application record of this run ("ApplWaymaker"), handed to
    // the measurement results and the set-out model; none without a
    // set-out model, the project configuration or a measurement job.
    virtual void CreateDbApplication() = 0;

    GUI::TabbedDialogC* GetTabbedDialog() const;
    GUI::BaseDialogC* GetPage(long dialogId) const;
    RoadModelC* GetRoadModel() const;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnSHF6Pressed() override;

private:
    NearPointBeepC m_beep;
};

class MeasControllerC : public BaseMeasControllerC, public GBL::MeasurementC {
public:
    MeasControllerC();

    GBL::SurveyModelC* GetMeasSurveyModel() const override { return GetSurveyModel(); }
    void CreateDbApplication() override;
    void UpdateDisplay(GBL::SurveyStateT state) override;
    bool ConfirmClose(bool user) override;

    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnF1Pressed() override;
    [[nodiscard]] bool Store() override;

    // The point stored last in the measurement job (the newest not
    // deleted) becomes the road configuration's to-point, and its local
    // grid position set-out values 60 to 62 (easting, northing, height).
    // Without a stored point 60 to 62 are invalid and the to-point stays;
    // false then, and without road configuration or set-out model, after a
    // job error (logged) or a failed conversion (60 to 62 invalid).
    bool RetrieveLastPoint();

private:
    // The survey model's point result: role "staked", flag 2 cleared.
    void InitPointResult();
};

} // namespace WYM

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
// - ESC is the user's close (above). SHIFT F6 is not one of the screen's
//   keys, so the key does nothing here; OnSHF6Pressed, when called,
//   closes with 3 through the same close.
// - Page tabs are roads text tokens (the tab dialog's texts); the
//   display-mask page (49, the project's mask) comes last, its tab the
//   mask's name.
// - Children: extras menu (2003, SHIFT F5), configuration menu (2005) or
//   averaging panel (2025) on SHIFT F2, initialisation menu (2019, SHIFT
//   F4 while the receiver predicts), scope list (2023) when a typed
//   chainage lies in several scopes and the user asks to choose. The road
//   model hears no positions while the extras or settings menu is open.
// - F4 (stake set-outs) steps the defined chainage: message 257, or 617
//   when the step crossed a station equation.
// - An extras command that opens a screen of its own runs as an
//   application above this one; the screen comes back when it closes.
// - While a slope set-out is on screen its slope method cannot be changed
//   in the road settings.
// - Reference-peg mode (a slope set-out after the peg was placed): title
//   263, F4, SHIFT F2 and SHIFT F5 disabled, the defined chainage greyed;
//   the user's close key leaves the mode (title 401) instead of closing.
#include "WYM_NearPointBeep.h"

#include "GBL_Measurement.h"

#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"

#include <memory>

namespace GUI {
class TabbedDialogC;
class BaseDialogC;
} // namespace GUI

namespace WYM {

class RoadModelC;

class BaseMeasControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long TABS_ID = 18;
    static constexpr long PAGE_GENERAL = 45, PAGE_STAKE = 46, PAGE_INFO = 47, PAGE_PLOT = 48, PAGE_DISPLAY_MASK = 49;
    static constexpr long ID_EXTRAS = 2003, ID_CONFIG_MENU = 2005, ID_INIT_MENU = 2019, ID_SCOPES = 2023,
                          ID_AVERAGING = 2025;

    BaseMeasControllerC();
    ~BaseMeasControllerC() override;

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
    // Event 5010 (the project's display mask changed): the display-mask page anew.
    virtual void OnProjectConfigChanged(unsigned short event, unsigned long param);
    // Event 5004 (a defined chainage typed): checked against the road's scopes.
    virtual void OnChainageChanged(unsigned short event, unsigned long param);
    // The job's point averaging: mode 0, 1 or 2 and the averaging panel.
    virtual long GetPointAveragingMode() const = 0;
    virtual void SetPointAveragingMode(long mode) = 0;
    virtual unsigned long GetNumOfAveragedPoints() const = 0;
    virtual void ShowPointAveragingPanel() = 0;

    GUI::TabbedDialogC* GetTabbedDialog() const;
    GUI::BaseDialogC* GetPage(long dialogId) const;
    RoadModelC* GetRoadModel() const;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long controllerId, long result) override;
    bool ConfirmClose(bool user) override;
    void OnF4Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override;

protected:
    // `child` opened as child `id`; deleted when one is open there already.
    void OpenChild(long id, GUI::ControllerC* child);

private:
    void OnAttachChainageObserver(unsigned short event, unsigned long param);
    void OnAppClosed(unsigned short event, unsigned long param);
    // The project's display-mask page as the last page; none without a mask.
    void AddDisplayMaskPage();
    void EnterReferencePegMode();

    OBS::ObserverC m_projectConfigObserver;
    OBS::ObserverC m_chainageObserver;
    OBS::ObserverC m_attachObserver;
    OBS::ObserverC m_appCloseObserver;
    // Shared with what the loop is to deliver later, which a closed screen
    // no longer hears.
    std::shared_ptr<OBS::SubjectC> m_attachSubject = std::make_shared<OBS::SubjectC>();
    NearPointBeepC m_beep;
};

class MeasControllerC : public BaseMeasControllerC, public GBL::MeasurementC {
public:
    MeasControllerC();

    GBL::SurveyModelC* GetMeasSurveyModel() const override { return GetSurveyModel(); }
    void CreateDbApplication() override;
    long GetPointAveragingMode() const override;
    void SetPointAveragingMode(long mode) override;
    unsigned long GetNumOfAveragedPoints() const override;
    void ShowPointAveragingPanel() override;
    void UpdateDisplay(GBL::SurveyStateT state) override;
    bool ConfirmClose(bool user) override;

    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long controllerId, long result) override;
    void OnF1Pressed() override;
    [[nodiscard]] bool Store() override;

    // The point stored last in the measurement job (the newest not
    // deleted) becomes the road configuration's to-point, and its local
    // grid position set-out values 60 to 62 (easting, northing, height).
    // Without a stored point 60 to 62 are invalid and the to-point stays;
    // false then, and without road configuration or set-out model, after a
    // job error (logged) or a failed conversion (60 to 62 invalid).
    bool RetrieveLastPoint();
    void OnSHF4Pressed() override;

private:
    // The survey model's point result: role "staked", flag 2 cleared.
    void InitPointResult();
};

} // namespace WYM

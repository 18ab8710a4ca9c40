#pragma once
// The stake page's part that does not depend on the sensor: the design
// point list (a point list over the data job), the difference lines and the
// design height line, kept in step with the model's design point and
// design position. The sensor's page makes the lines (BuildDialog, then this one's)
// and follows the model's and the settings' events.
//
// SHIFT F5 (a key without a label, offered while the page draws the
// bull's-eye, so never on a terrain model only, where the controller keeps
// the key) switches the test mode on and off: every 200 ms the sensor's page
// moves its drawing through made-up values (OnTest) instead of the
// results. The switch is announced as an orientation change to north.
//
// The lines are owned by the page once added; the ones it made and did not
// add it deletes itself. A difference that is not valid empties its line:
// no stale number stays on the page.
#include "STO_StakeoutModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_Timer.h"

namespace ABL {
class DataManagementPointCtrlC;
class JobHelperC;
}

namespace STO {

class StakeoutControllerC;

struct StakePageDialogDataC {
    // The 200 ms tick of the test mode (SHIFT F5).
    GUI::TimerC testTimer;
    bool usesTestData = false;
    bool hasMap = true;
    bool hasManPtId = false;
    bool restoreEditHt = false;
    GUI::ComboLineCtrlC* ptIdCtrl = nullptr;
    GUI::ComboLineCtrlC* manPtIdCtrl = nullptr;
    GUI::ExtendedComboLineCtrlC* deltaHzCtrl = nullptr;
    GUI::ExtendedComboLineCtrlC* deltaDistCtrl = nullptr;
    GUI::ExtendedComboLineCtrlC* deltaLengthCtrl = nullptr;
    GUI::ExtendedComboLineCtrlC* deltaCrossCtrl = nullptr;
    GUI::ComboLineCtrlC* deltaHtCtrl = nullptr;
    GUI::ComboLineCtrlC* htCtrl = nullptr;
    GUI::BaseCtrlC* emptyLine1 = nullptr;
    GUI::BaseCtrlC* emptyLine2 = nullptr;
    StakeoutControllerC* controller = nullptr;
};

class StakePageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // The event of the point list that a new design point was chosen.
    static constexpr unsigned short EV_POINT_CHOSEN = 1;
    static constexpr unsigned short TOK_CAPTION = 16;
    static constexpr unsigned short TOK_CUT = 24;
    static constexpr unsigned short TOK_DELTA_HEIGHT = 25;
    static constexpr unsigned short TOK_HEIGHT_OFFSET = 66;
    static constexpr unsigned short TOK_CUT_NO_MAP = 156;
    // The test mode's tick (ms).
    static constexpr long TEST_PERIOD = 200;

    StakePageDialogC(unsigned long textApplicationId, StakeoutControllerC* controller, StakeoutModelC* model);
    ~StakePageDialogC() override;

    StakeoutControllerC* GetStakeController() const { return m_data.controller; }
    StakeoutModelC* GetStakeoutModel() const { return dynamic_cast<StakeoutModelC*>(GetModel()); }
    // The controller's jobs; null without controller.
    ABL::JobHelperC* GetMeasJob() const;
    ABL::JobHelperC* GetDataJob() const;
    OBS::MultipleObserverC& GetStakeModelObs() { return m_stakeModelObserver; }
    OBS::ObserverC& GetHeightObs() { return m_heightObserver; }
    bool HasMap() const { return m_data.hasMap; }
    bool HasManPtId() const { return m_data.hasManPtId; }
    bool UsesTestData() const { return m_data.usesTestData; }
    void SetRestoreEditHt(bool restore) { m_data.restoreEditHt = restore; }
    bool GetRestoreEditHt() const { return m_data.restoreEditHt; }

    // Chooses a design point of the list; the list's answer.
    virtual bool SelectPointId(const StringC& id, bool byUniqueId);
    virtual bool RefreshPointList();
    virtual ABL::DataManagementPointCtrlC* GetDmPointCtrl() const;
    // The next point of the list, skipping one at the last staked position.
    virtual bool IncrementPointId();
    virtual void OnPointIdChanged(unsigned short event, unsigned long param);
    virtual void OnStakeoutModelChanged(unsigned short event, unsigned long param) = 0;
    // One tick of the test mode.
    virtual void OnTest(unsigned short event, unsigned long param) = 0;
    virtual void OnCoordOrderChanged(unsigned short event, unsigned long param);
    virtual void OnHeightChanged(unsigned short event, unsigned long param);
    // The base part of building the page, after the sensor's page made its lines.
    virtual void BuildDialog();

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    void RefreshControls() override;
    void OnFocusGot() override;
    // The test mode on or off.
    void OnSHF5Pressed() override;

    GUI::ComboLineCtrlC* GetPtIdCtrl() const { return m_data.ptIdCtrl; }
    void SetPtIdCtrl(GUI::ComboLineCtrlC* c) { m_data.ptIdCtrl = c; }
    GUI::ComboLineCtrlC* GetManPtIdCtrl() const { return m_data.manPtIdCtrl; }
    void SetManPtIdCtrl(GUI::ComboLineCtrlC* c) { m_data.manPtIdCtrl = c; }
    GUI::ExtendedComboLineCtrlC* GetDeltaHzCtrl() const { return m_data.deltaHzCtrl; }
    void SetDeltaHzCtrl(GUI::ExtendedComboLineCtrlC* c) { m_data.deltaHzCtrl = c; }
    GUI::ExtendedComboLineCtrlC* GetDeltaDistCtrl() const { return m_data.deltaDistCtrl; }
    void SetDeltaDistCtrl(GUI::ExtendedComboLineCtrlC* c) { m_data.deltaDistCtrl = c; }
    GUI::ExtendedComboLineCtrlC* GetDeltaLengthCtrl() const { return m_data.deltaLengthCtrl; }
    void SetDeltaLengthCtrl(GUI::ExtendedComboLineCtrlC* c) { m_data.deltaLengthCtrl = c; }
    GUI::ExtendedComboLineCtrlC* GetDeltaCrossCtrl() const { return m_data.deltaCrossCtrl; }
    void SetDeltaCrossCtrl(GUI::ExtendedComboLineCtrlC* c) { m_data.deltaCrossCtrl = c; }
    GUI::ComboLineCtrlC* GetDeltaHtCtrl() const { return m_data.deltaHtCtrl; }
    void SetDeltaHtCtrl(GUI::ComboLineCtrlC* c) { m_data.deltaHtCtrl = c; }
    GUI::ComboLineCtrlC* GetHtCtrl() const { return m_data.htCtrl; }
    void SetHtCtrl(GUI::ComboLineCtrlC* c) { m_data.htCtrl = c; }
    GUI::BaseCtrlC* GetEmptyLine1() const { return m_data.emptyLine1; }
    void SetEmptyLine1(GUI::BaseCtrlC* c) { m_data.emptyLine1 = c; }
    GUI::BaseCtrlC* GetEmptyLine2() const { return m_data.emptyLine2; }
    void SetEmptyLine2(GUI::BaseCtrlC* c) { m_data.emptyLine2 = c; }

protected:
    // Offers the test mode's key (SHIFT F5) or takes it back.
    void SetHasMap(bool hasMap);
    // Shows `value` on a value line, or empties it.
    static void ShowValue(GUI::ComboLineCtrlC* line, const ValueC& value);
    // Deletes a line the page made: the dialog's lines through the dialog.
    void DestroyLine(GUI::BaseCtrlC*& line);
    // Whether the settings edit the design height (edit height yes).
    bool EditsHeight() const;

private:
    StakePageDialogDataC m_data;
    OBS::ObserverC m_coordOrderObserver;
    OBS::MultipleObserverC m_stakeModelObserver;
    OBS::ObserverC m_pointIdObserver;
    OBS::ObserverC m_heightObserver;
    OBS::ObserverC m_testTimerObserver;
};

} // namespace STO

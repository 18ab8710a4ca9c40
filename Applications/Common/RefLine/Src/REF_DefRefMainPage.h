#pragma once
// The main page of the definition screen: the task, whether the reference
// is new or a stored line or arc of the job, and below them up to five lines
// that follow the mode, the kind of the task and the method: the method,
// the points and the values of a new reference, or the stored reference's
// selector and its definition shown read-only.
//
// The task, mode and method lines write into the model as soon as they
// change; the points and values reach the model through UpdateData, after
// the input check (ValidateInput) has passed. The map page of the screen
// draws the definition from the shared map model (PassToMapPage) and hands
// picked points back (TakeFromMapPage). F4 opens the offsets of the
// reference, SHIFT F2 its settings: screens with keys of their own, which
// hold this page's keys.
#include "REF_RefLineModel.h"

#include "STO_RefLineNewEditModel.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <array>

namespace ABL {
class DataManagementPointCtrlC;
}

namespace STO {
class ManageReferenceCtrlC;
}

namespace REF {

class DefRefMainPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // The lines of the page, in the order they are made; their widget ids.
    enum LineT : int {
        L_TASK = 0,
        L_MODE,
        L_LINE_METHOD,
        L_ARC_METHOD,
        L_STORED_LINE,
        L_STORED_ARC,
        L_START,
        L_SECOND,
        L_END,
        L_AZIMUTH,
        L_HDIST,
        L_GRADE,
        L_DHEIGHT,
        L_RADIUS,
        L_STORED_START,
        L_STORED_SECOND,
        L_STORED_END,
        L_STORED_AZIMUTH,
        L_STORED_HDIST,
        L_STORED_GRADE,
        L_STORED_DHEIGHT,
        L_STORED_RADIUS,
        L_COUNT
    };
    static constexpr int VARIABLE_LINES = 5;

    DefRefMainPageDialogC(GUI::AppBaseC* parent, RefLineModelC* model, STO::ManageReferenceNewEditModelC* mapModel);
    ~DefRefMainPageDialogC() override;

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;
    // The checks before the definition is completed: 0 accepted; 1 or 2
    // refused after the refusal's message, `failed` the line to focus (or
    // null).
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

    // Shows the variable lines of the model's mode, task and method from
    // slot `first` on; the slots before it stay.
    void BuildLines(int first);
    // In mode 1: the selected stored line or arc into the read-only lines.
    void ShowStoredDefinition();
    // The first, second and third point of the job (sort order 4) become
    // the default points of the point lines.
    void SelectDefaultPoints();
    void PassToMapPage();
    void TakeFromMapPage();

    [[nodiscard]] GUI::ComboLineCtrlC* GetLine(LineT line) const { return m_lines[line]; }
    [[nodiscard]] STO::ManageReferenceCtrlC* GetStoredLineCtrl() const;
    [[nodiscard]] STO::ManageReferenceCtrlC* GetStoredArcCtrl() const;
    // The stored reference's method shown; 0 when none is selected.
    [[nodiscard]] int32_t GetStoredLineMethod() const { return m_storedLineMethod; }
    [[nodiscard]] int32_t GetStoredArcMethod() const { return m_storedArcMethod; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_job.GetDatabase(); }
    // The lines shown in the variable slots, in order (null: empty slot).
    [[nodiscard]] const std::array<GUI::ComboLineCtrlC*, VARIABLE_LINES>& GetSlots() const { return m_slots; }

private:
    RefLineModelC* Model() const { return dynamic_cast<RefLineModelC*>(GetModel()); }
    void MakeLines();
    [[nodiscard]] ABL::DataManagementPointCtrlC* PointLine(LineT line) const;
    void ShowStoredLine();
    void ShowStoredArc();
    // A stored point into its read-only line: its id, state 1 when it is in
    // the job and usable, else 0.
    void ShowStoredPoint(LineT line, const ODM::DbTechnicalPointRefC& point);
    // The point line chooses `text` (exactly), else `fallback`.
    void SelectPoint(LineT line, const StringC& text, const ODM::DbTechnicalPointRefC& fallback);
    // Runs `read` in a read transaction of the job; a job-database error is
    // logged and leaves what `read` had done.
    template <class Read>
    static void InJob(Read read);
    // Of the checks: the points of arc method 1 on one straight line.
    [[nodiscard]] bool ArcPointsCollinear() const;

    void OnTaskChanged(unsigned short event, unsigned long param);
    void OnModeChanged(unsigned short event, unsigned long param);
    void OnLineMethodChanged(unsigned short event, unsigned long param);
    void OnArcMethodChanged(unsigned short event, unsigned long param);
    void OnStoredChanged(unsigned short event, unsigned long param);

    STO::ManageReferenceNewEditModelC* m_mapModel;
    ABL::JobHelperC m_job;
    int32_t m_storedLineMethod = 0;
    int32_t m_storedArcMethod = 0;
    std::array<GUI::ComboLineCtrlC*, L_COUNT> m_lines{};
    ODM::DbTechnicalPointRefC m_storedStart;
    ODM::DbTechnicalPointRefC m_storedSecond;
    ODM::DbTechnicalPointRefC m_storedEnd;
    OBS::ObserverC m_taskObserver;
    OBS::ObserverC m_modeObserver;
    OBS::ObserverC m_lineMethodObserver;
    OBS::ObserverC m_arcMethodObserver;
    OBS::ObserverC m_storedLineObserver;
    OBS::ObserverC m_storedArcObserver;
    ODM::DbTechnicalPointRefC m_defaultFirst;
    ODM::DbTechnicalPointRefC m_defaultSecond;
    ODM::DbTechnicalPointRefC m_defaultThird;
    std::array<GUI::ComboLineCtrlC*, VARIABLE_LINES> m_slots{};
};

class DefRefMainPageControllerC : public GUI::ControllerC {
public:
    static constexpr long CONFIG_CONTROLLER_ID = 1;
    static constexpr long OFFSETS_CONTROLLER_ID = 2;
    static constexpr long DIALOG_ID = 1;

    DefRefMainPageControllerC(GUI::ControllerC* parent, RefLineModelC* model,
                              STO::ManageReferenceNewEditModelC* mapModel);

    // Adds the settings screen of the reference, not shown, once the page
    // is in the application.
    void OnInitController() override;
    bool CanRun(unsigned long flags) const override { return (flags & 2) != 0; }
    // The main page's checks; 2 without the page.
    [[nodiscard]] GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed);
    // F4: the offsets of the reference.
    void OnF4Pressed() override;
    // SHIFT F2: the settings of the reference.
    void OnSHF2Pressed() override;

    [[nodiscard]] DefRefMainPageDialogC* GetMainDialog() const { return m_dialog; }

private:
    RefLineModelC* Model() const { return dynamic_cast<RefLineModelC*>(GetModel()); }
    // The application's settings screen on the reference's settings, added
    // as sub-controller 1 (not shown).
    void AddConfigController();

    DefRefMainPageDialogC* m_dialog;
};

} // namespace REF

#pragma once
// The editor of one wake-up session, new or stored, on two tabs. General:
// the configuration set the run activates, the job, how the point is named
// (chosen from the job, entered, or the next id of the point-id template)
// and the antenna height. Timing: start date and time, duration, end time,
// repetitions and the interval between run starts. F1 checks the session
// against the stored ones and hands it to the firmware's session store;
// whatever the store refuses keeps the editor open with the reason said.
//
// Times on the pages are days (a time of day and a span as fractions of a
// day); the session keeps seconds. "Now" is the firmware clock's local time,
// the time the store checks the start against.
#include "GBL_WakeUpModel.h"

#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

namespace ABL {
class DataManagementPointCtrlC;
class JobComboLineC;
} // namespace ABL

namespace GBL {

class WakeUpNewEditGeneralDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_JOB = 1, LINE_POINT_INPUT = 2, LINE_POINT_ID = 3, LINE_POINT_LIST = 4, LINE_ANTENNA = 5 };
    static constexpr unsigned long MSG_NO_TEMPLATE = 6001;
    static constexpr unsigned long MSG_NO_POINT = 1725;

    explicit WakeUpNewEditGeneralDlgC(WakeUpModelC* model);
    ~WakeUpNewEditGeneralDlgC() override;

    void RefreshControls() override;
    void UpdateData() override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

    GUI::ComboLineCtrlC* GetConfigSetCtrl() const { return m_poConfigSetCtrl; }
    GUI::ComboLineCtrlC* GetJobCtrl() const { return m_poJobCtrl; }
    GUI::ComboLineCtrlC* GetPointInputCtrl() const { return m_poPtInputCtrl; }
    // The point line of the present mode (a point list for mode 1).
    GUI::ComboLineCtrlC* GetPointCtrl() const { return m_poPointCtrl; }
    GUI::ComboLineCtrlC* GetAntennaHeightCtrl() const { return m_poAntHeightCtrl; }
    OBS::SubjectC* GetPointInputSubject() { return m_poPtInputCtrl->GetSubject(); }
    long GetPointInputMode() const;

private:
    WakeUpModelC* Model() const { return static_cast<WakeUpModelC*>(GetModel()); }
    ABL::JobComboLineC* JobCombo() const;
    ABL::DataManagementPointCtrlC* PointList() const;
    void BuildPointLine();
    void ShowTemplateText();
    void ReopenJob();
    void ShowAntennaHeight();
    void OnJobChanged(unsigned short event, unsigned long param);
    void OnPointInputChanged(unsigned short event, unsigned long param);
    void OnConfigSetChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_poConfigSetCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poJobCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poPtInputCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poPointCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poAntHeightCtrl = nullptr;
    ABL::JobHelperC m_job;
    bool m_bMemory;
    bool m_bFirstRefresh = true;
    long m_builtMode = 0;
    OBS::ObserverC m_jobObserver;
    OBS::ObserverC m_ptInputObserver;
    OBS::ObserverC m_configSetObserver;
};

class WakeUpNewEditTimingDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_DATE = 1, LINE_START = 2, LINE_DURATION = 3, LINE_END = 4, LINE_REPEAT = 5, LINE_INTERVAL = 6 };
    static constexpr unsigned long MSG_START_PASSED = 6002;
    static constexpr unsigned long MSG_OVERLAP = 6004;
    static constexpr unsigned long MSG_INTERVAL = 6005;
    static constexpr double MIN_DURATION = 3.0 / 1440.0;
    static constexpr double MAX_DURATION = 2.0;
    static constexpr double MIN_INTERVAL = 4.0 / 1440.0;
    static constexpr double MAX_INTERVAL = 7.0;

    explicit WakeUpNewEditTimingDlgC(WakeUpModelC* model);
    ~WakeUpNewEditTimingDlgC() override;

    void RefreshControls() override;
    void UpdateData() override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    WakeUpModelC* Model() const { return static_cast<WakeUpModelC*>(GetModel()); }
    double Value(LineT line) const;
    void SetValue(LineT line, double value);
    void RefreshEnd();
    void RefreshIntervalState();
    void OnLineChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_lines[7] = {};
    bool m_bFirstRefresh = true;
    OBS::MultipleObserverC m_lineObserver;
};

class WakeUpNewEditControllerC : public GUI::ControllerC, public OBS::CommandC {
public:
    enum PageT : int { PAGE_GENERAL = 0, PAGE_TIMING = 1 };
    static constexpr long TABBED_DIALOG = 0;

    explicit WakeUpNewEditControllerC(WakeUpModelC* model);
    ~WakeUpNewEditControllerC() override;

    void OnInitController() override;
    void OnF1Pressed() override;
    bool CanRun(unsigned long flags) const override;

    // Both pages into the working session.
    void UpdateData();
    // The General page, then the Timing page; a refusing page is shown with
    // the focus on the line it named.
    [[nodiscard]] bool ValidateInput();

    WakeUpNewEditGeneralDlgC* GetGeneralPage() const { return m_poGeneral; }
    WakeUpNewEditTimingDlgC* GetTimingPage() const { return m_poTiming; }
    GUI::TabbedDialogC* GetTabbedDialog() const { return m_poTabbed; }

private:
    WakeUpModelC* Model() const { return static_cast<WakeUpModelC*>(GetModel()); }
    // The working session as the pages start from it.
    void ValidateSession();

    GUI::TabbedDialogC* m_poTabbed = nullptr;
    WakeUpNewEditGeneralDlgC* m_poGeneral = nullptr;
    WakeUpNewEditTimingDlgC* m_poTiming = nullptr;
};

} // namespace GBL

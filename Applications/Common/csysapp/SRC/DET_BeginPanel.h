#pragma once
// Panel 0: the name of the coordinate system, the two jobs (the WGS84
// points' and the local points') and the procedure. F2 opens the settings.
// F1 checks the name, asks before an existing system of that name is
// updated and fills the model from that system or from the job's. The
// framework has no screen to choose its current coordinate system from,
// so the panel has no key for one.
//
// The jobs are the framework's job lines: line 62 chooses the measurement
// job (job usage 1) and line 60, bound to usage 2, the data job; on an
// instrument of type 1 the measurement job holds the WGS84 points and comes
// first. F1 makes the chosen jobs the system's before anything is read.
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}
namespace ABL {
class JobComboLineC;
class UsageJobComboLineC;
}

namespace DET {

class BeginDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    BeginDialogC(unsigned long textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;

    GUI::ComboLineCtrlC* GetNameLine() const { return m_name; }
    GUI::ComboLineCtrlC* GetProcedureLine() const { return m_procedure; }
    ABL::JobComboLineC* GetMeasJobLine() const { return m_measJob; }
    ABL::UsageJobComboLineC* GetDataJobLine() const { return m_dataJob; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_name;
    ABL::JobComboLineC* m_measJob = nullptr;
    ABL::UsageJobComboLineC* m_dataJob = nullptr;
    GUI::ComboLineCtrlC* m_procedure;
};

class BeginPanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    enum ChildT : long { CHILD_CONFIG = 1 };
    static constexpr long DLG_BEGIN = 0;

    BeginPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    BeginDialogC* GetDialog() const;
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF5Pressed() override {}
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    void OnActiveControllerClosed(long id, long kind) override;
    bool ConfirmClose(bool) override { return true; }

private:
    void OnNameChanged(unsigned short event, unsigned long parameter);
    void OnProcedureChanged(unsigned short event, unsigned long parameter);
    // Takes the chosen jobs; false when one does not open.
    bool takeJobs();
    // Reads the job's and the named system; false when the user declined.
    bool readSystems(const StringC& name);
    // The geoid and grid files of an existing system and its pairs.
    bool checkExisting();
    void focusName();

    OBS::ObserverC m_nameObserver;
    OBS::ObserverC m_procedureObserver;
};

} // namespace DET

#pragma once
// Panel 21: the rotation of the plane (2D Helmert) part of a one-point
// one-step or two-step localisation, by one of four methods: none, entered,
// minus the meridian convergence of a stored coordinate system at a WGS84
// point, or a known (local) azimuth minus the azimuth between two WGS84
// points. The rotation goes into the location transformation's parameters
// as it is (not reduced to any range); the one-point determination keeps
// it. F2 computes a known azimuth between two local points (panel of
// DET_CompAzimuthPanel.h), F5 measures a point of a focused list.
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <vector>

namespace ABL {
class CommonDbListLineC;
class DataManagementPointCtrlC;
}
namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

class DetRotationDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ControlT : long { CTRL_METHOD = 1, CTRL_CRD_SYS = 2, CTRL_REF_POINT = 3, CTRL_FROM = 4, CTRL_TO = 5,
                           CTRL_COMPUTED = 6, CTRL_KNOWN = 7, CTRL_ROTATION = 8 };
    enum MethodT : int { METHOD_NONE = 0, METHOD_ENTERED = 1, METHOD_CONVERGENCE = 2, METHOD_AZIMUTHS = 3 };

    DetRotationDialogC(unsigned short textAppId, DetCrdSysModelC* model);
    ~DetRotationDialogC() override;

    virtual void LoadFromModel();
    // `all`: the method and the rotation as well as the method's inputs.
    virtual bool StoreToModel(bool all);
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override;

    int GetMethod() const;
    OBS::SubjectC* GetFocusSubject() { return &m_focus; }
    GUI::ComboLineCtrlC* GetMethodLine() const { return m_method; }
    ABL::CommonDbListLineC* GetCrdSysLine() const { return m_crdSys; }
    ABL::DataManagementPointCtrlC* GetRefPointList() const { return m_refPoint; }
    ABL::DataManagementPointCtrlC* GetFromList() const { return m_from; }
    ABL::DataManagementPointCtrlC* GetToList() const { return m_to; }
    GUI::ComboLineCtrlC* GetComputedAzimuthLine() const { return m_computed; }
    GUI::ComboLineCtrlC* GetKnownAzimuthLine() const { return m_known; }
    GUI::ComboLineCtrlC* GetRotationLine() const { return m_rotation; }
    // The focus to the control of that id when it is shown.
    void FocusControl(long id);

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void RebuildLines();
    void removeBuiltLines();
    void add(GUI::BaseCtrlC* line);
    void addEmptyLines(int count);
    void OnMethodChanged(unsigned short event, unsigned long parameter);
    void OnConvergenceInputChanged(unsigned short event, unsigned long parameter);
    void OnAzimuthPointChanged(unsigned short event, unsigned long parameter);
    void OnKnownAzimuthChanged(unsigned short event, unsigned long parameter);
    void OnAngleFormatChanged(unsigned short event, unsigned long parameter);
    bool ComputeConvergenceRotation();
    bool ComputeAzimuthRotation();
    void clearAzimuths();

    unsigned short m_text;
    GUI::ComboLineCtrlC* m_method;
    ABL::CommonDbListLineC* m_crdSys = nullptr;
    ABL::DataManagementPointCtrlC* m_refPoint = nullptr;
    ABL::DataManagementPointCtrlC* m_from = nullptr;
    ABL::DataManagementPointCtrlC* m_to = nullptr;
    GUI::ComboLineCtrlC* m_computed = nullptr;
    GUI::ComboLineCtrlC* m_known = nullptr;
    GUI::ComboLineCtrlC* m_rotation = nullptr;
    OBS::ObserverC m_methodObserver;
    OBS::ObserverC m_crdSysObserver;
    OBS::ObserverC m_refPointObserver;
    OBS::ObserverC m_fromObserver;
    OBS::ObserverC m_toObserver;
    OBS::ObserverC m_knownObserver;
    OBS::ObserverC m_formatObserver;
    std::vector<GUI::BaseCtrlC*> m_built; // the lines below the method line
    OBS::SubjectC m_focus;
};

class DetRotationPanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_ROTATION = 0;
    // Sub-controllers: the survey screen for the three point lists, then
    // the computed azimuth panel.
    static constexpr long SUB_SURVEY_REF_POINT = 0;
    static constexpr long SUB_SURVEY_FROM = 1;
    static constexpr long SUB_SURVEY_TO = 2;
    static constexpr long SUB_COMPUTED_AZIMUTH = 3;

    DetRotationPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    DetRotationDialogC* GetRotationDialog() const
    {
        return dynamic_cast<DetRotationDialogC*>(GetDialog(DLG_ROTATION));
    }
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long kind) override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void OnDialogFocusChanged(unsigned short id, unsigned long method);

    OBS::ObserverC m_focusObserver;
    long m_focused = 0;
};

} // namespace DET

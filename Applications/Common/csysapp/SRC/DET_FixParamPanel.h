#pragma once
// The fixed parameters of a classic 3D determination: the Helmert model
// kind and the seven parameters, each fixed to the value in its line or
// free (an empty line). The lines are written into the model's
// transformation at every focus change, F4 and F1; every way out but F1
// restores the transformation as it was when the panel opened.
#include "DET_DetCrdSysModel.h"
#include "DET_Helmert3dLines.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <memory>

namespace DET {

class FixParamDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    FixParamDialogC(unsigned long textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override;

    OBS::SubjectC* GetFocusSubject() { return &m_focus; }
    Helmert3dLinesC& GetLines() { return m_lines; }
    // The parameters of the model's transformation, or default ones.
    ODM::DbHelmert3dTrfParamC CurrentParameters() const;

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void OnScaleEdited(unsigned short event, unsigned long parameter);

    Helmert3dLinesC m_lines;
    OBS::ObserverC m_scaleObserver;
    OBS::SubjectC m_focus;
};

class FixParamPanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_FIX = 0;

    FixParamPanelControllerC(long textAppId, DetCrdSysModelC* model);
    ~FixParamPanelControllerC() override;

    FixParamDialogC* GetFixDialog() const { return dynamic_cast<FixParamDialogC*>(GetDialog(DLG_FIX)); }
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
    void OnControllerClosed(long kind) override;

private:
    void OnFocus(unsigned short id, unsigned long parameter);
    void showF4();

    std::unique_ptr<ODM::DbTransformationC> m_saved;
    unsigned short m_line = 0;
    OBS::ObserverC m_focusObserver;
};

} // namespace DET

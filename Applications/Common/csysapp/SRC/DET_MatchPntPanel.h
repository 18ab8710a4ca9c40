#pragma once
// One control point pair made or changed by hand: the WGS84 point from one
// job, the local point from the other, what the pair is used for; F5
// measures a point on the survey screen (controller 114) for the side that
// has the focus. The pair table opens it and takes the pair on close kind 1.
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <memory>

namespace ABL {
class DataManagementPointCtrlC;
}
namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

class MatchPntDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ModeT { MODE_NEW = 1, MODE_EDIT = 2 };
    enum ControlT : long { CTRL_WGS84 = 1, CTRL_LOCAL = 2, CTRL_USE = 3 };

    MatchPntDialogC(unsigned long textAppId, DetCrdSysModelC* model, CVT::ControlPointPairC* pair, ModeT mode);

    virtual void LoadFromModel(bool tell);
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override;

    OBS::SubjectC* GetFocusSubject() { return &m_focus; }
    ABL::DataManagementPointCtrlC* GetWgsSelector() const { return m_wgs; }
    ABL::DataManagementPointCtrlC* GetLocalSelector() const { return m_local; }
    GUI::ComboLineCtrlC* GetUseChoice() const { return m_use; }

private:
    ABL::DataManagementPointCtrlC* m_wgs = nullptr;
    ABL::DataManagementPointCtrlC* m_local = nullptr;
    GUI::ComboLineCtrlC* m_use;
    CVT::ControlPointPairC* m_pair;
    OBS::SubjectC m_focus;
    ModeT m_mode;
};

class MatchPntPanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_MATCH = 0;
    static constexpr long SUB_SURVEY = 0;

    // Takes the pair over; null: a new pair.
    MatchPntPanelControllerC(long textAppId, DetCrdSysModelC* model, CVT::ControlPointPairC* pair);

    MatchPntDialogC* GetMatchDialog() const { return dynamic_cast<MatchPntDialogC*>(GetDialog(DLG_MATCH)); }
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    const CVT::ControlPointPairC* GetPair() const { return m_pair.get(); }

    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
    void OnActiveControllerClosed(long id, long kind) override;

private:
    void OnFocus(unsigned short id, unsigned long parameter);

    std::unique_ptr<CVT::ControlPointPairC> m_pair;
    StringC m_sourceId;
    StringC m_destinationId;
    OBS::ObserverC m_focusObserver;
};

} // namespace DET

#pragma once
// Panel 20: the one common point of a localisation, a WGS84 point and the
// local point of the same mark. Accepted (F1) in a classic 3D system, the
// three shifts are determined from it, the rotations kept from the
// transformation and the scale 1; in a one-step or two-step system the pair
// is turned into the frames of the system (WGS84 cartesian, local grid) for
// the rotation and scale panels. The model then holds that one pair. F5
// measures the point of the side the receiver measures.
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

class CommonPntDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ControlT : long { CTRL_SOURCE = 1, CTRL_DESTINATION = 2, CTRL_HEIGHT_SOURCE = 3 };

    CommonPntDialogC(unsigned long textAppId, DetCrdSysModelC* model, CVT::ControlPointPairC* pair);

    virtual void LoadFromModel(bool report);
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override { m_focus.Notify(id, 0); }

    OBS::SubjectC* GetFocusSubject() { return &m_focus; }
    ABL::DataManagementPointCtrlC* GetSourceList() const { return m_source; }
    ABL::DataManagementPointCtrlC* GetDestinationList() const { return m_destination; }
    // Null unless the system is classic 3D.
    GUI::ComboLineCtrlC* GetHeightSourceLine() const { return m_heightSource; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    ABL::DataManagementPointCtrlC* m_source = nullptr;
    ABL::DataManagementPointCtrlC* m_destination = nullptr;
    GUI::ComboLineCtrlC* m_heightSource = nullptr;
    CVT::ControlPointPairC* m_pair;
    OBS::SubjectC m_focus;
};

class CommonPntPanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_COMMON_POINT = 0;
    static constexpr long SUB_SURVEY = 0;

    // Null: the model's first pair, or a new one.
    CommonPntPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model, const CVT::ControlPointPairC* pair);

    CommonPntDialogC* GetCommonPntDialog() const
    {
        return dynamic_cast<CommonPntDialogC*>(GetDialog(DLG_COMMON_POINT));
    }
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long kind) override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    // The classic 3D shifts from the one pair; false after one message.
    bool DetermineFromCommonPoint();
    // One-step and two-step: the pair's WGS84 point to WGS84 cartesian and
    // its local point to the local grid; false after the messages of the
    // points that failed (both points are tried).
    bool PrepareCommonPointPair();
    void OnDialogFocusChanged(unsigned short id, unsigned long parameter);

    std::unique_ptr<CVT::ControlPointPairC> m_pair;
    OBS::ObserverC m_focusObserver;
};

} // namespace DET

#pragma once
// The computed azimuth (sub-panel of the rotation panel, F2): the azimuth
// between two local points, taken on F1 as the known azimuth and as the
// rotation of the location transformation at once.
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {
class DataManagementPointCtrlC;
}
namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

class CompAzimuthDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ControlT : long { CTRL_FROM = 1, CTRL_TO = 2, CTRL_AZIMUTH = 3 };

    CompAzimuthDialogC(unsigned short textAppId, DetCrdSysModelC* model);
    ~CompAzimuthDialogC() override;

    virtual void LoadFromModel();
    // True when the azimuth was taken.
    virtual bool StoreToModel();
    void OnDialogActivated() override;

    ABL::DataManagementPointCtrlC* GetFromList() const { return m_from; }
    ABL::DataManagementPointCtrlC* GetToList() const { return m_to; }
    GUI::ComboLineCtrlC* GetAzimuthLine() const { return m_azimuth; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void OnPointChanged(unsigned short event, unsigned long parameter);
    void OnAngleFormatChanged(unsigned short event, unsigned long parameter);
    GUI::ComboLineCtrlC* newAzimuthLine() const;

    unsigned short m_text;
    OBS::ObserverC m_toObserver;
    OBS::ObserverC m_fromObserver;
    OBS::ObserverC m_formatObserver;
    ABL::DataManagementPointCtrlC* m_from;
    ABL::DataManagementPointCtrlC* m_to;
    GUI::ComboLineCtrlC* m_azimuth;
};

class CompAzimuthPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_AZIMUTH = 0;

    CompAzimuthPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    CompAzimuthDialogC* GetAzimuthDialog() const { return dynamic_cast<CompAzimuthDialogC*>(GetDialog(DLG_AZIMUTH)); }
    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
};

} // namespace DET

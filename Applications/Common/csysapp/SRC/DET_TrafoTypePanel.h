#pragma once
// Panel 1: the name of the transformation and, for a new system, its type
// (classic 3D, one-step, two-step) and the height choice. F1 asks before a
// transformation of that name is overwritten; for a new system it takes
// the parts of the job's coordinate system and copies that system into the
// coordinate-system database.
#include "DET_DetCrdSysModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

class TrafoTypeDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_NAME = 1, LINE_TYPE = 2, LINE_HEIGHT = 3 };

    TrafoTypeDialogC(unsigned long textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_type;
    GUI::ComboLineCtrlC* m_height;
};

class TrafoTypePanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_TYPE = 0;

    TrafoTypePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    TrafoTypeDialogC* GetTypeDialog() const { return dynamic_cast<TrafoTypeDialogC*>(GetDialog(DLG_TYPE)); }
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }

private:
    // False when the user keeps the panel to change the name.
    bool askOverwrite();
    void takeJobSystem();
};

} // namespace DET

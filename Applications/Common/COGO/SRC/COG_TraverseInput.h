#pragma once
// The traverse's input page: the method, the From point, in the angle
// method the To point and the angle turned from it, the azimuth, the
// horizontal distance and, when the settings allow offsets, the offset.
// In the angle method the azimuth line shows the leg's direction (the
// backsight azimuth plus the angle) and a direction typed there sets the
// angle; it is empty while the backsight is not known.
#include "COG_CogoModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {
class DataManagementPointCtrlC;
}
namespace GUI {
class ComboLineCtrlC;
class EmptyLineCtrlC;
}
namespace OBS {
class SubjectC;
}

namespace COG {

class TraverseModelC;
class ConfigModelC;

class TraverseInputDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum CCF_CurrControlFocus : long {
        CCF_METHOD = 100, CCF_FROM = 101, CCF_TO = 102, CCF_HORIZ_ANGLE = 103, CCF_AZIMUTH = 104,
        CCF_HORIZ_DIST = 105, CCF_OFFSET = 106
    };

    TraverseInputDialogC();
    ~TraverseInputDialogC() override;

    // Lays the lines out for the method shown.
    void BuildDialog();
    void RefreshControls() override;
    void UpdateData() override;
    // Angle method: the azimuth line shows no value.
    void ResetResultControls();
    void MoveFocusToCtrl(long focus);
    // The focus after an auxiliary screen answered for `control`.
    void MoveFocusNextCtrl(long control);
    long GetFocusedId() const { return m_focus; }
    unsigned short GetMethodFromDialog() const;
    void OnChildFocusGot(unsigned short id) override;
    void OnMethodChanged(unsigned short event, unsigned long parameter);
    void OnAngleChanged(unsigned short event, unsigned long parameter);
    void OnHorizAngleFormatChanged(unsigned short event, unsigned long parameter);

    OBS::SubjectC* GetFromChangeSubject() const;
    OBS::SubjectC* GetToChangeSubject() const;
    OBS::SubjectC* GetMethodChangeSubject() const;
    OBS::SubjectC* GetFocusChangeSubject() { return &m_focusChange; }
    ABL::DataManagementPointCtrlC* GetFromPointDataManagementCtrl() const { return m_from; }
    ABL::DataManagementPointCtrlC* GetToPointDataManagementCtrl() const { return m_to; }
    GUI::ComboLineCtrlC* GetLine(long id) const;
    TraverseModelC* GetTraverseModel() const;
    // The calculation model's settings, made when it has none.
    ConfigModelC* GetConfigModel() const;

protected:
    void OnShown(bool shown) override;

private:
    void RemoveLayout();

    GUI::ComboLineCtrlC* m_method;
    ABL::DataManagementPointCtrlC* m_from;
    ABL::DataManagementPointCtrlC* m_to;
    GUI::ComboLineCtrlC* m_angle;
    GUI::ComboLineCtrlC* m_azimuth;
    GUI::ComboLineCtrlC* m_distance;
    GUI::ComboLineCtrlC* m_offset;
    GUI::EmptyLineCtrlC* m_halfLine = nullptr;
    unsigned short m_builtFor = 0;
    long m_focus = CCF_FROM;
    OBS::SubjectC m_focusChange;
    OBS::ObserverC m_methodLine;
    OBS::ObserverC m_angleLine;
    OBS::ObserverC m_angleFormat;
};

class TraverseInputControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_INPUT = 20;
    static constexpr long INVERSE_ID = 5000;
    static constexpr long LAST_INVERSE_ID = 5001;
    static constexpr long MODIFY_VALUE_ID = 5004;

    TraverseInputControllerC();
    ~TraverseInputControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    TraverseInputDialogC* GetDialog() const { return m_dialog; }
    // TVE_OK, TVE_NO_FROM or TVE_NO_TO (message 5510 and the focus on the line).
    [[nodiscard]] long Validate();
    void UpdateData();
    // true: the azimuth line shows no value; false: the page shows the model.
    void InitFromModel(bool reset);
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF2Pressed() override;
    void OnF4Pressed() override;
    void OnSHF4Pressed() override;
    // Measures a new point for the From or To line (F5).
    void OnF5Pressed() override;
    // F2, F4 and SHIFT+F4 only on the value lines, F5 on the point lines.
    void SetFunctionKeys();
    void OnGetFocusChange(unsigned short event, unsigned long parameter);

private:
    // Makes the child `id` from its controller id when missing and opens it.
    GUI::ControllerC* OpenChild(long id);
    void SetValueFromModel(double bearing, double distance, double distance2);
    // The measured point goes into the point line the focus was on.
    void SetPointIdFromSurvey(const StringC& id);

    TraverseInputDialogC* m_dialog;
    OBS::ObserverC m_focusObserver;
    GUI::ModelHandlerC m_inverseModel;
    GUI::ModelHandlerC m_lastInverseModel;
    GUI::ModelHandlerC m_modifyValueModel;
    GUI::ModelHandlerC m_surveyModel;
};

} // namespace COG

#pragma once
// The intersections' input page: the method, the points and the bearings,
// distances and offsets the method uses (offsets when the settings allow
// them). The lines of the other methods are kept off the page.
#include "COG_CogoModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <array>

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

class IntersectionModelC;
class ConfigModelC;

class IntersectionInputDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum CCF_CurrControlFocus : long {
        CCF_METHOD = 100, CCF_POINT_1 = 101, CCF_POINT_2 = 102, CCF_POINT_3 = 103, CCF_POINT_4 = 104,
        CCF_BEARING_1 = 105, CCF_BEARING_2 = 106, CCF_DISTANCE_1 = 107, CCF_DISTANCE_2 = 108, CCF_OFFSET_1 = 109,
        CCF_OFFSET_2 = 110
    };

    IntersectionInputDialogC();
    ~IntersectionInputDialogC() override;

    void BuildDialog();
    void RefreshControls() override;
    void UpdateData() override;
    void MoveFocusToCtrl(long focus);
    void MoveFocusNextCtrl(long control);
    long GetFocusedId() const { return m_focus; }
    unsigned short GetMethodFromDialog() const;
    void OnChildFocusGot(unsigned short id) override;
    void OnMethodChanged(unsigned short event, unsigned long parameter);
    void OnHorizAngleFormatChanged(unsigned short event, unsigned long parameter);

    OBS::SubjectC* GetMethodChangeSubject() const;
    ABL::DataManagementPointCtrlC* GetPointDataManagementCtrl(int number) const; // 1 to 4
    GUI::ComboLineCtrlC* GetLine(long id) const;
    IntersectionModelC* GetIntersectionModel() const;
    ConfigModelC* GetConfigModel() const;
    // Told (0, control id) when a control of the page gets the focus.
    OBS::SubjectC* GetFocusChangeSubject() { return &m_focusChange; }

protected:
    void OnShown(bool shown) override;

private:
    bool UseOffsets() const;

    GUI::ComboLineCtrlC* m_method;
    std::array<ABL::DataManagementPointCtrlC*, 4> m_pointLines;
    std::array<GUI::ComboLineCtrlC*, 6> m_values; // 105 to 110
    GUI::EmptyLineCtrlC* m_halfLine = nullptr;
    unsigned short m_builtFor = 1;
    long m_focus = CCF_POINT_1;
    OBS::SubjectC m_focusChange;
    OBS::ObserverC m_methodLine;
    OBS::ObserverC m_angleFormat;
};

class IntersectionInputControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_INPUT = 20;
    static constexpr long INVERSE_ID = 5000;
    static constexpr long LAST_INVERSE_ID = 5001;
    static constexpr long MODIFY_VALUE_ID = 5004;

    IntersectionInputControllerC();
    ~IntersectionInputControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    IntersectionInputDialogC* GetDialog() const { return m_dialog; }
    // 0 valid; 1 a point missing (message 5510, the focus on its line).
    [[nodiscard]] long Validate();
    void UpdateData();
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    // The inverse (F2), the last inverse list (F4) and the value editor
    // (SHIFT+F4) for the bearing, distance and offset lines; measuring a
    // new point (F5) for the point lines.
    void OnF2Pressed() override;
    void OnF4Pressed() override;
    void OnSHF4Pressed() override;
    void OnF5Pressed() override;
    void SetFunctionKeys();
    void OnGetFocusChange(unsigned short event, unsigned long parameter);
    // The measured point goes into the point line the focus was on.
    void SetPointIdFromSurvey(const StringC& id);
    // The focused value line (105 to 110) takes the angle or the distance.
    void SetValueFromModel(double angle, double distance);

private:
    // Takes the page's values and remembers the focus, then opens child `id`.
    GUI::ControllerC* OpenChild(long id);

    IntersectionInputDialogC* m_dialog;
    OBS::ObserverC m_focusObserver;
    GUI::ModelHandlerC m_inverseModel;
    GUI::ModelHandlerC m_lastInverseModel;
    GUI::ModelHandlerC m_modifyValueModel;
    GUI::ModelHandlerC m_surveyModel;
};

} // namespace COG

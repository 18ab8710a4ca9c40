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
    OBS::ObserverC m_methodLine;
    OBS::ObserverC m_angleFormat;
};

class IntersectionInputControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_INPUT = 20;

    IntersectionInputControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    IntersectionInputDialogC* GetDialog() const { return m_dialog; }
    // 0 valid; 1 a point missing (message 5510, the focus on its line).
    [[nodiscard]] long Validate();
    void UpdateData();

private:
    IntersectionInputDialogC* m_dialog;
};

} // namespace COG

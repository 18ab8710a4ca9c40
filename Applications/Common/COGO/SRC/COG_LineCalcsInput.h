#pragma once
// The line calculations' input page: task, method, the start point, the
// end point (method 0) or the azimuth and length (method 1), the offset
// point (task 0) or the station and offset (task 1). The lines of the
// other tasks and methods are kept off the page; their values stay in the
// model. Values and points are fetched with the keys of COG_ElementInput.h.
#include "COG_ElementInput.h"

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

namespace COG {

class LineCalcsModelC;

class LineCalcsInputDialogC : public ElementInputDialogC {
public:
    enum eCurrControlFocusT : long {
        CCF_TASK = 100, CCF_METHOD = 101, CCF_START = 102, CCF_END = 103, CCF_AZIMUTH = 104, CCF_LENGTH = 105,
        CCF_OFFSET_POINT = 106, CCF_DELTA_LINE = 107, CCF_DELTA_OFFSET = 108
    };

    LineCalcsInputDialogC();
    ~LineCalcsInputDialogC() override;

    void BuildDialog();
    void RefreshControls() override;
    void UpdateData() override;
    void ChangePrompDistanceType() const override;
    unsigned short GetTaskFromDialog() const;
    unsigned short GetMethodFromDialog() const;
    void OnTaskChanged(unsigned short event, unsigned long parameter);
    void OnHorizAngleFormatChanged(unsigned short event, unsigned long parameter);

    ABL::DataManagementPointCtrlC* GetPointLine(long id) const;
    GUI::ComboLineCtrlC* GetLine(long id) const override;
    LineCalcsModelC* GetLineCalcsModel() const;

private:
    GUI::ComboLineCtrlC* m_task;
    GUI::ComboLineCtrlC* m_method;
    ABL::DataManagementPointCtrlC* m_start;
    ABL::DataManagementPointCtrlC* m_end;
    ABL::DataManagementPointCtrlC* m_offsetPoint;
    GUI::ComboLineCtrlC* m_azimuth;
    GUI::ComboLineCtrlC* m_length;
    GUI::ComboLineCtrlC* m_deltaLine;
    GUI::ComboLineCtrlC* m_deltaOffset;
    GUI::EmptyLineCtrlC* m_emptyLine = nullptr;
    unsigned short m_builtTask = 0xFFFF;
    unsigned short m_builtMethod = 0xFFFF;
    OBS::ObserverC m_taskLine;
    OBS::ObserverC m_methodLine;
    OBS::ObserverC m_angleFormat;
};

class LineCalcsInputControllerC : public ElementInputControllerC {
public:
    LineCalcsInputControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    LineCalcsInputDialogC* GetDialog() const { return m_dialog; }
    // 0 valid; 3, 4 or 5 the start, end or offset point missing (message
    // 5510, the focus on its line); 1 without a model.
    [[nodiscard]] long Validate();
    void UpdateData();


protected:
    bool IsValueLine(long line) const override;
    bool IsBearingLine(long line) const override;
    bool IsPointLine(long line) const override;
    unsigned long CallerNumber() const override;
    void SeedModifyValue(long line, ModifyValueModelC& value) const override;
    void TakeValue(long line, double bearing, double distance, double offset) override;
    long TakePointId(long line, const StringC& id) override;

private:
    LineCalcsInputDialogC* m_dialog;
};

} // namespace COG

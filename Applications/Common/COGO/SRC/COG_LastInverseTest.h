#pragma once
// The last inverse test screen (controller 5002): a bearing, a horizontal
// distance and a grade; F4 on the bearing or the distance line opens the
// last inverse list in that mode and takes what it hands back. Before any
// line had the focus F4 does nothing.
#include "COG_CogoModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <numbers>

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

class LastInverseTestDlgModelC : public CogoModelC {
public:
    enum LineT : short { LINE_NONE = 0, LINE_BEARING = 1, LINE_DISTANCE = 2, LINE_GRADE = 3 };

    short m_sFocusedLine = LINE_NONE;
    double m_dBearing = 0.0;
    double m_dHorizDist = 0.0;
    double m_dGrade = std::numbers::pi / 2;
};

class LastInverseTestDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    explicit LastInverseTestDialogC(LastInverseTestDlgModelC* model);
    void RefreshControls() override;
    void OnChildFocusGot(unsigned short id) override;
    GUI::ComboLineCtrlC* GetLine(short line) const;

private:
    GUI::ComboLineCtrlC* m_lines[3];
};

class LastInverseTestControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 5002;
    static constexpr long LIST_ID = 5001;

    LastInverseTestControllerC();

    LastInverseTestDlgModelC* GetTestModel() const { return dynamic_cast<LastInverseTestDlgModelC*>(GetModel()); }
    LastInverseTestDialogC* GetTestDialog() const { return m_dialog; }

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    LastInverseTestDialogC* m_dialog;
    GUI::ModelHandlerC m_listModel;
};

} // namespace COG

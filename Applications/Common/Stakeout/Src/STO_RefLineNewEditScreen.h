#pragma once
// The new/edit screen of a reference line or arc, opened from the
// management screen: a tabbed screen whose input page takes the name, the
// method and the method's points and values. F1 checks the input, builds
// the object and creates it in the job (new), or gives the stored object
// the new name (edit: its definition is shown, not changed), and closes
// with 1. The method chosen last per kind is kept (ManageReferenceConfigSetC).
//
// A store that returned is committed in one transaction of the job: the
// feature with its geometry and definition record, or the new name.
#include "STO_RefLineConfigSet.h"
#include "STO_RefLineDefinition.h"
#include "STO_RefLineNewEditModel.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"

#include <array>

namespace ABL {
class DataManagementPointCtrlC;
}

namespace STO {

class RefLineMapViewControllerC;

class ManageNewEditInputDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    explicit ManageNewEditInputDlgC(ManageReferenceNewEditModelC* model);
    ~ManageNewEditInputDlgC() override;

    // Fills the page once, when it is first shown.
    void OnInitDialog() override;
    void RefreshControls() override;
    // The check of the input (RefLineDefinitionC::Check); 2 without model.
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

    // Copies the page into the model: method, points, values and the
    // focused point line.
    void CopyToModel();
    // The apply step: the page into the model and the object into the
    // working feature; false when it cannot be built (the user was told).
    [[nodiscard]] bool Apply();
    // The point choosers take the model's points; the focused point field's
    // line takes the focus.
    void ShowModelPoints();

    // The line of `id`; null when it was never made.
    [[nodiscard]] GUI::ComboLineCtrlC* GetLine(RefInputLineT id) const { return m_lines[id]; }
    // The method the method line shows.
    [[nodiscard]] int GetShownMethod() const;

private:
    ManageReferenceNewEditModelC* Model() const { return dynamic_cast<ManageReferenceNewEditModelC*>(GetModel()); }
    [[nodiscard]] bool IsArc() const;
    [[nodiscard]] ABL::DataManagementPointCtrlC* Chooser(RefInputLineT id) const;
    [[nodiscard]] ODM::DbTechnicalPointRefC ChosenPoint(RefInputLineT id) const;
    [[nodiscard]] double ValueOf(RefInputLineT id) const;
    // The input as the lines hold it (new mode).
    [[nodiscard]] RefLineInputT InputFromLines() const;
    // The definition of the stored object into the model; false when its
    // geometry is not a line or arc of one segment.
    [[nodiscard]] bool StoredDefinitionToModel(ManageReferenceNewEditModelC& model) const;
    void MakeLines();
    void RememberFirstPoints();
    // Shows the lines of the current method.
    void Layout();
    void OnMethodChanged(unsigned short event, unsigned long line);

    std::array<GUI::ComboLineCtrlC*, RIL_RADIUS + 1> m_lines{};
    // The method whose lines are shown (0: none yet).
    int m_layout = 0;
    ODM::DbTechnicalPointRefC m_first;
    ODM::DbTechnicalPointRefC m_second;
    ODM::DbTechnicalPointRefC m_third;
    bool m_firstBuild = true;
    OBS::ObserverC m_methodObserver;
};

class ManageNewEditInputControllerC : public GUI::ControllerC {
public:
    explicit ManageNewEditInputControllerC(ManageReferenceNewEditModelC* model);

    void OnInitController() override;
    bool CanRun(unsigned long flags) const override { return (flags & 2) != 0; }
    [[nodiscard]] ManageNewEditInputDlgC* GetInputDialog() const { return m_dialog; }

private:
    ManageNewEditInputDlgC* m_dialog;
};

class ManageReferenceNewEditControllerC : public GUI::TabbedControllerC {
public:
    enum PageT : int { PAGE_INPUT = 0, PAGE_MAP = 1 };

    // Takes a reference on `model`.
    explicit ManageReferenceNewEditControllerC(ManageReferenceNewEditModelC* model);

    void OnInitController() override;
    bool OnPreSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous) override;
    void OnPostSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous) override;
    void OnF1Pressed() override;

    [[nodiscard]] ManageReferenceNewEditModelC* GetReferenceModel() const
    {
        return dynamic_cast<ManageReferenceNewEditModelC*>(GetModel());
    }
    // 0 when the input page's check passes; else the input page is shown
    // with the failing line focused.
    [[nodiscard]] long ValidateInput();
    // The input page's apply step; true without input page.
    [[nodiscard]] bool UpdateMyData();
    void ReadConfigSetData();
    void SaveConfigSetData();

private:
    [[nodiscard]] ManageNewEditInputDlgC* InputDialog() const;
    // Creates or renames the object in the job; false when a stored object
    // has no reference.
    [[nodiscard]] bool StoreInJob();

    ManageNewEditInputControllerC* m_input = nullptr;
    RefLineMapViewControllerC* m_map = nullptr;
};

} // namespace STO

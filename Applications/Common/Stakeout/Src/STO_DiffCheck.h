#pragma once
// The difference check page: before a staked point is stored whose
// horizontal or height difference exceeds its limit, the stake-out shows
// the design point, the id the point will be stored under (editable), the
// differences and a marker on each line whose limit is exceeded. The user
// goes back (F1, result 1000), stores anyway (F3, result 1001, with the
// edited id) or skips the point (F4, result 1002).
//
// Lines 3 and 4 (the plane differences in the layout of the stake mode) are
// the sensor's: the GNSS page supplies them. With the terrain model only
// there are no plane differences: lines 3, 4, 6 and 7 are left out.
#include "STO_StakeoutModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace STO {

class DiffCheckDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long {
        LINE_DESIGN_ID = 1,
        LINE_STORE_ID = 2,
        LINE_PLANE_1 = 3,
        LINE_PLANE_2 = 4,
        LINE_HEIGHT = 5,
        LINE_2D = 6,
        LINE_3D = 7,
    };
    static constexpr unsigned MAX_ID_CHARS = 16;

    DiffCheckDialogC(unsigned long applicationId, StakeoutModelC* model);
    ~DiffCheckDialogC() override;

    StakeoutModelC* GetModel() const { return m_model; }

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;
    virtual void OnCoordOrderChange(unsigned short event, unsigned long param);
    virtual void BuildDialog();

protected:
    virtual GUI::ExtendedComboLineCtrlC* CreateLine3() = 0;
    virtual GUI::ExtendedComboLineCtrlC* CreateLine4() = 0;

    // The limit marker when `exceeded`, else none.
    StringC Marker(bool exceeded) const;
    // A distance or angle line showing `value` (empty when invalid).
    static void ShowValue(GUI::ComboLineCtrlC* line, const ValueC& value);
    GUI::ExtendedComboLineCtrlC* Line3() const { return m_line3; }
    GUI::ExtendedComboLineCtrlC* Line4() const { return m_line4; }
    // A display-only line of the page.
    GUI::ExtendedComboLineCtrlC* NewValueLine(long id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short token);

private:
    StakeoutModelC* m_model;
    GUI::ComboLineCtrlC* m_designId = nullptr;
    GUI::ComboLineCtrlC* m_storeId = nullptr;
    GUI::ExtendedComboLineCtrlC* m_line3 = nullptr;
    GUI::ExtendedComboLineCtrlC* m_line4 = nullptr;
    GUI::ExtendedComboLineCtrlC* m_height = nullptr;
    GUI::ExtendedComboLineCtrlC* m_delta2D = nullptr;
    GUI::ExtendedComboLineCtrlC* m_delta3D = nullptr;
    OBS::ObserverC m_coordOrder;
};

class DiffCheckControllerC : public GUI::ControllerC {
public:
    enum ResultT : long { RESULT_BACK = 1000, RESULT_STORE = 1001, RESULT_SKIP = 1002 };
    static constexpr long DLG_PAGE = 0;

    // The parent's text application is the page's.
    explicit DiffCheckControllerC(GUI::ControllerC* parent);

    StakeoutModelC* GetModel() const;

    void OnF1Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;

protected:
    // The page, as dialog 0.
    void SetPage(DiffCheckDialogC* page);

private:
    DiffCheckDialogC* m_page = nullptr;
};

} // namespace STO

#pragma once
// The General page of the GNSS stake-out settings: the orientation, below
// it the chooser of the orientation's point (or line), the stake mode, the
// display mask (the framework's masks) and the closest-point proposal.
//
// The choosers are made anew each time the page is shown, on the jobs open
// then: a point of the stake-out (data) job for orientation 3, of the
// measurement job for 4; both list only points with coordinates. A
// reference line of the stake-out job for 5, of the measurement job for 6.
// Every other orientation shows the disabled placeholder line.
#include "STO_GPS_ConfigModel.h"
#include "STO_RefLineChooser.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace STO::GPS {

class GeneralPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long {
        LINE_ORIENTATION = 1,
        LINE_SELECTOR = 2,
        LINE_STAKE_MODE = 3,
        LINE_CLOSEST_POINT = 4,
        LINE_DISPLAY_MASK = 5
    };

    GeneralPageDialogC(unsigned short applicationId, ConfigModelC* model);
    ~GeneralPageDialogC() override;

    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    void RefreshControls() override;
    void UpdateData() override;

    // The orientation chosen on the page.
    OrientationT GetShownOrientation() const;
    // The chooser of that orientation, or null when it has none here.
    GUI::ComboLineCtrlC* GetSelector(OrientationT orientation) const;
    // The name chosen in that chooser; empty without one.
    StringC GetSelectedName(OrientationT orientation) const;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnOrientationChanged(unsigned short event, unsigned long line);
    // Puts the chooser of `orientation` (or the placeholder) in its place.
    void ShowSelector(OrientationT orientation);
    void MakeSelectors();
    void DropSelectors();

    GUI::ComboLineCtrlC* m_orientation;
    GUI::ComboLineCtrlC* m_placeholder;
    GUI::ComboLineCtrlC* m_stakeMode;
    ABL::DisplayMaskCtrlC* m_displayMask;
    GUI::ComboLineCtrlC* m_closestPoint;
    ABL::DataManagementPointCtrlC* m_pointStake = nullptr;
    ABL::DataManagementPointCtrlC* m_pointStore = nullptr;
    ManageReferenceCtrlC* m_lineStake = nullptr;
    ManageReferenceCtrlC* m_lineStore = nullptr;
    GUI::ComboLineCtrlC* m_shown;  // the line in the chooser's place
    OrientationT m_shownFor = ORI_NORTH;
    ABL::JobHelperC m_measurementJob;
    ABL::JobHelperC m_stakeoutJob;
    OBS::ObserverC m_orientationObserver;
};

} // namespace STO::GPS

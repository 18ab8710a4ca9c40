#pragma once
// The General page of the GNSS reference line settings: the orientation of
// the stake page, below it the point of the measurement job that the
// orientation to a known point turns to (a disabled placeholder line for
// every other orientation), the stake mode and the display mask.
//
// The point list is made anew each time the page is shown, on the
// measurement job open then.
#include "REF_GPS_ConfigModel.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace REF::GPS {

class GeneralPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_ORIENTATION = 1, LINE_POINT = 2, LINE_STAKE_MODE = 3, LINE_DISPLAY_MASK = 4 };

    GeneralPageDialogC(unsigned short applicationId, ConfigModelC* model);
    ~GeneralPageDialogC() override;

    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    void RefreshControls() override;
    void UpdateData() override;

    // The orientation chosen on the page.
    STO::GPS::OrientationT GetShownOrientation() const;
    // The point list; null before the page was first shown.
    GUI::ComboLineCtrlC* GetPointLine() const { return m_points; }
    // The point id chosen in the list; empty without one.
    StringC GetSelectedPoint() const;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnOrientationChanged(unsigned short event, unsigned long line);
    // Puts the point list (orientation to a known point) or the placeholder
    // in the slot.
    void ShowSlot(STO::GPS::OrientationT orientation);

    GUI::ComboLineCtrlC* m_orientation;
    GUI::ComboLineCtrlC* m_placeholder;
    GUI::ComboLineCtrlC* m_stakeMode;
    ABL::DisplayMaskCtrlC* m_displayMask;
    ABL::DataManagementPointCtrlC* m_points = nullptr;
    GUI::ComboLineCtrlC* m_shown; // the line in the slot
    ABL::JobHelperC m_measurementJob;
    OBS::ObserverC m_orientationObserver;
};

} // namespace REF::GPS

#pragma once
// The GNSS difference check page: lines 3 and 4 in the layout of the stake
// mode. Polar: the angle to the design point and the distance. Orthogonal:
// forward or back and right or left, as distances without sign under the
// word that gives the direction. Each carries the marker when the position
// limit is exceeded.
#include "STO_DiffCheck.h"
#include "STO_GPS_StakeoutModel.h"

namespace STO::GPS {

class DiffCheckDialogC : public STO::DiffCheckDialogC {
public:
    DiffCheckDialogC(unsigned long applicationId, StakeoutModelC* model);

    void RefreshControls() override;

protected:
    GUI::ExtendedComboLineCtrlC* CreateLine3() override;
    GUI::ExtendedComboLineCtrlC* CreateLine4() override;

private:
    StakeModeT stakeMode() const;

    StakeoutModelC* m_gpsModel;
};

class DiffCheckControllerC : public STO::DiffCheckControllerC {
public:
    DiffCheckControllerC(GUI::ControllerC* parent, StakeoutModelC* model);
};

} // namespace STO::GPS

#pragma once
// The bull's-eye display of the roads measuring screen: the framework's
// bull's-eye control, whose validity the road model sets while a stake
// set-out runs. The measuring screens attach it to the road model and
// redraw it from the set-out model: the orientation (SV_ORIENT_BEARING),
// the arrow (SV_GUIDE_ANGLE), the point (across, along), the orientation
// point's name.
#include "appframe/ABL_BullsEyeDrawCtrl.h"

namespace WYM {

class SetoutModelC;

class BullsEyeC : public ABL::BullsEyeDrawCtrlC {
public:
    void Redraw(const SetoutModelC& model);
};

} // namespace WYM

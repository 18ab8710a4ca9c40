#pragma once
// The bull's-eye display of the roads measuring screen: the framework's
// bull's-eye control, whose validity the road model sets while a stake
// set-out runs. The measuring screens attach it to the road model and
// redraw it from the set-out model.
#include "appframe/ABL_BullsEyeDrawCtrl.h"

namespace WYM {

class BullsEyeC : public ABL::BullsEyeDrawCtrlC {};

} // namespace WYM

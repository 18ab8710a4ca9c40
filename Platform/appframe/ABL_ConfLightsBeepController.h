#pragma once
// The lights and beep screen: the lights and beep page over its model (the
// survey application base registers it as a screen and a command), CONT
// stores (ABL_ConfigPageController.h).
#include "appframe/ABL_ConfLightsBeepPage.h"
#include "appframe/ABL_ConfigPageController.h"

namespace ABL {

class ConfLightsBeepControllerC : public ConfigPageScreenC<ConfLightsBeepModelC, ConfLightsBeepPageC> {};

} // namespace ABL

#pragma once
// The units screen: the units page over a units model (the survey application
// base registers it; nothing does yet), CONT stores (ABL_ConfigPageController.h).
#include "appframe/ABL_ConfigPageController.h"
#include "appframe/ABL_UnitsFormatsPage.h"

namespace ABL {

class UnitsFormatsControllerC : public ConfigPageScreenC<UnitsFormatsModelC, UnitsFormatsPageC> {};

} // namespace ABL

#pragma once
// The display screen: the display page over its model (the survey
// application base registers its own variant of it), CONT stores
// (ABL_ConfigPageController.h).
#include "appframe/ABL_ConfigDisplayPage.h"
#include "appframe/ABL_ConfigPageController.h"

namespace ABL {

class ConfigDisplayControllerC : public ConfigPageScreenC<ConfigDisplayModelC, ConfigDisplayPageC> {};

} // namespace ABL

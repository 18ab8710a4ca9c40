#include "GBL_ConfigHeightFilter.h"

namespace GBL {

namespace {

constexpr RtmeInFlagPageT PAGE = {0x02, 7578, 5783, 7579, &ConfigRealTimeModeModelC::SetHeightFilterUsed};

} // namespace

ConfigHeightFilterControllerC::ConfigHeightFilterControllerC() : ConfigRtmeInFlagControllerC(PAGE) {}

} // namespace GBL

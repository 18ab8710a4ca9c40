/*
 * Gives the shared flag page its constant record: mask 0x02 (bit 1) and the model setter for it.
 */
#include "GBL_ConfigHeightFilter.h"

namespace GBL {

namespace {

constexpr RtmeInFlagPageT CONFIG_HEIGHT_FILTER_PAGE = {0x02, 7578, 5783, 7579, &ConfigRealTimeModeModelC::SetHeightFilterUsed};

} // namespace

ConfigHeightFilterControllerC::ConfigHeightFilterControllerC() : ConfigRtmeInFlagControllerC(CONFIG_HEIGHT_FILTER_PAGE) {}

} // namespace GBL

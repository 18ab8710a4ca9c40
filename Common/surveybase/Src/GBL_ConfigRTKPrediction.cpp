#include "GBL_ConfigRTKPrediction.h"

namespace GBL {

namespace {

constexpr RtmeInFlagPageT PAGE = {0x01, 7577, 5777, 7576, &ConfigRealTimeModeModelC::SetPredictionUsed};

} // namespace

ConfigRTKPredictionControllerC::ConfigRTKPredictionControllerC() : ConfigRtmeInFlagControllerC(PAGE) {}

} // namespace GBL

/*
 * Hands the shared flag page one constant record, with mask 0x01 and the model setter
 * SetPredictionUsed.
 */
#include "GBL_ConfigRTKPrediction.h"

namespace GBL {

namespace {

constexpr RtmeInFlagPageT CONFIG_RTK_PREDICTION_PAGE = {0x01, 7577, 5777, 7576, &ConfigRealTimeModeModelC::SetPredictionUsed};

} // namespace

ConfigRTKPredictionControllerC::ConfigRTKPredictionControllerC() : ConfigRtmeInFlagControllerC(CONFIG_RTK_PREDICTION_PAGE) {}

} // namespace GBL

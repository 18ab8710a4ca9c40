#pragma once
// The largest residuals of a set of pairs, by kind: the first and second
// ordinates over the pairs used for position, the height over those used
// for height. A pair without residual (NaN, left out of a run) counts for
// none. The point of the largest is the source id of the pair of the
// largest first-ordinate residual when that is strictly the largest, else
// of the second ordinate's when it is not below the first's and strictly
// above the height's, else of the height's.
#include "CVT_ControlPointPair.h"

#include <vector>

namespace DET {

class DetCrdSysModelC;

// Sets the model's three maxima and the point of the largest.
void StoreResidualMaxima(DetCrdSysModelC& model, const std::vector<CVT::ControlPointPairC>& pairs);

} // namespace DET

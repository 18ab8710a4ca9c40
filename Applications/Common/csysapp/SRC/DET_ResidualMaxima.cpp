/*
 * Reduces the destination residuals of a set of control point pairs to three maxima, one running
 * maximum per ordinate, and stores them in the model with the source point id of the largest.
 */
#include "DET_ResidualMaxima.h"

#include "DET_Kinds.h"

#include "DET_DetCrdSysModel.h"

#include "CVT_TransformationControlPoint.h"
#include "SDI_Position.h"

#include <cmath>

namespace DET {

namespace {


// Keeps an absolute value, so a residual of -0.02 counts as 0.02; on a tie the earlier pair stays.
struct MaximumT {
    double value = 0;
    std::size_t index = 0;

    void take(double residual, std::size_t at)
    {
        if (std::fabs(residual) > value) { // NaN is never larger
            value = std::fabs(residual);
            index = at;
        }
    }
};

} // namespace

void StoreResidualMaxima(DetCrdSysModelC& model, const std::vector<CVT::ControlPointPairC>& pairs)
{
    MaximumT ord1;
    MaximumT ord2;
    MaximumT height;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const SDI::CoordinatePointC residual = pairs[i].GetDestinationResidual();
        if ((pairs[i].GetStatus() & USED_FOR_POSITION) != 0) {
            ord1.take(residual.GetOrd1(), i);
            ord2.take(residual.GetOrd2(), i);
        }
        if ((pairs[i].GetStatus() & USED_FOR_HEIGHT) != 0) {
            height.take(residual.GetOrd3(), i);
        }
    }
    model.SetMaxResidualOrd1(ord1.value);
    model.SetMaxResidualOrd2(ord2.value);
    model.SetMaxResidualHeight(height.value);
    if (pairs.empty()) {
        model.SetMaxResidualPointId(StringC());
        return;
    }
    // The height is the fallback: with maxima 0.012, 0.020 and 0.020 neither test below passes and
    // the height's pair is named. If no residual counted, this is pair 0.
    std::size_t largest = height.index;
    if (ord1.value > ord2.value && ord1.value > height.value) {
        largest = ord1.index;
    } else if (!(ord1.value > ord2.value) && ord2.value > height.value) {
        largest = ord2.index;
    }
    model.SetMaxResidualPointId(StringC(pairs[largest].GetSourcePoint().GetPointId()));
}

} // namespace DET

/*
 * Feeds values to the grid and ellipsoidal ordinate calculators and checks the mean, the variance
 * of that mean, and the differences they return. Each value goes in with a target ordinate, a
 * local grid ordinate, a cofactor and a mean error; the mean comes from the target ordinates and
 * the variance from the local ones. The ellipsoidal calculator also picks a longitude shift from
 * its first value, so the order of adding and resetting matters.
 */
#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculator.h"
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculatorEllipsoidal.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace AvrgOrdCalculatorTest {

using namespace ODM;

// With weights in use, a value counts 1 / (cofactor * meanError * meanError). Both factors are
// float, which is why the numpy references build them as float32.
struct ValueT {
    double value;
    float cofactor;
    float meanError;
};

std::unique_ptr<AvrgOrdCalculatorC> calculatorOf(bool ellipsoidal, uint32_t ordinate, bool useWeights)
{
    if (ellipsoidal) {
        return std::make_unique<AvrgOrdCalculatorEllipsoidalC>(ordinate, useWeights);
    }
    return std::make_unique<AvrgOrdCalculatorGridC>(ordinate, useWeights);
}

PositionC positionAt(double ord1, double ord2, double ord3)
{
    return PositionC(CoordinateReferenceSystemC(), CoordinatePointC(ord1, ord2, ord3), CoordinateQualityC(),
                     UndulationMementoC());
}

TEST(AvrgOrdCalculator, WeightedMeansOfOneOrdinate)
{
    struct Case {
        const char* what;
        bool ellipsoidal;
        uint32_t ordinate;
        bool useWeights;
        std::vector<ValueT> values;
        double mean;
        // A tolerance of 0 demands the exact result, as for ordinate 4.
        double tolerance;
    };
    // With weights on, cofactors 1 and 4 give weights 1 and 0.25, so the mean is (10 + 3) / 1.25 =
    // 10.4; with weights off, cofactor 4 is ignored and the mean is 11. Cofactor 4 with mean error
    // 0.5 weighs as much as 1 with 1.
    const Case cases[] = {
        {"fixed weights", false, 1, false, {{10.0, 1, 1}, {12.0, 4, 1}}, 11.0, 1e-12},
        {"cofactors 1 and 4", false, 1, true, {{10.0, 1, 1}, {12.0, 4, 1}}, 10.4, 1e-12},
        {"longitudes across +-pi", true, 2, false, {{3.1, 1, 1}, {-3.12, 1, 1}}, 3.131592653589793, 1e-12},
        {"longitudes near 0", true, 2, false, {{0.1, 1, 1}, {0.2, 1, 1}}, 0.15, 1e-12},
        {"ellipsoidal latitude unshifted", true, 1, false, {{3.1, 1, 1}, {-3.12, 1, 1}}, -0.01, 1e-12},
        {"ordinate 4 answers 0", false, 4, false, {{10.0, 1, 1}, {12.0, 1, 1}}, 0.0, 0.0},
        // python3 -c "import numpy as np; v=np.array([5.02,5.00,4.97,5.01]); m0=np.float32(0.02);
        //   w=1/(np.float32([0.5,1,1.5,1])*m0*m0).astype(float); print(repr(np.average(v,weights=w)))"
        {"numpy, one mean error", false, 3, true,
         {{5.02, 0.5f, 0.02f}, {5.00, 1, 0.02f}, {4.97, 1.5f, 0.02f}, {5.01, 1, 0.02f}}, 5.006428571302354, 1e-12},
        // python3 -c "import numpy as np; v=np.array([-3.0,-3.4,-2.9]); m0=np.float32([1,0.5,2]);
        //   w=1/(np.float32([1,4,2])*m0*m0).astype(float); print(repr(np.average(v,weights=w)))"
        {"numpy, mean errors apart", false, 2, true, {{-3.0, 1, 1}, {-3.4, 4, 0.5f}, {-2.9, 2, 2}}, -3.182352941176471,
         1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The longitude case across pi works in a frame shifted by -pi: 3.1 becomes -0.0416, -3.12
        // becomes -6.2616 and wraps to 0.0216. Their mean -0.01 is shifted back to 3.1316, where a
        // plain average would give -0.01.
        const auto calculator = calculatorOf(c.ellipsoidal, c.ordinate, c.useWeights);
        for (const ValueT& v : c.values) {
            calculator->addValue(v.value, v.value, v.cofactor, v.meanError);
        }
        EXPECT_NEAR(calculator->getMean(), c.mean, c.tolerance);
        // The cached mean is answered again.
        EXPECT_NEAR(calculator->getMean(), c.mean, c.tolerance);
    }
}

TEST(AvrgOrdCalculator, VarianceOfTheMeanInTheLocalGrid)
{
    struct Case {
        const char* what;
        bool useWeights;
        std::vector<ValueT> values;
        double variance;
    };
    // The references follow sum(w * (m - v)^2) / (sum(w) * (n - 1)). One value makes n - 1 zero,
    // so its variance is set at exactly 0, and the relative tolerance below shrinks to 0 with it.
    const Case cases[] = {
        {"one value", true, {{5.02, 0.5f, 0.02f}}, 0.0},
        // python3 -c "import numpy as np; v=np.array([5.02,5.00,4.97,5.01]); m0=np.float32(0.02);
        //   w=1/(np.float32([0.5,1,1.5,1])*m0*m0).astype(float); m=np.average(v,weights=w);
        //   print(repr(np.sum(w*(m-v)**2)/(w.sum()*(v.size-1))))"
        {"numpy, weighted", true, {{5.02, 0.5f, 0.02f}, {5.00, 1, 0.02f}, {4.97, 1.5f, 0.02f}, {5.01, 1, 0.02f}},
         9.33673481478988e-05},
        // python3 -c "import numpy as np; v=np.array([5.02,5.00,4.97,5.01]); print(repr(np.var(v,ddof=1)/v.size))"
        {"numpy, fixed weights", false, {{5.02, 0.5f, 0.02f}, {5.00, 1, 0.02f}, {4.97, 1.5f, 0.02f}, {5.01, 1, 0.02f}},
         0.00011666666666666612},
        // python3 -c "import numpy as np; v=np.array([-3.0,-3.4,-2.9]); m0=np.float32([1,0.5,2]);
        //   w=1/(np.float32([1,4,2])*m0*m0).astype(float); m=np.average(v,weights=w);
        //   print(repr(np.sum(w*(m-v)**2)/(w.sum()*(v.size-1))))"
        {"numpy, mean errors apart", true, {{-3.0, 1, 1}, {-3.4, 4, 0.5f}, {-2.9, 2, 2}}, 0.021314878892733556},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AvrgOrdCalculatorGridC calculator(3, c.useWeights);
        for (const ValueT& v : c.values) {
            // The target value is far off: the variance is taken in the local grid.
            calculator.addValue(v.value + 1000.0, v.value, v.cofactor, v.meanError);
        }
        // The mean carries the 1000 offset of the target ordinates; the variance needs a position
        // in the local frame, so the offset is taken off first.
        const double meanInLocalGrid = calculator.getMean() - 1000.0;
        EXPECT_NEAR(calculator.getVarianceOfMean(positionAt(0.0, 0.0, meanInLocalGrid)), c.variance,
                    c.variance * 1e-9);
    }
}

TEST(AvrgOrdCalculator, EntriesGiveTheirOrdinateAndTakeTheirDifference)
{
    AveragePointListEntryC entry;
    entry.m_oHomoPosition = positionAt(10.0, 20.0, 30.0);
    // The cofactor of ordinate 3 is the last matrix value, here 4, and the mean error is 0.5.
    entry.m_oHomoPosition.setQuality(CoordinateQualityC(0.5f, QMatrixC(1, 0, 0, 2, 0, 4), 7));
    entry.m_oCachePosition = positionAt(1.0, 2.0, 3.0);
    AveragePointListEntryC other;
    other.m_oHomoPosition = positionAt(12.0, 22.0, 33.0);
    other.m_oHomoPosition.setQuality(CoordinateQualityC(0.5f, QMatrixC(1, 0, 0, 2, 0, 1), 7));
    other.m_oCachePosition = positionAt(3.0, 4.0, 6.0);

    // Heights 30 and 33 with weights 1 / (4 * 0.25) and 1 / (1 * 0.25).
    AvrgOrdCalculatorGridC height(3, true);
    height.addEntry(entry);
    height.addEntry(other);
    EXPECT_EQ(height.getCount(), 2u);
    EXPECT_NEAR(height.getMean(), (30.0 * 1.0 + 33.0 * 4.0) / 5.0, 1e-12);
    // In the local grid the values are 3 and 6.
    EXPECT_NEAR(height.getVarianceOfMean(positionAt(0, 0, 5.4)), (1.0 * 2.4 * 2.4 + 4.0 * 0.6 * 0.6) / 5.0, 1e-12);

    AvrgOrdCalculatorGridC east(2, false);
    east.addEntry(entry);
    // The difference is the given position minus the homo position, 21.5 - 20.0 = 1.5, written
    // only to the calculator's own ordinate.
    east.setEntryDifference(positionAt(0.0, 21.5, 0.0), entry);
    EXPECT_DOUBLE_EQ(entry.m_dDiffOrd2, 1.5);
    EXPECT_EQ(entry.m_dDiffOrd1, 0.0);
    EXPECT_EQ(entry.m_dDiffOrd3, 0.0);

    // A reset must drop the sums as well as the count, or 7.0 would be blended with the two
    // heights.
    height.reset();
    EXPECT_EQ(height.getCount(), 0u);
    height.addValue(7.0, 7.0, 1, 1);
    EXPECT_EQ(height.getMean(), 7.0);
}

TEST(AvrgOrdCalculator, LongitudesAcrossPiAreComparedInTheShiftedFrame)
{
    constexpr double kPi = std::numbers::pi;
    AvrgOrdCalculatorEllipsoidalC longitude(2, false);
    longitude.addValue(3.1, 0.0, 1, 1);
    EXPECT_EQ(longitude.getLongitudeShift(), -kPi);
    // In the shifted frame 3.1 is -0.0416 and -3.1 wraps to 0.0416, so the two lie 0.0832 apart
    // and not 6.2.
    EXPECT_NEAR(longitude.difference(3.1, -3.1), -0.083185307179586, 1e-12);
    longitude.reset();
    EXPECT_EQ(longitude.getLongitudeShift(), 0.0);
    EXPECT_EQ(longitude.getCount(), 0u);
    // A new first value chooses the shift again.
    longitude.addValue(-3.0, 0.0, 1, 1);
    EXPECT_EQ(longitude.getLongitudeShift(), kPi);
    // With the shift +pi, -3.0 becomes 0.1416 and 3.0 wraps to -0.1416; their mean 0 is shifted
    // back to -pi.
    longitude.addValue(3.0, 0.0, 1, 1);
    EXPECT_NEAR(longitude.getMean(), -kPi, 1e-12);
    EXPECT_NEAR(longitude.difference(0.2, 0.1), 0.1, 1e-12);

    // The latitude is not shifted.
    AvrgOrdCalculatorEllipsoidalC latitude(1, false);
    latitude.addValue(3.1, 0.0, 1, 1);
    EXPECT_EQ(latitude.getLongitudeShift(), 0.0);
    EXPECT_DOUBLE_EQ(latitude.difference(3.1, -3.1), 6.2);

    // The normalized range includes -pi but not +pi, so both spellings of that meridian give one
    // value.
    EXPECT_EQ(AvrgOrdCalculatorEllipsoidalC::normalizeLongitude(kPi), -kPi);
    EXPECT_EQ(AvrgOrdCalculatorEllipsoidalC::normalizeLongitude(-kPi), -kPi);
    EXPECT_NEAR(AvrgOrdCalculatorEllipsoidalC::normalizeLongitude(-4.0), 2.0 * kPi - 4.0, 1e-15);
}

}  // namespace AvrgOrdCalculatorTest

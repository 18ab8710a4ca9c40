/*
 * Averages longitudes in a frame fixed by the first value: addValue and difference shift into it,
 * getMean shifts back, and reset drops it together with the base's state.
 */
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculatorEllipsoidal.h"

#include <numbers>

namespace ODM {

namespace {
constexpr double kPi = std::numbers::pi;
}

double AvrgOrdCalculatorEllipsoidalC::normalizeLongitude(double x)
{
    if (x >= kPi) {
        return x - 2.0 * kPi;
    }
    if (x < -kPi) {
        return x + 2.0 * kPi;
    }
    return x;
}

void AvrgOrdCalculatorEllipsoidalC::addValue(double value, double localValue, float cofactor, float meanError)
{
    if (isLongitude()) {
        // The shift is chosen on the first value alone; changing it later would mix two frames in
        // one mean.
        if (getCount() == 0) {
            if (value > kPi / 2.0 && value <= kPi) {
                m_dLongitudeShift = -kPi;
            } else if (value >= -kPi && value < -kPi / 2.0) {
                m_dLongitudeShift = kPi;
            }
        }
        // With a first value of 3.1 the shift is -pi: 3.1 becomes about -0.04, and -3.1 becomes
        // about -6.24, which wraps to 0.04.
        value = normalizeLongitude(value + m_dLongitudeShift);
    }
    AvrgOrdCalculatorC::addValue(value, localValue, cofactor, meanError);
}

double AvrgOrdCalculatorEllipsoidalC::getMean()
{
    const double mean = AvrgOrdCalculatorC::getMean();
    return isLongitude() ? normalizeLongitude(mean - m_dLongitudeShift) : mean;
}

double AvrgOrdCalculatorEllipsoidalC::difference(double a, double b) const
{
    if (!isLongitude()) {
        return AvrgOrdCalculatorC::difference(a, b);
    }
    return normalizeLongitude(a + m_dLongitudeShift) - normalizeLongitude(b + m_dLongitudeShift);
}

void AvrgOrdCalculatorEllipsoidalC::reset()
{
    m_dLongitudeShift = 0.0;
    AvrgOrdCalculatorC::reset();
}

}  // namespace ODM

#pragma once
// The mean of an ellipsoidal ordinate. Longitudes (ordinate 2) are averaged
// in a frame shifted by pi when the first value lies beyond +-pi/2, so that
// points on both sides of +-pi lie together; the mean comes back into
// [-pi, pi). Latitudes and heights behave as in the base.
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculator.h"

namespace ODM {

class AvrgOrdCalculatorEllipsoidalC : public AvrgOrdCalculatorC {
public:
    using AvrgOrdCalculatorC::AvrgOrdCalculatorC;

    void addValue(double value, double localValue, float cofactor, float meanError) override;
    double getMean() override;
    double difference(double a, double b) const override;
    void reset() override;

    // One step into [-pi, pi).
    [[nodiscard]] static double normalizeLongitude(double x);
    double getLongitudeShift() const { return m_dLongitudeShift; }

private:
    [[nodiscard]] bool isLongitude() const { return m_eOrdinate == 2; }

    double m_dLongitudeShift = 0.0;
};

}  // namespace ODM

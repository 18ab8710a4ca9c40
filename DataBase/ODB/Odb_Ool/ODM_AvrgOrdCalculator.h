#pragma once
// The weighted mean of one ordinate (1, 2 or 3, the height) over the points
// of an average: for each point its value in the target reference system,
// its value in the local grid frame and a weight, 1 / (q * m0 * m0) from the
// point's cofactor and mean error when weights are used, else 1. It gives
// the mean, the variance of the mean (in the local grid, metres) and each
// point's difference from a result. Another ordinate number makes every
// operation a no-op answering 0.
//
// Grid and cartesian targets use it as it stands; the ellipsoidal one adds
// the handling of longitudes across +-pi.
#include <cstdint>
#include <vector>

namespace ODM {

class AveragePointListEntryC;
class PositionC;

class AvrgOrdCalculatorC {
public:
    AvrgOrdCalculatorC(uint32_t ordinate, bool useWeights) : m_eOrdinate(ordinate), m_bUseWeights(useWeights) {}
    AvrgOrdCalculatorC(const AvrgOrdCalculatorC&) = delete;
    AvrgOrdCalculatorC& operator=(const AvrgOrdCalculatorC&) = delete;
    virtual ~AvrgOrdCalculatorC() = default;

    // The entry's homogenised ordinate, its local grid ordinate (the cache
    // position) and the cofactor and mean error of its homogenised quality.
    virtual void addEntry(const AveragePointListEntryC& entry);
    virtual void addValue(double value, double localValue, float cofactor, float meanError);
    virtual double getMean();
    virtual double difference(double a, double b) const;
    // The entry's difference of this ordinate: the position's minus the
    // entry's homogenised one.
    virtual void setEntryDifference(const PositionC& position, AveragePointListEntryC& entry) const;
    virtual void reset();

    // Sum of weight * (mean - local value)^2 / (W * (n - 1)), the mean taken
    // from `meanInLocalGrid`; 0 below two values.
    [[nodiscard]] double getVarianceOfMean(const PositionC& meanInLocalGrid) const;

    uint32_t getCount() const { return m_ulCount; }
    void setUseWeights(bool useWeights) { m_bUseWeights = useWeights; }
    bool getUseWeights() const { return m_bUseWeights; }

protected:
    [[nodiscard]] bool isValidOrdinate() const { return m_eOrdinate >= 1 && m_eOrdinate <= 3; }
    [[nodiscard]] double ordinateOf(const PositionC& position) const;

    uint32_t m_eOrdinate;

private:
    struct ValueT {
        double weight;
        double value;
        double localValue;
    };

    uint32_t m_ulCount = 0;
    std::vector<ValueT> m_oValues;
    bool m_bUseWeights;
    bool m_bMeanValid = false;
    double m_dMean = 0.0;
};

class AvrgOrdCalculatorGridC : public AvrgOrdCalculatorC {
public:
    using AvrgOrdCalculatorC::AvrgOrdCalculatorC;
};

class AvrgOrdCalculatorCartesianC : public AvrgOrdCalculatorC {
public:
    using AvrgOrdCalculatorC::AvrgOrdCalculatorC;
};

}  // namespace ODM

/*
 * Collects weighted values of one ordinate and reduces them to a mean and to the variance of that
 * mean. Entries come in through addEntry, which picks the ordinate and its cofactor and hands them
 * to addValue; getMean then works on the target system values, getVarianceOfMean on the local grid
 * ones. reset empties the collection for another pass but keeps the ordinate and the weight
 * setting.
 */
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculator.h"

#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"

namespace ODM {

double AvrgOrdCalculatorC::ordinateOf(const PositionC& position) const
{
    const CoordinatePointC& coords = position.getCoords();
    switch (m_eOrdinate) {
    case 1:
        return coords.getOrd1();
    case 2:
        return coords.getOrd2();
    case 3:
        return coords.getOrd3();
    default:
        return 0.0;
    }
}

void AvrgOrdCalculatorC::addEntry(const AveragePointListEntryC& entry)
{
    if (!isValidOrdinate()) {
        addValue(0.0, 0.0, 0.0f, 0.0f);
        return;
    }
    const CoordinateQualityC& quality = entry.m_oHomoPosition.getQuality();
    const QMatrixC& q = quality.getQMatrix();
    const float cofactors[3] = {q.getElem11(), q.getElem22(), q.getElem33()};
    // The check above keeps this index within 0 to 2.
    addValue(ordinateOf(entry.m_oHomoPosition), ordinateOf(entry.m_oCachePosition), cofactors[m_eOrdinate - 1],
             quality.getMeanError());
}

void AvrgOrdCalculatorC::addValue(double value, double localValue, float cofactor, float meanError)
{
    if (!isValidOrdinate()) {
        return;
    }
    // Fixed when the value is added, so setUseWeights affects later values only. Cofactor 4 with
    // mean error 0.25 gives 1 / (4 * 0.0625) = 4.
    const double weight = m_bUseWeights ? 1.0 / static_cast<double>(cofactor * meanError * meanError) : 1.0;
    m_oValues.push_back({weight, value, localValue});
    ++m_ulCount;
    m_bMeanValid = false;
}

double AvrgOrdCalculatorC::getMean()
{
    if (!isValidOrdinate()) {
        return 0.0;
    }
    // The sums are formed once and kept until addValue or reset clears the flag.
    if (!m_bMeanValid) {
        double weights = 0.0;
        double weighted = 0.0;
        for (const ValueT& v : m_oValues) {
            weights += v.weight;
            weighted += v.weight * v.value;
        }
        m_dMean = weighted / weights;
        m_bMeanValid = true;
    }
    return m_dMean;
}

double AvrgOrdCalculatorC::difference(double a, double b) const
{
    return isValidOrdinate() ? a - b : 0.0;
}

void AvrgOrdCalculatorC::setEntryDifference(const PositionC& position, AveragePointListEntryC& entry) const
{
    const double diff = difference(ordinateOf(position), ordinateOf(entry.m_oHomoPosition));
    switch (m_eOrdinate) {
    case 1:
        entry.m_dDiffOrd1 = diff;
        break;
    case 2:
        entry.m_dDiffOrd2 = diff;
        break;
    case 3:
        entry.m_dDiffOrd3 = diff;
        break;
    default:
        break;
    }
}

void AvrgOrdCalculatorC::reset()
{
    m_ulCount = 0;
    m_dMean = 0.0;
    m_bMeanValid = false;
    m_oValues.clear();
}

double AvrgOrdCalculatorC::getVarianceOfMean(const PositionC& meanInLocalGrid) const
{
    if (!isValidOrdinate() || m_oValues.size() < 2) {
        return 0.0;
    }
    // Taken from the caller because getMean answers in the target system, while the deviations
    // here need the local grid.
    const double mean = ordinateOf(meanInLocalGrid);
    double weights = 0.0;
    double sum = 0.0;
    for (const ValueT& v : m_oValues) {
        weights += v.weight;
        sum += v.weight * (mean - v.localValue) * (mean - v.localValue);
    }
    // With unit weights, local values 1 and 3 and mean 2, this is 2 / (2 * 1) = 1.
    return sum / (weights * static_cast<double>(m_oValues.size() - 1));
}

}  // namespace ODM

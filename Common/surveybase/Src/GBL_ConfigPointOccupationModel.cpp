/*
 * Copies the stop criteria that take a loop: the satellite times for the set in force, each
 * quality into both sets.
 */
#include "GBL_ConfigPointOccupationModel.h"

#include <algorithm>
#include <iterator>

namespace GBL {

void ConfigPointOccupationModelC::GetSatellitesTime(uint32_t (&times)[SAT_TIMES]) const
{
    std::copy(std::begin(InForce().satellitesTime), std::end(InForce().satellitesTime), std::begin(times));
}

void ConfigPointOccupationModelC::SetSatellitesTime(const uint32_t (&times)[SAT_TIMES])
{
    for (unsigned i = 0; i < SAT_TIMES; ++i) {
        // A 0 keeps the stored time: {0, 400000, 0, 0, 0} on the defaults changes the second entry
        // alone.
        if (times[i] != 0) {
            InForce().satellitesTime[i] = times[i];
        }
    }
}

void ConfigPointOccupationModelC::SetPositionQuality(double quality)
{
    for (CriteriaT& criteria : m_criteria) {
        criteria.positionQuality = quality;
    }
}

void ConfigPointOccupationModelC::SetHeightQuality(double quality)
{
    for (CriteriaT& criteria : m_criteria) {
        criteria.heightQuality = quality;
    }
}

} // namespace GBL

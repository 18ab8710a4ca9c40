#pragma once
// Storage of the float ambiguity filter (room for 44 states) and of the
// copy of it that the integer search works on.
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <cstdint>

class CCalAmbiguityFloat;

constexpr int AMB_FILTER_MAX_STATES = POS::CAL::FILTER_MAX_STATES;
constexpr int AMB_FILTER_AREA = POS::CAL::FILTER_MAX_AREA;
constexpr int16_t AMB_FILTER_TOO_LARGE = 2832;

class CAmbiguityKalman {
public:
    virtual CCalAmbiguityFloat* GetOwner() { return nullptr; }
    virtual ~CAmbiguityKalman() = default;

    void ResetStorage();
    // Aims the record at this storage for n states and resets it; 2832
    // above 44 states, the record then unchanged.
    [[nodiscard]] int16_t Dimension(POS::CAL::KalmanFilterT* filter, int16_t states);
    double* GetFullCovArea() { return m_adFullCov; }
    // The ambiguity of slot k is state FirstAmbState + k.
    static int16_t FirstAmbState(const POS::CAL::KalmanFilterT& f)
    {
        return static_cast<int16_t>(f.sClocks + f.sPositions + f.sTropos + f.sIonos);
    }
    // Factor, states, row and time of the live filter into the search copy.
    void CopyForSearch(const POS::CAL::KalmanFilterT& live, POS::CAL::KalmanFilterT* target);

private:
    double m_adUD[AMB_FILTER_AREA]{};
    double m_adFullCov[AMB_FILTER_AREA]{};
    // n coefficients and the observed value: one more than the states
    double m_adRow[AMB_FILTER_MAX_STATES + 1]{};
    double m_adInitVar[AMB_FILTER_MAX_STATES]{};
    double m_adProcNoise[AMB_FILTER_MAX_STATES]{};
    POS::CAL::FilterStatsT m_aStats[2]{};
    double m_adSearchUD[AMB_FILTER_AREA]{};
    double m_adSearchRow[AMB_FILTER_MAX_STATES + 1]{};
};

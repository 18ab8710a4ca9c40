#pragma once
// One integer ambiguity search: a consistent copy of the float filter taken
// when the ambiguity task asks for it, the datum (one reference ambiguity
// per frequency constrained), the choice of searched ambiguities, an
// optional inflation of their covariance, the search and its validation in
// one or two passes, partial fixing by leaving satellites out, a subset
// check of an accepted set, and the hand-over to the fixing stage.
#include "Pos/Pos_Cal/CAmbiguityLambda.h"
#include "Pos/Pos_Cal/CAmbiguityTest.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <cstdint>

class CCalAmbiguityFix;
struct AmbiguityPeersT;

namespace BSS::TSK {
class MutexC;
}

constexpr int16_t AMB_SEARCH_WITHDRAWN = 15283;

class CAmbiguityLook {
public:
    virtual ~CAmbiguityLook();
    virtual CCalAmbiguityFix* GetOwner() { return nullptr; }

    // Peers used: shell (lock), index array, float storage, time
    // management, initialisation mode, search, validation, fixing stage.
    void attach(const AmbiguityPeersT* peers) { m_peers = peers; }

    void Init();
    void Cleanup();
    void Reset();
    void ClearSearchCopy();
    void ClearPending() { m_bPending = 0; }
    double GetCopyTime() const { return m_Copy.dTime; }
    // 0 (also when there is nothing to prepare), 15264 (float variance
    // factor rejected) or the lock's failure code.
    [[nodiscard]] int32_t PrepareSearch(const POS::CAL::KalmanFilterT& live, double epochTime, double baseline,
                          const EngineSettingsT& settings, int32_t initMode);
    // 0 when a set was accepted and handed to the fixing stage.
    int16_t RunSearch();
    void FixReference(double epochTime, int16_t slot, double value, const POS::CAL::KalmanFilterT& filter);

    const AmbFixRecordT& result() const { return m_Result; }
    int32_t strategy() const { return m_Settings.m_lSearchCombination; }

private:
    struct GroupT {
        int8_t cSat;
        int16_t asMember[2];
        int16_t sMembers;
    };

    int16_t ambiguities() const;
    void GetVariances(double* variances);
    void InflateCovariance(const double* variances);
    int16_t SearchAndValidate(const double* variancesA, const double* variancesB, bool validate, int32_t type,
                              AmbCandidateT* candidates);
    int16_t SearchStrategy();
    int16_t groups(const double* variances, GroupT* out) const;
    // Groups in the order of leaving out: lowest (3) or weakest (4) first.
    void order(int32_t strategy, const GroupT* groups, int16_t count, GroupT* out) const;
    static void without(const double* variances, const GroupT& group, double* out);
    void defineDatum();

    POS::CAL::KalmanFilterT m_Copy{};
    BSS::TSK::MutexC* m_hLock = nullptr;
    uint8_t m_bBusy = 0;
    uint8_t m_bPending = 0;
    EngineSettingsT m_Settings{};
    AmbFixRecordT m_Result{};
    double m_adSavedCov[POS::CAL::FILTER_MAX_AREA]{};
    double m_dSigma0 = 0.0;
    double m_dEpochTime = 0.0;
    AmbCandidateT m_aCand[4]{};
    AmbCandidateT m_aSubCand[2]{};
    AmbCandidateT m_aBestSubCand[2]{};
    double m_adVar[LAMBDA_MAX]{};
    double m_adSubVar[LAMBDA_MAX]{};
    int16_t m_asReference[2] = {-1, -1}; // datum slots of L1 and L2
    const AmbiguityPeersT* m_peers = nullptr;
};

#pragma once
// Integer least-squares search of the float ambiguities (decorrelation of
// the ambiguity covariance by integer Gauss transformations and
// permutations, sequential conditional enumeration, back-transformation).
// Gives the best and the second-best integer candidate with their squared
// distances in the metric of the ambiguity covariance.
#include <cstdint>

class CCalAmbiguityFix;
class CIndexArray;
struct EngineSettingsT;

namespace POS::CAL {
struct KalmanFilterT;
}

constexpr int LAMBDA_MAX = 24;
constexpr int16_t LAMBDA_SUCCESS = 15281;
constexpr int16_t LAMBDA_TOO_MANY = 2835;
constexpr int16_t LAMBDA_TOO_FEW = 15282;
constexpr int16_t LAMBDA_NOTHING_TO_SEARCH = 15285;
constexpr double LAMBDA_NO_DISTANCE = 1e10;

struct AmbCandidateT {
    double dDistance;
    double adValue[LAMBDA_MAX]; // cycles, filter order
    int16_t sValid;
};

class CAmbiguityLambda {
public:
    virtual CCalAmbiguityFix* GetOwner() { return nullptr; }
    virtual ~CAmbiguityLambda() = default;

    // variances: per ambiguity, below 0.001 holds the ambiguity (the
    // datum and those left out). Slots of the snapshot give the frequency
    // for the half-wave search. out: two records.
    int16_t Search(int16_t firstState, int16_t count, const double* variances, const POS::CAL::KalmanFilterT& filter,
                   const EngineSettingsT& settings, const CIndexArray& index, AmbCandidateT* out);

private:
    struct SearchCandidateT {
        double dDistance;
        double adValue[LAMBDA_MAX];
    };

    bool factorise(int n);
    void reduce(int n);
    void gauss(int n, int row, int column);
    void permute(int n, int j, double delta);
    void enumerate(int n);
    bool backTransform(int n);

    // Work arrays, all in the searched (reduced) dimension. Q = L' D L with
    // L unit lower triangular; L[r][c], r > c.
    double m_adQ[LAMBDA_MAX][LAMBDA_MAX];
    double m_adL[LAMBDA_MAX][LAMBDA_MAX];
    double m_adD[LAMBDA_MAX];
    double m_adFloat[LAMBDA_MAX];
    double m_adZ[LAMBDA_MAX][LAMBDA_MAX];
    double m_adLu[LAMBDA_MAX][LAMBDA_MAX];
    int m_aiPivot[LAMBDA_MAX];
    SearchCandidateT m_aCand[2];
};

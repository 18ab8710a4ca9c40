#pragma once
// The station equations of one centreline, read from the job, and the
// conversions between the continuous distance along the centreline and
// the pair (chainage, scope id). Scope 0 is the section before the first
// equation, scope k the section after the k-th; a stored station s is
// s x 0.0001 m.
//
// Database errors never leave the class: they end the load with no
// equations (handed to the transaction manager's error handling).
#include "WYM_RoadValues.h"

#include <cstdint>
#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace WYM {

struct StationEquationT {
    std::uint16_t scopeId;
    double back;  // metres
    double ahead; // metres
};

// A stationing section.
struct ScopeT {
    std::uint16_t scopeId;
    DoubleC equationBack;  // invalid for scope 0
    DoubleC equationAhead;
    double from;
    double to;
};

class StationEquationC {
public:
    StationEquationC() = default;
    virtual ~StationEquationC() = default;

    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    // False only when no job database is available or the job reports an error.
    [[nodiscard]] bool Load(unsigned long centrelineUniqueId);
    unsigned short GetEquationCount() const { return static_cast<unsigned short>(m_equations.size()); }
    bool HasNoEquations() const { return m_equations.empty(); }
    // From the distance (the chainage without equations), the chainage and scope.
    [[nodiscard]] bool GetChainage(ChainageC& chainage) const;
    // From chainage and scope, corrects the distance (chainage - start station).
    [[nodiscard]] bool GetDistance(ChainageC& chainage) const;
    // Appends the sections whose range holds the chainage.
    [[nodiscard]] bool GetScopes(std::vector<ScopeT>& scopes, const ChainageC& chainage, double start, double end) const;

    // The equations in the job's order; for tests and the layer dump.
    const std::vector<StationEquationT>& GetEquations() const { return m_equations; }

private:
    std::vector<StationEquationT> m_equations;
    ODM::DbDatabaseC* m_database = nullptr;
};

// Metres to the job's stored stations: (x + 0.00005) x 10000, truncated
// toward zero.
std::int32_t ToStoredStation(double metres);
double FromStoredStation(std::int32_t stored);

} // namespace WYM

/*
 * Loads one centreline's station equations from the job and uses them to convert between
 * continuous distance and chainage with scope. Load must run first, since the conversions read
 * only the list it fills and rely on its order along the centreline. Each equation shifts the
 * chainages after it by ahead minus back; one direction adds these shifts, the other takes them
 * off.
 */
#include "WYM_StationEquation.h"

#include "WYM_ConfigContainer.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbRoadStationEquationExtent.h"
#include "appframe/ABL_TransactionManager.h"

#include <algorithm>
#include <cmath>

namespace WYM {

// The added half unit makes truncation round positive values to the nearest unit: 12.34567 gives
// 123457.2 and is stored as 123457.
std::int32_t ToStoredStation(double metres) { return static_cast<std::int32_t>(std::trunc((metres + 0.00005) * 10000)); }

double FromStoredStation(std::int32_t stored) { return stored * 0.0001; }

bool StationEquationC::Load(unsigned long centrelineUniqueId)
{
    m_equations.clear();
    ODM::DbDatabaseC* database = m_database != nullptr ? m_database : ConfigContainerC::Instance()->GetActiveJobDatabase();
    if (database == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbRoadStationEquationExtentC extent(database, true);
        ODM::DbRoadStationEquationIteratorC iterator;
        ODM::DbRoadStationEquationSortCriterionC sort(ODM::SO_Ascending, 1);
        extent.SetupIterator(&sort, iterator);
        // A job without equations is a successful load with an empty list.
        if (!iterator.Not_done()) {
            transaction.Commit();
            return true;
        }
        const ODM::DbFeatureRefC centreline = ODM::DbFeatureExtentC(database, true).CreateRefForUniqueId(centrelineUniqueId);
        ODM::DbRoadStationEquationC pattern;
        pattern.SetCenterline(centreline);
        if (extent.Find(iterator, pattern, &sort, ODM::CT_Equal, nullptr)) {
            for (; iterator.Not_done(); iterator.Advance()) {
                const ODM::DbRoadStationEquationRefC record = iterator.GetElement();
                const ODM::DbFeatureRefC owner = record->GetCenterline();
                // Find only positions the iterator at the first match, so the walk itself must
                // stop at the first record of another centreline.
                if (owner.IsNull() || owner->GetUniqueId() != centrelineUniqueId) {
                    break;
                }
                m_equations.push_back({record->GetStationScopeId(), FromStoredStation(record->GetStationBack()),
                                       FromStoredStation(record->GetStationAhead())});
            }
        }
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        // Drops records read before the error, so a failed load never leaves a partial list.
        m_equations.clear();
        return false;
    }
}

bool StationEquationC::GetChainage(ChainageC& chainage) const
{
    if (m_equations.empty()) {
        return false;
    }
    const double d = chainage.GetDistance().GetDbl();
    // A point exactly on the first equation stays in scope 0, while one exactly on a later
    // equation goes to the scope after it.
    if (d <= m_equations.front().back) {
        chainage.SetChainage(chainage.GetDistance());
        chainage.SetScopeId(0);
        return true;
    }
    double shift = 0.0;
    std::size_t passed = 0;
    // Back values are chainages, so the shift so far is removed before comparing with the
    // distance. With equations 100/200 and 250/300, distance 160 passes both (250 - 100 = 150),
    // giving shift 150, chainage 310 and scope 2.
    do {
        shift += m_equations[passed].ahead - m_equations[passed].back;
        ++passed;
    } while (passed < m_equations.size() && m_equations[passed].back - shift <= d);
    chainage.SetScopeId(static_cast<std::uint16_t>(passed));
    chainage.SetChainage(d + shift);
    return true;
}

// Expects the distance preset to chainage minus start station and corrects it in place. With
// 100/200 and 250/300, chainage 310 in scope 2 goes from 310 to 210 to 160.
bool StationEquationC::GetDistance(ChainageC& chainage) const
{
    const std::size_t n = m_equations.size();
    const std::size_t s = chainage.GetScopeId();
    if (s > n) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    const double c = chainage.GetChainage().GetDbl();
    if (s == 0) {
        if (c <= m_equations.front().back) {
            return true;
        }
        chainage.GetDistance().SetValid(false);
        return false;
    }
    for (std::size_t i = 0; i < s; ++i) {
        const StationEquationT& e = m_equations[i];
        if (c < std::min(e.back, e.ahead)) {
            chainage.GetDistance().SetValid(false);
            return false;
        }
        chainage.GetDistance() += e.back - e.ahead;
    }
    // Equation s ends scope s; the last scope has no upper limit here.
    if (s < n && c > m_equations[s].back) {
        chainage.GetDistance().SetValid(false);
        return false;
    }
    return true;
}

// Where ahead is below back, sections overlap and several can match: with 100/80, chainage 90
// yields scopes 0 and 1. With 100/200, chainage 150 matches none, yet the result is still true.
bool StationEquationC::GetScopes(std::vector<ScopeT>& scopes, const ChainageC& chainage, double start, double end) const
{
    const std::size_t n = m_equations.size();
    if (n == 0) {
        return true;
    }
    const double c = chainage.GetChainage().GetDbl();
    if (c <= m_equations.front().back) {
        scopes.push_back({0, DoubleC(), DoubleC(), start, m_equations.front().back});
    }
    for (std::size_t k = 1; k < n; ++k) {
        const StationEquationT& opening = m_equations[k - 1];
        if (opening.ahead <= c && c <= m_equations[k].back) {
            scopes.push_back({opening.scopeId, DoubleC(opening.back, true), DoubleC(opening.ahead, true), opening.ahead,
                              m_equations[k].back});
        }
    }
    const StationEquationT& last = m_equations.back();
    if (c >= last.ahead) {
        scopes.push_back({last.scopeId, DoubleC(last.back, true), DoubleC(last.ahead, true), last.ahead, end});
    }
    return true;
}

} // namespace WYM

#pragma once
// The points of a job that a filter setting shows, in its order: a cursor
// that stands on the first of them when made.
//
// Decisions of this stand-in:
// - The points are selected when the iterator is made, in the calling
//   task's active transaction or a read transaction of its own; the job
//   database's errors (ODM::DbErrorC) reach the caller. Without a setting
//   the defaults of DMPointFilterSettingC hold.
// - Advance answers false at the last point and stays there, so the
//   current point is always the last one reached; an empty list has a
//   null current point.
// - The flag of the constructor is passed as false by every caller and
//   not looked at.
// - CreateFilterList gives what of a setting the job database selects
//   itself, for a selection of one's own (the stake-out's closest point):
//   the main-point and datum filters, and the sort by point id (null: the
//   job's own order). The list owns its filters and their handles, so a
//   walk over it (GetFirstFilter, GetNextFilter) finds each of them. Points
//   without coordinates and the listed unique ids are left out by the list
//   after its selection.
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class DMPointFilterSettingC;

class PointListIteratorC {
public:
    PointListIteratorC(ODM::DbDatabaseC* database, const DMPointFilterSettingC* setting, bool);

    // The job database's filters and order of `setting` (null: the
    // defaults).
    static void CreateFilterList(std::unique_ptr<ODM::DbTechnicalPointFilterListC>& filters,
                                 std::unique_ptr<ODM::DbTechnicalPointSortCriterionC>& sort,
                                 const DMPointFilterSettingC* setting);

    [[nodiscard]] ODM::DbTechnicalPointRefC GetCurrentPointRef() const;
    [[nodiscard]] bool Advance();
    // Back to the first point.
    void Reset() { m_at = 0; }
    [[nodiscard]] std::size_t GetCount() const { return m_points.size(); }

private:
    std::vector<ODM::DbTechnicalPointRefC> m_points;
    std::size_t m_at = 0;
};

} // namespace ABL

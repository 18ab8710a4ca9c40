#include "appframe/ABL_PointListIterator.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"
#include "SDI_Position.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_TransactionManager.h"

#include <algorithm>

namespace ABL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

// A list that keeps the filters it holds together with their handles. The
// job database gives no handle for a copy an owning list makes, so a walk
// over such a list (GetFirstFilter) would find nothing: this list holds
// the handles themselves, and a caller can walk it and copy what it needs.
class HandleOwningFilterListC : public ODM::DbTechnicalPointFilterListC {
public:
    HandleOwningFilterListC() : DbTechnicalPointFilterListC(false) {}
    template <class FilterT>
    void Append(const FilterT& filter)
    {
        m_held.push_back(std::make_unique<FilterT>(filter));
        AppendFilter(m_held.back().get());
    }

private:
    std::vector<std::unique_ptr<ODM::DbTechnicalPointFilterC>> m_held;
};

// Whether `point` passes what the selection cannot ask the job for.
bool shows(const ODM::DbTechnicalPointC& point, const DMPointFilterSettingC& setting)
{
    if (setting.GetFunctionalityMode() == DMPointFilterSettingC::c_onlyListedReferences) {
        const std::vector<unsigned long>& listed = setting.GetReferencesToShow();
        if (std::find(listed.begin(), listed.end(), point.GetUniqueId()) == listed.end()) {
            return false;
        }
    }
    return !setting.GetNoNonePoints() || point.GetPosition().GetCRS().GetSystemKind() != CrsT::CoordSystemKindT{0};
}

} // namespace

void PointListIteratorC::CreateFilterList(std::unique_ptr<ODM::DbTechnicalPointFilterListC>& filters,
                                          std::unique_ptr<ODM::DbTechnicalPointSortCriterionC>& sort,
                                          const DMPointFilterSettingC* setting)
{
    const DMPointFilterSettingC defaults;
    const DMPointFilterSettingC& wanted = setting != nullptr ? *setting : defaults;
    auto list = std::make_unique<HandleOwningFilterListC>();
    if (wanted.GetMainFilter()) {
        list->Append(ODM::DbTechPointMainPointFilterC());
    }
    const long type = wanted.GetCoordinateType();
    if (type == 0 || type == 1) {
        list->Append(ODM::DbTechPointCoordinateSystemFilterC(
            CrsT(CrsT::CoordSystemKindT{0}, CrsT::GeodeticDatumKindT(type), CrsT::HeightKindT{0}), true, false, true));
    }
    filters = std::move(list);
    sort.reset();
    if (wanted.GetSortOrder() == DMPointFilterSettingC::SORT_BY_POINT_ID) {
        sort = std::make_unique<ODM::DbTechnicalPointSortCriterionC>(ODM::SO_Ascending,
                                                                     ODM::DbTechnicalPointC::SC_PointId);
    }
}

PointListIteratorC::PointListIteratorC(ODM::DbDatabaseC* database, const DMPointFilterSettingC* setting, bool)
{
    const DMPointFilterSettingC defaults;
    const DMPointFilterSettingC& wanted = setting != nullptr ? *setting : defaults;
    std::unique_ptr<ODM::DbTechnicalPointFilterListC> filters;
    std::unique_ptr<ODM::DbTechnicalPointSortCriterionC> sort;
    CreateFilterList(filters, sort, &wanted);

    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbTechnicalPointExtentC points(database, true);
    ODM::DbTechnicalPointIteratorC iterator;
    // A list, even an empty one, leaves deleted points out (no filter at
    // all would select them too).
    points.Select(filters.get(), sort.get(), iterator, nullptr);
    ODM::DbTechnicalPointRefC point;
    while (iterator.Next(point)) {
        if (shows(*point.Ptr(), wanted)) {
            m_points.push_back(point);
        }
    }
    transaction.Commit();
}

ODM::DbTechnicalPointRefC PointListIteratorC::GetCurrentPointRef() const
{
    return m_points.empty() ? ODM::DbTechnicalPointRefC() : m_points[m_at];
}

bool PointListIteratorC::Advance()
{
    if (m_at + 1 >= m_points.size()) {
        return false;
    }
    ++m_at;
    return true;
}

} // namespace ABL

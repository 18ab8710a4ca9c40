#include "appframe/ABL_PointListIterator.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"
#include "SDI_Position.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_TransactionManager.h"

#include <algorithm>
#include <optional>

namespace ABL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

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

PointListIteratorC::PointListIteratorC(ODM::DbDatabaseC* database, const DMPointFilterSettingC* setting, bool)
{
    const DMPointFilterSettingC defaults;
    const DMPointFilterSettingC& wanted = setting != nullptr ? *setting : defaults;

    ODM::DbTechnicalPointFilterListC filters(false);
    ODM::DbTechPointMainPointFilterC main;
    if (wanted.GetMainFilter()) {
        filters.AppendFilter(&main);
    }
    std::optional<ODM::DbTechPointCoordinateSystemFilterC> datum;
    const long type = wanted.GetCoordinateType();
    if (type == 0 || type == 1) {
        datum.emplace(CrsT(CrsT::CoordSystemKindT{0}, CrsT::GeodeticDatumKindT(type), CrsT::HeightKindT{0}), true,
                      false, true);
        filters.AppendFilter(&*datum);
    }
    ODM::DbTechnicalPointSortCriterionC byId(ODM::SO_Ascending, ODM::DbTechnicalPointC::SC_PointId);
    ODM::DbTechnicalPointSortCriterionC* sort =
        wanted.GetSortOrder() == DMPointFilterSettingC::SORT_BY_POINT_ID ? &byId : nullptr;

    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbTechnicalPointExtentC points(database, true);
    ODM::DbTechnicalPointIteratorC iterator;
    // A list, even an empty one, leaves deleted points out (no filter at
    // all would select them too).
    points.Select(&filters, sort, iterator, nullptr);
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

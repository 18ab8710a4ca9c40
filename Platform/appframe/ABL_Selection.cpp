/*
 * Keeps picked points in a vector, oldest first, each beside its unique id. Add reads the id once,
 * so later comparisons need only the stored number.
 */
#include "appframe/ABL_Selection.h"

#include <algorithm>

namespace ABL {

namespace {

uint32_t uniqueIdOf(const ODM::DbTechnicalPointRefC& point)
{
    // Reads through the reference, so the caller must rule out null first.
    return point.GetImpl()->get_object_id().get_unique_id();
}

} // namespace

bool SelectionC::Add(const ODM::DbTechnicalPointRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    const uint32_t id = uniqueIdOf(point);
    // With 4, 7, 9 selected, adding 7 gives 4, 9, 7: no id occurs twice.
    std::erase_if(m_points, [id](const PointT& selected) { return selected.uniqueId == id; });
    m_points.push_back({point, id});
    return true;
}

ODM::DbTechnicalPointRefC SelectionC::GetTechPointRef(long index) const
{
    return index >= 0 && index < GetCount() ? m_points[static_cast<std::size_t>(index)].reference
                                            : ODM::DbTechnicalPointRefC();
}

bool SelectionC::RemoveFirst()
{
    if (m_points.empty()) {
        return false;
    }
    m_points.erase(m_points.begin());
    return true;
}

bool SelectionC::IsSelected(uint32_t uniqueId) const
{
    return std::any_of(m_points.begin(), m_points.end(),
                       [uniqueId](const PointT& selected) { return selected.uniqueId == uniqueId; });
}

} // namespace ABL

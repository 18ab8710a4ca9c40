#pragma once
// The points picked on a map, in pick order: the newest is the last.
//
// Decisions of this stand-in:
// - The selection holds technical point references. Adding a point that
//   is selected already moves it to the end (it is the newest pick again);
//   a null reference is refused.
// - Reference counted: a map's point layers and the pages share it.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "utilkit/UTL_RefCounter.h"

#include <cstdint>
#include <vector>

namespace ABL {

class SelectionC : public UTL::RefCounterC {
public:
    // False for a null reference.
    bool Add(const ODM::DbTechnicalPointRefC& point);
    [[nodiscard]] long GetCount() const { return static_cast<long>(m_points.size()); }
    // Object `index` as a technical point reference; null outside the selection.
    [[nodiscard]] ODM::DbTechnicalPointRefC GetTechPointRef(long index) const;
    // False when the selection is empty.
    bool RemoveFirst();
    void RemoveAll() { m_points.clear(); }
    [[nodiscard]] bool IsSelected(uint32_t uniqueId) const;

private:
    struct PointT {
        ODM::DbTechnicalPointRefC reference;
        uint32_t uniqueId;
    };
    std::vector<PointT> m_points;
};

} // namespace ABL

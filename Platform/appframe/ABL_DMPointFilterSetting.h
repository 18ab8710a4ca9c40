#pragma once
// Which job points a point list shows and in which order: the settings a
// screen gives its point lists, chooser lines and map point layers.
//
// Decisions of this stand-in:
// - Nothing is set at first: every point that is not deleted, of any
//   datum, in the job's own order.
// - SetNoNonePoints(true) leaves out points without coordinates (system
//   kind 0).
// - SetCoordinateType: 0 shows only points in WGS84 (datum kind 0), 1 only
//   points in the local datum (datum kind 1); any other value, or none,
//   points of every datum.
// - SetMainFilter(true) shows of the points of one id only the main point.
// - SetSortOrder: 0 sorts by point id; 4, the lists' default, and every
//   other value keep the job's own order.
// - SetPointFilter: 7, the one value the screens give, shows every kind of
//   point; the value is kept and selects nothing else.
// - SetFunctionalityMode(5) shows only the points whose unique ids
//   SetReferencesToShow listed (a copy of the list, up to its 0); every
//   other mode ignores that list.
#include <vector>

namespace ABL {

class DMPointFilterSettingC {
public:
    enum PointSortOrderT : long { SORT_BY_POINT_ID = 0, SORT_DEFAULT = 4 };
    static constexpr long c_onlyListedReferences = 5;
    static constexpr long c_anyCoordinateType = -1;

    void SetNoNonePoints(bool leaveOut) { m_noNonePoints = leaveOut; }
    [[nodiscard]] bool GetNoNonePoints() const { return m_noNonePoints; }
    void SetSortOrder(long order) { m_sortOrder = order; }
    [[nodiscard]] long GetSortOrder() const { return m_sortOrder; }
    void SetPointFilter(long filter) { m_pointFilter = filter; }
    [[nodiscard]] long GetPointFilter() const { return m_pointFilter; }
    void SetCoordinateType(long type) { m_coordinateType = type; }
    [[nodiscard]] long GetCoordinateType() const { return m_coordinateType; }
    void SetMainFilter(bool mainOnly) { m_mainFilter = mainOnly; }
    [[nodiscard]] bool GetMainFilter() const { return m_mainFilter; }
    // `references` ends with a 0; null empties the list.
    void SetReferencesToShow(const unsigned long* references);
    [[nodiscard]] const std::vector<unsigned long>& GetReferencesToShow() const { return m_references; }
    void SetFunctionalityMode(long mode) { m_functionalityMode = mode; }
    [[nodiscard]] long GetFunctionalityMode() const { return m_functionalityMode; }

private:
    bool m_noNonePoints = false;
    long m_sortOrder = SORT_DEFAULT;
    long m_pointFilter = 7;
    long m_coordinateType = c_anyCoordinateType;
    bool m_mainFilter = false;
    std::vector<unsigned long> m_references;
    long m_functionalityMode = 0;
};

} // namespace ABL

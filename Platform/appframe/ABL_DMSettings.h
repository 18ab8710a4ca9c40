#pragma once
// What a point chooser line or the point list screen is set up with: the
// point filter (which points, in which order) and how the list is shown.
//
// Decisions of this stand-in:
// - The settings hold their own copy of the filter, changed through
//   GetPointFilterSetting (or replaced with SetPointFilterSetting); lines
//   and screens copy the settings they are given, so the caller keeps its
//   object.
// - The functionality mode and the page view are kept for the screens
//   that read them: the framework's point list has one page and one way of
//   choosing, so it shows the same whatever they hold (the callers give
//   mode 2 and page view 9).
#include "appframe/ABL_DMPointFilterSetting.h"

namespace ABL {

class DMSettingsC {
public:
    using PointSortOrderT = DMPointFilterSettingC::PointSortOrderT;

    DMPointFilterSettingC& GetPointFilterSetting() { return m_filter; }
    [[nodiscard]] const DMPointFilterSettingC& GetPointFilterSetting() const { return m_filter; }
    void SetPointFilterSetting(const DMPointFilterSettingC& filter) { m_filter = filter; }
    void SetFunctionalityMode(long mode) { m_functionalityMode = mode; }
    [[nodiscard]] long GetFunctionalityMode() const { return m_functionalityMode; }
    void SetPageView(long view) { m_pageView = view; }
    [[nodiscard]] long GetPageView() const { return m_pageView; }

private:
    DMPointFilterSettingC m_filter;
    long m_functionalityMode = 0;
    long m_pageView = 0;
};

} // namespace ABL

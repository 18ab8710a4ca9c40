#pragma once
// A map layer of a job's points: each point a small circle with its point
// id beside it; picked points are marked in the map's selection.
//
// Decisions of this stand-in:
// - The points are those the filter setting lists (PointListIteratorC),
//   placed through their WGS84 position (DBCommonFunctionsC::
//   MapTechPoint2GeoPoint) converted into the layer's spatial reference;
//   a point that has no such position is left off. They are read from the
//   job when the layer is drawn or its extent asked, in the task's active
//   transaction or a read transaction of the layer's own. A job error
//   leaves the layer empty and is logged with its reason.
// - The circle in the symbol colour, the id in the text colour; a
//   selected point's id is written in white on a box of the inverse text
//   colour (LayerLookC). The station icon flag is kept for the pages:
//   every point is drawn alike.
// - A selectable layer's points can be picked on the map (MapDialogC).
//   The selection is the layer's own until the layer joins a map dialog,
//   which gives it the map's one selection. A copy shares the selection.
#include "appframe/ABL_LayerLook.h"
#include "appframe/ABL_Selection.h"
#include "appframe/ABL_SurveyLayer.h"
#include "utilkit/String.h"

#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <vector>

namespace ABL {

class SurveyPointLayerC : public SurveyLayerC, public LayerLookC {
public:
    // A point as the layer shows it.
    struct ShownPointT {
        ODM::DbTechnicalPointRefC reference;
        uint32_t uniqueId = 0;
        StringC pointId;
        GUI::MapPointT at;
    };

    SurveyPointLayerC(ODM::DbDatabaseC* database, DMPointFilterSettingC* setting, long layerId = 0);
    SurveyPointLayerC(const SurveyPointLayerC& other) = default;

    void ShowStationIcon(bool show) { m_stationIcon = show; }
    [[nodiscard]] bool IsStationIconShown() const { return m_stationIcon; }

    [[nodiscard]] SelectionC* GetSelection() const { return m_selection.Get(); }
    void SetSelection(SelectionC* selection) { m_selection = selection; }

    // The points of the job as shown now (read afresh).
    [[nodiscard]] const std::vector<ShownPointT>& GetShownPoints() const;
    // The extent of the points the last drawing (or GetShownPoints) found,
    // without reading the job again.
    [[nodiscard]] GUI::MapExtentT GetLastShownExtent() const;

    GUI::MapExtentT GetExtent() const override;
    void Draw(GUI::MapDialogC& map) override;

private:
    bool m_stationIcon = true;
    GMP::RefCountPtrC<SelectionC> m_selection;
    mutable std::vector<ShownPointT> m_shown;
};

} // namespace ABL

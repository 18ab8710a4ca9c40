#pragma once
// The framework's map page: the toolkit's map frame with the job's
// standard layers, the map's selection and the subject that reports picks.
//
// Decisions of this stand-in:
// - Its own layers, in drawing order, with their layer ids: features (2),
//   survey points (1), track (3), graphics (4), static graphics (5, scale
//   bar and north arrow shown). Layers added later (AddLayer) are drawn
//   above them.
// - The map frame: points are kept as WGS84 longitude and latitude and
//   drawn in the map's working grid, a transverse Mercator laid at the
//   centre of the job's points (GMP::ProjectionHelperC::
//   CreateProjectedCoordinateSystem): the map view's spatial reference,
//   laid by SetDatabase when the view has none yet, or by the first
//   painting after the job got positioned points (a job without them, or
//   none, leaves it unset and the map draws the coordinates as they are);
//   laid at a painting, the map shows its full extent again, since what
//   it showed was in those coordinates. Every layer that joins the map
//   without a spatial reference gets the view's.
// - The selection is one for the whole map: every survey point layer that
//   joins the map shares it.
// - Picking by keys: the cursor keys move a cross from point to point over
//   the points of the selectable survey point layers (right and down to the
//   next, left and up to the previous, in drawing order, round at the
//   ends; the first key to the first or last point); ENTER picks the point
//   under the cross: it becomes the newest of the selection and the
//   subject notifies EV_Selection with parameter 0 after the map was
//   redrawn. Pages that notify the subject themselves may pass c_noRedraw
//   (2): the map is not to be redrawn.
// - Fit shows the full extent of the layers that do not ignore theirs and
//   keeps it when layers change; SetInitialRect goes back to following the
//   full extent. Zoom(factor) scales the shown extent about its centre.
// - The map model is the controller's model: the dialog holds a count of
//   it while it lives. ConfigTouchIcon1 takes over the command of the map's
//   first touch icon (of any icon type); the toolkit gives pages no
//   touches, so it is kept until the dialog ends.
#include "appframe/ABL_FeatureLayer.h"
#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_StaticGraphicsLayer.h"
#include "appframe/ABL_SurveyPointLayer.h"
#include "appframe/ABL_TrackLayer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_MapDialog.h"
#include "uikit/GUI_Model.h"
#include "utilkit/UTL_Command.h"

#include <memory>

namespace ABL {

class MapDialogC : public GUI::MapDialogC {
public:
    enum LayerIdT : long { LI_SurveyPoints = 1, LI_Features = 2, LI_Track = 3, LI_Graphics = 4, LI_StaticGraphics = 5 };
    enum EventT : unsigned short { EV_Selection = 1 };
    static constexpr unsigned long c_noRedraw = 2;

    explicit MapDialogC(GUI::ModelC* mapModel = nullptr);

    void SetDatabase(ODM::DbDatabaseC* database);
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_surveyPoints->GetDatabase(); }

    [[nodiscard]] GMP::RefCountPtrC<SurveyPointLayerC> GetSurveyPointLayer() const { return m_surveyPoints; }
    [[nodiscard]] GMP::RefCountPtrC<FeatureLayerC> GetFeatureLayer() const { return m_features; }
    [[nodiscard]] GMP::RefCountPtrC<TrackLayerC> GetTrackLayer() const { return m_track; }
    [[nodiscard]] GMP::RefCountPtrC<GraphicsLayerC> GetGraphicsLayer() const { return m_graphics; }
    [[nodiscard]] GMP::RefCountPtrC<StaticGraphicsLayerC> GetStaticGraphicsLayer() const { return m_static; }

    // A layer joins the map (above the others): the view's spatial
    // reference when it has none, the map's selection for a survey point
    // layer. False for null or a layer of the map already.
    bool AddLayer(GUI::LayerC* layer);
    [[nodiscard]] SelectionC* GetSelection() const { return m_selection.Get(); }
    [[nodiscard]] OBS::SubjectC& GetSubject() { return m_subject; }

    void Fit();
    void SetInitialRect();
    void Zoom(double factor);
    void ConfigTouchIcon1(int iconType, UTL::CommandI* command);

    bool OnKeyPress(char16_t key, bool pressed) override;
    void Draw() override;
    void Paint(GUI::CanvasC& canvas, const GUI::RectT& body) override;

private:
    // Lays the working grid at the centre of the points' geographic
    // extent; false while there are none.
    bool LayGrid(const GUI::MapExtentT& geographic);
    // The points the cross can stand on, in drawing order.
    [[nodiscard]] std::vector<SurveyPointLayerC::ShownPointT> PickablePoints() const;
    void MoveCross(const std::vector<SurveyPointLayerC::ShownPointT>& points, int step);
    void Pick(const std::vector<SurveyPointLayerC::ShownPointT>& points);

    GMP::RefCountPtrC<GUI::ModelC> m_model;
    GMP::RefCountPtrC<SelectionC> m_selection;
    GMP::RefCountPtrC<FeatureLayerC> m_features;
    GMP::RefCountPtrC<SurveyPointLayerC> m_surveyPoints;
    GMP::RefCountPtrC<TrackLayerC> m_track;
    GMP::RefCountPtrC<GraphicsLayerC> m_graphics;
    GMP::RefCountPtrC<StaticGraphicsLayerC> m_static;
    OBS::SubjectC m_subject;
    std::unique_ptr<UTL::CommandI> m_touchIcon1;
    // The point under the cross, by unique id (0: no cross).
    uint32_t m_cross = 0;
    GUI::MapPointT m_crossAt;
};

} // namespace ABL

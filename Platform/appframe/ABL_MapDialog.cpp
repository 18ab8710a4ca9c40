/*
 * Builds the map page from five layers and lets the user pick survey points with a key-driven
 * cross. The working grid is laid once, at the first positioned points found, either when a job is
 * set or after a first drawing in geographic coordinates. Layers without a reference of their own
 * then take that grid. Cursor keys move the cross through the points last shown, and ENTER adds
 * the point under it to the selection and tells the subject's observers. The cross is remembered
 * by point id, with 0 meaning none.
 */
#include "appframe/ABL_MapDialog.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"

#include "GMP_Envelope.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

#include <algorithm>

namespace ABL {

// The selection has to exist before the layers join, because AddLayer hands it to the survey point
// layer. No grid is laid yet at this stage.
MapDialogC::MapDialogC(GUI::ModelC* mapModel)
    : m_model(mapModel), m_selection(new SelectionC()), m_features(new FeatureLayerC(nullptr, LI_Features)),
      m_surveyPoints(new SurveyPointLayerC(nullptr, nullptr, LI_SurveyPoints)), m_track(new TrackLayerC(LI_Track)),
      m_graphics(new GraphicsLayerC(LI_Graphics)), m_static(new StaticGraphicsLayerC(LI_StaticGraphics))
{
    m_static->ShowScaleBar(true);
    m_static->ShowNorthArrow(true);
    for (GUI::LayerC* layer : std::initializer_list<GUI::LayerC*>{m_features.Get(), m_surveyPoints.Get(), m_track.Get(),
                                                                 m_graphics.Get(), m_static.Get()}) {
        (void)AddLayer(layer); // a fresh layer of a fresh map always joins
    }
}

void MapDialogC::SetDatabase(ODM::DbDatabaseC* database)
{
    m_surveyPoints->SetDatabase(database);
    m_features->SetDatabase(database);
    // A grid once laid is kept when another job is set, so only the first positioned points decide
    // it.
    if (!GetMapView()->GetSpatialReference()) {
        (void)LayGrid(m_surveyPoints->GetExtent()); // none yet without positioned points
    }
    RedrawChanges();
}

// Lays a projected grid around a geographic extent. Every check comes before the first change, so
// a false leaves the view and its layers as they were.
bool MapDialogC::LayGrid(const GUI::MapExtentT& geographic)
{
    if (!geographic.valid) {
        return false;
    }
    GMP::EnvelopeC area(new GMP::GeographicCoordinateSystemC());
    area.SetXYCoords(geographic.minX, geographic.minY, geographic.maxX, geographic.maxY);
    GUI::SpatialReferencePtrT grid;
    if (GMP::Failed(GMP::ProjectionHelperC::CreateProjectedCoordinateSystem(area, grid)) || !grid) {
        return false;
    }
    GUI::MapViewC* view = GetMapView();
    view->SetSpatialReference(grid);
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        // A layer that brought its own reference keeps it; the others draw in the view's grid from
        // now on.
        if (!view->GetLayer(i)->GetSpatialReference()) {
            view->GetLayer(i)->SetSpatialReference(grid);
        }
    }
    return true;
}

void MapDialogC::Paint(GUI::CanvasC& canvas, const GUI::RectT& body)
{
    GUI::MapDialogC::Paint(canvas, body);
    // Without a working grid the point layer has no reference and its points
    // came as longitude and latitude: once that drawing found some, the grid
    // is laid at them and the map drawn anew in it. A job without positioned
    // points is read once per drawing, by the drawing.
    if (GetMapView()->GetSpatialReference() || !LayGrid(m_surveyPoints->GetLastShownExtent())) {
        // The usual way out: with a grid the first drawing stands, and without usable points there
        // is nothing to lay one at. As LayGrid sets the view's reference, the second drawing below
        // happens once and later paints end here.
        return;
    }
    GetMapView()->SetFilterExtent({}, false); // the extent shown was in geographic coordinates
    // Wipes the first drawing, which would otherwise show through under the second.
    canvas.FillRect(body, GUI::CanvasC::WHITE);
    GUI::MapDialogC::Paint(canvas, body);
}

bool MapDialogC::AddLayer(GUI::LayerC* layer)
{
    GUI::MapViewC* view = GetMapView();
    if (layer == nullptr || !view->AddLayer(layer)) {
        return false;
    }
    // Before the grid is laid this passes on an empty reference, and LayGrid fills it in later. A
    // layer added afterwards gets the grid here.
    if (!layer->GetSpatialReference()) {
        layer->SetSpatialReference(view->GetSpatialReference());
    }
    // Every survey point layer shares the map's one selection, including layers that a screen
    // adds.
    if (auto* points = dynamic_cast<SurveyPointLayerC*>(layer)) {
        points->SetSelection(m_selection.Get());
    }
    return true;
}

void MapDialogC::Fit()
{
    GetMapView()->SetFilterExtent(GetMapView()->GetFullExtent(), true);
}

void MapDialogC::SetInitialRect()
{
    GetMapView()->SetFilterExtent({}, true);
}

void MapDialogC::Zoom(double factor)
{
    const GUI::MapExtentT shown = GetMapView()->GetFilterExtent();
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    // Without a valid shown extent there is no centre to zoom about.
    if (!shown.valid || !(factor > 0.0)) {
        return;
    }
    // The centre stays and the half sizes are scaled: X from 100 to 300 with factor 0.5 gives
    // centre 200 and half width 50, so 150 to 250.
    const double halfWidth = (shown.maxX - shown.minX) / 2 * factor;
    const double halfHeight = (shown.maxY - shown.minY) / 2 * factor;
    const double x = (shown.minX + shown.maxX) / 2, y = (shown.minY + shown.maxY) / 2;
    GetMapView()->SetFilterExtent({x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight, true}, true);
}

void MapDialogC::ConfigTouchIcon1(int /*iconType*/, UTL::CommandI* command)
{
    // Takes ownership of the command and releases the one set before; null just clears it.
    m_touchIcon1.reset(command);
}

std::vector<SurveyPointLayerC::ShownPointT> MapDialogC::PickablePoints() const
{
    std::vector<SurveyPointLayerC::ShownPointT> points;
    const GUI::MapViewC* view = GetMapView();
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        const auto* layer = dynamic_cast<const SurveyPointLayerC*>(view->GetLayer(i));
        // Points of layers that are not selectable stay out, so the cross cannot land on them. The
        // result follows layer order, which is also the order the cross steps through.
        if (layer != nullptr && layer->IsSelectable()) {
            const std::vector<SurveyPointLayerC::ShownPointT>& shown = layer->GetShownPoints();
            points.insert(points.end(), shown.begin(), shown.end());
        }
    }
    return points;
}

// Needs at least one point, which OnKeyPress checks: an empty list would mean a division by zero
// in the modulo and an index out of range.
void MapDialogC::MoveCross(const std::vector<SurveyPointLayerC::ShownPointT>& points, int step)
{
    const auto count = static_cast<long>(points.size());
    const auto at = std::find_if(points.begin(), points.end(),
                                 [this](const SurveyPointLayerC::ShownPointT& point) { return point.uniqueId == m_cross; });
    long index = 0;
    // There is no cross yet, or its point is no longer shown: a forward step starts at the first
    // point, a backward one at the last.
    if (at == points.end()) {
        index = step > 0 ? 0 : count - 1;
    } else {
        // Adding count keeps the sum from going negative. With 5 points, a step back from index 0
        // gives (0 - 1 + 5) % 5 = 4, and a step on from index 4 gives 10 % 5 = 0.
        index = ((at - points.begin()) + step + count) % count;
    }
    m_cross = points[static_cast<std::size_t>(index)].uniqueId;
    m_crossAt = points[static_cast<std::size_t>(index)].at;
    RedrawChanges();
}

void MapDialogC::Pick(const std::vector<SurveyPointLayerC::ShownPointT>& points)
{
    for (const SurveyPointLayerC::ShownPointT& point : points) {
        // If the cross's point is no longer among those shown, the loop ends without a selection
        // or an event.
        if (point.uniqueId == m_cross) {
            (void)m_selection->Add(point.reference); // a shown point is never a null reference
            RedrawChanges();
            m_subject.Notify(EV_Selection, 0);
            return;
        }
    }
}

// Returns true to pass the key on and false once the map has used it. ENTER leaves step at 0,
// which is how picking is told from moving below.
bool MapDialogC::OnKeyPress(char16_t key, bool pressed)
{
    int step = 0;
    switch (key) {
    case GUI::KEY_CURSOR_RIGHT:
    case GUI::KEY_CURSOR_DOWN:
        step = 1;
        break;
    case GUI::KEY_CURSOR_LEFT:
    case GUI::KEY_CURSOR_UP:
        step = -1;
        break;
    case GUI::KEY_ENTER:
        break;
    default:
        return true;
    }
    // Only the press acts; acting on the release too would move the cross twice for one keystroke.
    if (!pressed) {
        return true;
    }
    // Keys of a map without points to pick pass on.
    const std::vector<SurveyPointLayerC::ShownPointT> points = PickablePoints();
    if (points.empty()) {
        return true;
    }
    if (step != 0) {
        MoveCross(points, step);
    } else {
        Pick(points);
    }
    return false;
}

void MapDialogC::Draw()
{
    if (m_cross == 0) {
        return;
    }
    constexpr GUI::ColorT black{0, 0, 0};
    constexpr int c_arm = 6;
    // The cross is kept in map coordinates and converted at each drawing, so it stays on its point
    // after a zoom. The arms have a fixed screen size: a centre at 100 gives a line from 94 to
    // 106.
    const GUI::PointT centre = ToScreen(m_crossAt);
    LineAt({centre.x - c_arm, centre.y}, {centre.x + c_arm, centre.y}, black);
    LineAt({centre.x, centre.y - c_arm}, {centre.x, centre.y + c_arm}, black);
}

} // namespace ABL

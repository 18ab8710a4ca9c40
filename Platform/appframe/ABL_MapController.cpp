/*
 * Runs a map screen around one map page, which is made here, handed over as dialog 1 or left in a
 * tabbed dialog. All these ways meet in TakeMapPage, which gives the page the stored keys and
 * attaches the observer. From then on key presses go through m_mapKeys to the OnMap handlers, and
 * page events through MapEvent to OnEventArrived. Once there is a page, no other is accepted. The
 * screen's own view is a single object that the layers point to, so they must let go of it before
 * the controller dies.
 */
#include "appframe/ABL_MapController.h"

#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MapConfig.h"

#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "SDI_Position.h"

#include <cmath>

#include <memory>

namespace ABL {

namespace {

constexpr unsigned short TOK_FIT = 4765;
constexpr unsigned short TOK_ZOOM_IN = 7029;
constexpr unsigned short TOK_ZOOM_OUT = 7030;
constexpr unsigned short TOK_REDRAW = 7031;
constexpr double c_zoomStep = 2.0;

} // namespace

MapControllerC::MapControllerC(long kind, ODM::DbDatabaseC* database, GUI::ControllerC* parent, unsigned long flags)
    : m_kind(kind), m_flags(flags), m_parent(parent), m_job(database),
      m_observer(&MapControllerC::MapEvent, this)
{
    // Stored without a receiver, because there is no page yet: TakeMapPage later sends each entry
    // through SetMapFunctionKey, which adds it.
    m_keys[GUI::FK_F2] = FKDef(0, TOK_ZOOM_IN);
    m_keys[GUI::FK_SHF2] = FKDef(0, TOK_ZOOM_OUT);
    m_keys[GUI::FK_SHF4] = FKDef(0, TOK_FIT);
    m_keys[GUI::FK_SHF5] = FKDef(0, TOK_REDRAW);
}

// Both steps must come before the members are destroyed: layers are reference counted and may
// outlive m_view.
MapControllerC::~MapControllerC()
{
    UseTrafo(false); // the layers draw through no view of this controller any more
    m_observer.Detach();
}

void MapControllerC::OnInitController()
{
    if (m_mapDialog == nullptr) {
        auto page = std::make_unique<MapDialogC>(GetMapModel());
        // Fails when AddDialog refuses the page, as with a screen that has its own dialog 1. The
        // unique_ptr then destroys the page and m_mapDialog stays null.
        if (SetMapDialog(page.get())) {
            (void)page.release(); // the controller's dialog now
        }
    }
    if (m_mapDialog != nullptr) {
        if (m_job.GetDatabase() == nullptr) {
            // Without a measurement job the map stays empty (AppSystemInfoC says why).
            (void)m_job.Open(JobHelperC::USAGE_MEAS_JOB);
        }
        // Reached for a page set earlier as well, so that page gets its job here too.
        m_mapDialog->SetDatabase(m_job.GetDatabase());
    }
    if (!m_mapIsPage) {
        // the map page, or the screen's own dialog 1 when that left no room for a map
        (void)SetActiveDialog(c_mapDialogId, true); // there is a dialog 1 either way
    }
}

bool MapControllerC::SetMapDialog(MapDialogC* dialog)
{
    // AddDialog stands last so that it runs just for a page that can be used. After a false the
    // page still belongs to the caller.
    if (dialog == nullptr || m_mapDialog != nullptr || !AddDialog(c_mapDialogId, dialog, true)) {
        return false;
    }
    TakeMapPage(dialog);
    return true;
}

bool MapControllerC::SetMapPage(MapDialogC* page)
{
    if (page == nullptr || m_mapDialog != nullptr) {
        return false;
    }
    m_mapIsPage = true;
    TakeMapPage(page);
    return true;
}

void MapControllerC::TakeMapPage(MapDialogC* page)
{
    // Set before the loop, since SetMapFunctionKey passes a key on to the page only when this
    // pointer is set.
    m_mapDialog = page;
    for (int index = 0; index < GUI::FK_COUNT; ++index) {
        SetMapFunctionKey(index, m_keys[static_cast<std::size_t>(index)]);
    }
    m_observer.Attach(&page->GetSubject());
}

void MapControllerC::SetMapFunctionKey(int index, const FKDef& definition)
{
    if (index < 0 || index >= GUI::FK_COUNT) {
        return;
    }
    // Copied first, because TakeMapPage passes in the same m_keys entry that is overwritten below.
    // A receiver set by the caller is replaced.
    FKDef key = definition;
    key.poReceiver = &m_mapKeys;
    m_keys[static_cast<std::size_t>(index)] = key;
    if (m_mapDialog != nullptr) {
        m_mapDialog->SetFunctionKey(static_cast<GUI::FncKeys>(index), key);
    }
}

void MapControllerC::HideMapFunctionKeys(int index)
{
    // The empty definition also replaces the stored one, so a key hidden before the page exists
    // stays off once it does.
    SetMapFunctionKey(index, FKDef());
}

void MapControllerC::OnMapF2Pressed()
{
    if (m_mapDialog != nullptr) {
        // The factor is 1 / 2 = 0.5, so a shown width of 200 becomes 100.
        m_mapDialog->Zoom(1 / c_zoomStep);
    }
}

void MapControllerC::OnMapSHF2Pressed()
{
    if (m_mapDialog != nullptr) {
        m_mapDialog->Zoom(c_zoomStep);
    }
}

void MapControllerC::OnMapSHF4Pressed()
{
    if (m_mapDialog != nullptr) {
        m_mapDialog->Fit();
    }
}

void MapControllerC::OnMapSHF5Pressed()
{
    DrawSelected();
}

void MapControllerC::OnEventArrived(unsigned short event, unsigned long param)
{
    if (event == MapDialogC::EV_Selection && param != MapDialogC::c_noRedraw) {
        DrawSelected();
    }
}

bool MapControllerC::AddLayer(const GMP::RefCountPtrC<GUI::LayerC>& layer)
{
    return m_mapDialog != nullptr && m_mapDialog->AddLayer(layer.Get());
}

SelectionC* MapControllerC::GetSelection() const
{
    return m_mapDialog != nullptr ? m_mapDialog->GetSelection() : nullptr;
}

void MapControllerC::DrawSelected()
{
    if (m_mapDialog != nullptr) {
        (void)m_mapDialog->RedrawChanges(); // always 0: the repaint is only asked for
    }
}

void MapControllerC::ShowTrackingObjects(std::initializer_list<long> ids, bool visible)
{
    if (m_mapDialog == nullptr || !m_mapDialog->GetTrackLayer()) {
        return;
    }
    const GMP::RefCountPtrC<TrackLayerC> track = m_mapDialog->GetTrackLayer();
    for (const long id : ids) {
        (void)track->ShowTrackingObject(id, visible); // -1 for one not on the map yet
    }
    if (!visible) {
        DrawSelected();
    }
}

OBS::SubjectC* MapControllerC::GetDlgSubject() const
{
    return m_mapDialog != nullptr ? &m_mapDialog->GetSubject() : nullptr;
}

bool MapControllerC::SetConfigManuallyToLocalGrid()
{
    // Compared before the set, since afterwards the two would be equal.
    const bool changed = MapConfigC::GetDatumView() != MapConfigC::DV_LocalGrid;
    (void)MapConfigC::SetDatumView(MapConfigC::DV_LocalGrid); // a value it takes
    return changed;
}

void MapControllerC::SetConfigManuallyToWGS84()
{
    (void)MapConfigC::SetDatumView(MapConfigC::DV_WGS84); // a value it takes
}

bool MapControllerC::SetTrafo(const GMP::TransformationC& trafo)
{
    if (m_mapDialog == nullptr) {
        return false;
    }
    // The layers point to m_view, so a new transformation reaches them without setting it on each
    // again; just the fit has to follow. While the view is not in use, it is only stored for
    // UseTrafo(true).
    m_view.trafo = trafo;
    if (m_trafoUsed) {
        m_mapDialog->Fit();
    }
    return true;
}

void MapControllerC::UseTrafo(bool use)
{
    // Without a page the request is not remembered: the flag becomes false, and UseTrafo(true)
    // must be called again once there is one. With a page the state is unchanged, and returning
    // here spares the user's zoom from a new fit.
    if (m_mapDialog == nullptr || use == m_trafoUsed) {
        m_trafoUsed = use && m_mapDialog != nullptr;
        return;
    }
    m_trafoUsed = use;
    GUI::MapViewC* view = m_mapDialog->GetMapView();
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        view->GetLayer(i)->SetViewTransform(use ? &m_view : nullptr);
    }
    m_mapDialog->Fit();
}

bool MapControllerC::TrafoViewC::ToView(double x, double y, double z, const GUI::SpatialReferencePtrT& reference,
                                        GUI::MapPointT& out) const
{
    GMP::Point3DC grid(x, y, z);
    if (reference && reference->GetType() == GMP::SpatialReferenceC::eGeographic) {
        // Longitude and latitude in radians with the ellipsoidal height:
        // into the job's grid.
        SDI::PositionC local;
        if (!DBCommonFunctionsC::MapGeoPoint2GridPosition(x, y, z, local)) {
            return false; // no grid for it: off the map
        }
        // The local position has northing as its first ordinate and the view wants easting in X,
        // hence the swap.
        grid.SetCoords(local.GetCoords().GetOrd2(), local.GetCoords().GetOrd1(), local.GetCoords().GetOrd3());
    }
    // A missing height (NaN) would spread through the transformation, and a NaN distance compares
    // false with the slice limit, so the point would pass with useless coordinates.
    if (std::isnan(grid.GetZ())) {
        grid.SetZ(0.0);
    }
    GMP::Point3DC viewed(grid);
    // With a slice width of 100, a point 50 from the plane on either side is still shown and one
    // at 50.1 is left off.
    if (GMP::Failed(trafo.Transform(1, &grid, &viewed)) || std::fabs(viewed.GetZ()) > sliceWidth / 2.0) {
        return false;
    }
    out = {viewed.GetX(), viewed.GetY()};
    return true;
}

} // namespace ABL

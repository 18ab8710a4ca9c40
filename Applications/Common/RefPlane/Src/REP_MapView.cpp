/*
 * Drives map pages that switch between the job's grid and a plane's own system. Initialisation
 * takes the slice width from the settings and sets the keys, activation restores the stored view,
 * and closing stores the current one. A switch to plane view first asks the virtual GetPlane for a
 * plane and hands its map transformation to the map, so the edit page reuses the same path with
 * the plane its model computes. The distance labels are found again by their index in the static
 * layer, so they must be added before they can be updated.
 */
#include "REP_MapView.h"

#include "REP_ConfigController.h"
#include "REP_PlaneNewEditModel.h"
#include "REP_Texts.h"

#include "Cpi/CPI_Archive.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "MAT_Survey.h"
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "appframe/ABL_StaticGraphicsLayer.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Symbol.h"
#include "utilkit/UTL_LogManagement.h"

#include <cstdio>

namespace REP {

namespace {

constexpr unsigned short MV_PERPENDICULAR = 91;
constexpr unsigned short MV_HEIGHT = 92;
constexpr unsigned short MV_KEY_GRID = 129;
constexpr unsigned short MV_KEY_PLANE = 130;
constexpr unsigned short MV_KEY_REDRAW = 7031;
constexpr unsigned short MV_KEY_FIT = 4765;
constexpr int MV_FONT = 4;
constexpr unsigned long MV_LEVEL_TRACE = 100;
constexpr const char* MV_SOURCE = "\\ProjectDir\\Applications\\Common\\RefPlane\\Src\\REP_MapView";

// A unit outside the listed cases leaves the value in metres.
double toDisplayUnit(double metres)
{
    switch (GUI::ConfigC::GetUnitDistance()) {
    case 1:
    case 2: return MAT::ConvertDist(metres, 4, 0);
    case 3:
    case 4:
    case 6: return MAT::ConvertDist(metres, 3, 0);
    default: return metres;
    }
}

GUI::TextSymbolC* textOf(const ABL::StaticGraphicsLayerC::ElementPtrT& element)
{
    return element ? dynamic_cast<GUI::TextSymbolC*>(element->GetSymbol().Get()) : nullptr;
}

} // namespace

MapControllerC::MapControllerC(long mapNumber, RefPlaneModelC* planeModel)
    : ABL::MapControllerC(mapNumber, nullptr, nullptr, 1), m_planeModel(planeModel)
{
}

// The three value forms are all 11 characters long, so a label keeps its width as its value
// changes: 1.5 in metres gives a colon, five blanks and 1.500. A token text longer than 4
// characters is kept whole.
StringC MapControllerC::LabelText(unsigned short token, const RefPlaneModelC::DistanceT& slot)
{
    std::u16string label(StringC(TXT::APP, token).View());
    if (label.size() < 4) {
        label.append(4 - label.size(), u' ');
    }
    char value[32] = ":     -----";
    if (slot.valid) {
        // The limits apply to the converted value, because they guard the ten places of the
        // number: 999999.499 and -99999.499 both just fill them.
        const double shown = toDisplayUnit(slot.value);
        if (shown >= 999999.5 || shown < -99999.5) {
            std::snprintf(value, sizeof value, ":XXXXXX.XXX");
        } else {
            std::snprintf(value, sizeof value, ":%10.3f", shown);
        }
    }
    for (const char* c = value; *c != '\0'; ++c) {
        label.push_back(static_cast<char16_t>(*c));
    }
    return StringC(label);
}

void MapControllerC::AddDistanceLabels()
{
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr || !map->GetStaticGraphicsLayer()) {
        return;
    }
    // The order matters: UpdateDistanceLabels takes element 0 as the perpendicular distance and
    // element 1 as the height difference.
    for (long anchor : {0L, 1L}) {
        GMP::RefCountPtrC<GUI::TextSymbolC> symbol = new GUI::TextSymbolC;
        symbol->SetFill(true);
        symbol->SetFont(MV_FONT);
        symbol->SetText(LabelText(anchor == 0 ? MV_PERPENDICULAR : MV_HEIGHT, RefPlaneModelC::DistanceT{}));
        GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC> element = new ABL::StaticGraphicsSimpleElementC;
        element->SetAnchorPosition(anchor);
        element->SetGeometry(new GMP::Point3DC(0.0, 0.0, GMP::GetQuietNAN4Double()));
        element->SetSymbol(symbol.Get());
        (void)map->GetStaticGraphicsLayer()->AddElement(element); // not null
    }
}

void MapControllerC::UpdateDistanceLabels(const RefPlaneModelC::DistanceT& a, const RefPlaneModelC::DistanceT& b)
{
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr || !map->GetStaticGraphicsLayer()) {
        return;
    }
    const GMP::RefCountPtrC<ABL::StaticGraphicsLayerC> layer = map->GetStaticGraphicsLayer();
    // The count check covers a layer that has no labels yet; textOf skips an element whose symbol
    // is not a text.
    for (long index = 0; index < 2 && index < layer->GetElementCount(); ++index) {
        if (GUI::TextSymbolC* symbol = textOf(layer->GetElement(index))) {
            symbol->SetText(LabelText(index == 0 ? MV_PERPENDICULAR : MV_HEIGHT, index == 0 ? a : b));
        }
    }
}

bool MapControllerC::GetPlane(PlaneC& plane)
{
    if (m_planeModel == nullptr || m_planeModel->GetPlane().IsEmpty()) {
        return false;
    }
    plane = m_planeModel->GetPlane();
    return true;
}

void MapControllerC::SetMapFunctionKeys()
{
    SetMapFunctionKey(GUI::FK_SHF5, FKDef(TXT::APP, MV_KEY_REDRAW, FKDef::FLAG_ENABLED, nullptr));
    ShowViewKey();
}

// The key offers the view that is not shown, so it has to be set again after each change of view.
void MapControllerC::ShowViewKey()
{
    SetMapFunctionKey(GUI::FK_SHF1,
                      FKDef(TXT::APP, IsTrafoUsed() ? MV_KEY_GRID : MV_KEY_PLANE, FKDef::FLAG_ENABLED, nullptr));
}

void MapControllerC::OnInitController()
{
    SetTxtApplicationId(TXT::APP);
    ABL::MapControllerC::OnInitController();
    if (ABL::MapDialogC* map = GetMapDialog()) {
        map->SetTxtApplicationId(TXT::APP);
    }
    ConfigControllerC config;
    if (const ConfigModelC* model = config.GetConfigModel()) {
        // A mode other than 0 or 1 leaves the map's slice width as it is.
        if (model->GetSliceWidthMode() == 0) {
            SetSliceWidth(ConfigModelC::STANDARD_SLICE_WIDTH);
        } else if (model->GetSliceWidthMode() == 1) {
            SetSliceWidth(model->GetSliceWidth());
        }
    }
    // Virtual, so a derived page puts its own keys in place here.
    SetMapFunctionKeys();
}

void MapControllerC::OnControllerActivated()
{
    CPI::TemporaryArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_VIEW);
    unsigned long version = 0;
    bool planeView = false;
    // A missing archive or another version leaves planeView false, and the map starts in grid
    // view.
    if (archive.Load() && archive.GetVersionNumber(&version) && version == 1) {
        archive >> planeView;
    }
    // The stored choice holds only if there is a plane and the map takes its transformation;
    // otherwise the page falls back to grid view.
    if (planeView) {
        PlaneC plane;
        planeView = GetPlane(plane) && SetTrafo(plane.GetMapTrafo());
    }
    UseTrafo(planeView);
    ShowViewKey();
    ABL::MapControllerC::OnControllerActivated();
}

void MapControllerC::OnControllerClosed(long code)
{
    // The version written here must stay the one OnControllerActivated accepts, or the stored view
    // is ignored.
    CPI::TemporaryArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_VIEW, 1);
    archive << IsTrafoUsed();
    (void)archive.Store(); // the next map starts in grid view when it failed
    ABL::MapControllerC::OnControllerClosed(code);
}

void MapControllerC::OnTabActivated()
{
    ABL::MapControllerC::OnTabActivated();
    // The flag is set only after a real fit, so a page without a dialog tries again on its next
    // activation, while later visits keep the current map section.
    if (!m_fitted && GetMapDialog() != nullptr) {
        GetMapDialog()->Fit();
        m_fitted = true;
    }
}

void MapControllerC::OnMapSHF1Pressed()
{
    if (GetMapDialog() == nullptr) {
        return;
    }
    // The transformation is set before it is used, so a failure returns with the view, the key and
    // the drawing unchanged.
    const bool toPlane = !IsTrafoUsed();
    if (toPlane) {
        PlaneC plane;
        if (!GetPlane(plane) || !SetTrafo(plane.GetMapTrafo())) {
            return; // no plane: the map stays in grid view
        }
    }
    UseTrafo(toPlane);
    ShowViewKey();
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
    UTL::LogManagementC::Log(MV_SOURCE, 320, MV_LEVEL_TRACE, "Draw called in REP::MapControllerC::OnMapSHF1Pressed()\n");
    GetMapDialog()->Draw();
}

// The base gets no plane model; its GetPlane would return false, which is why this class overrides
// it.
PlaneNewEditMapControllerC::PlaneNewEditMapControllerC(PlaneNewEditModelC* model)
    : MapControllerC(5, nullptr), m_model(model)
{
    (void)SetModel(model); // a controller takes any model
}

bool PlaneNewEditMapControllerC::GetPlane(PlaneC& plane)
{
    return m_model != nullptr && m_model->ComputePlane(plane, false);
}

void PlaneNewEditMapControllerC::SetMapFunctionKeys()
{
    // The base goes first, so that the definitions below replace whatever it set on these keys.
    MapControllerC::SetMapFunctionKeys();
    SetMapFunctionKey(GUI::FK_F2, FKDef());
    SetMapFunctionKey(GUI::FK_SHF4, FKDef(TXT::COMMON, MV_KEY_FIT, FKDef::FLAG_ENABLED, nullptr));
}

void PlaneNewEditMapControllerC::OnTabActivated()
{
    MapControllerC::OnTabActivated();
    // The definition may have changed on another page since the map was last shown, so the
    // transformation is taken anew from the model.
    if (IsTrafoUsed()) {
        PlaneC plane;
        if (GetPlane(plane)) {
            (void)SetTrafo(plane.GetMapTrafo()); // a map page: taken
        } else {
            OnMapSHF1Pressed(); // back to grid view
        }
    }
}

} // namespace REP

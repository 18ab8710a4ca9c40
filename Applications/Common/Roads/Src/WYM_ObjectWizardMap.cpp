/*
 * Draws the selected layer's stringlines with the chosen one on top and lets the user step through
 * them before the wizard goes on. The wizard model holds the choice as its middle line, and the
 * highlight and the name text are brought up to date from it. ShowLayer rebuilds the whole
 * drawing, while SelectLine only swaps the highlight's geometry and then calls OnSelectionChanged.
 * The stringline variant uses that hook to make the choice the layer's centreline and restart the
 * plot chainage, whose marker has a graphics layer of its own. Several methods find elements by
 * index, so the order of adding them matters.
 */
#include "WYM_ObjectWizardMap.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizard.h"
#include "WYM_ObjectWizardList.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_Stringline.h"

#include "GMP_CoordSysDef.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline3D.h"
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "appframe/ABL_MapDrawing.h"
#include "uikit/GUI_Symbol.h"

#include <cmath>
#include <new>

namespace WYM {

namespace {

constexpr long MAP_KIND = 4;
constexpr unsigned long MAP_FLAGS = 20;
constexpr unsigned short TOK_LINE = 274;
constexpr int LABEL_WIDTH = 13;
constexpr unsigned short TOK_CENTRE_ON_LINE = 7028;
constexpr unsigned short TOK_STEP_CHAINAGE = 3;
constexpr unsigned short TOK_STRINGLINE_LIST = 613;
constexpr unsigned short MARKER_BITMAP = 235;

// True for setout types 7 and 508. The variant's extra keys and its changes to the layer's
// centreline depend on it; for other types its keys stay as the base page sets them.
bool individualType()
{
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    return type == 7 || type == 508;
}

// An individual stringline task works on a layer with a centreline: without
// one, its first stringline.
void ensureCentreline(LayerC* layer)
{
    // A valid centreline is kept, so a line chosen earlier survives a new activation. When the
    // centreline does change, stationing is initialised right after it, as in OnSelectionChanged.
    if (individualType() && layer != nullptr && !layer->IsCenterlineValid() && layer->GetStringline(0) != nullptr) {
        layer->SetCenterline(layer->GetStringline(0));
        (void)layer->InitialiseStationing();
    }
}

GMP::RefCountPtrC<GUI::SymbolC> lineSymbol(unsigned char a, unsigned char b, unsigned char c)
{
    GMP::RefCountPtrC<GUI::LineSymbolC> symbol(new GUI::LineSymbolC());
    symbol->SetColor(GUI::ColorT{a, b, c});
    return GMP::RefCountPtrC<GUI::SymbolC>(symbol.Get());
}

// The first colour value is all that sets the two uses apart: ShowLayer passes 3 for the layer's
// lines and 0 for the chosen line.
GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> lineElement(const StringlineC& line, unsigned char a)
{
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element(new ABL::GraphicsSimpleElementC());
    element->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(static_cast<GMP::GeometryBaseC*>(line.GetPolyline().Get())));
    element->SetSymbol(lineSymbol(a, 15, 0));
    return element;
}

GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC> textElement(const StringC& text, long anchor)
{
    GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC> element(new ABL::StaticGraphicsSimpleElementC());
    // Both texts share the point 0, 0, with NaN as height, and differ in place only by their
    // anchor: 0 for the label, 1 for the name.
    element->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::Point3DC(0, 0, std::nan(""))));
    GMP::RefCountPtrC<GUI::TextSymbolC> symbol(new GUI::TextSymbolC());
    symbol->SetFill(true);
    symbol->SetFont(4);
    symbol->SetText(text);
    element->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(symbol.Get()));
    element->SetAnchorPosition(anchor);
    return element;
}

} // namespace

ObjectWizardMapControllerC::ObjectWizardMapControllerC() : ABL::MapControllerC(MAP_KIND, nullptr, nullptr, MAP_FLAGS)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)SetModel(ConfigContainerC::Instance()->GetActiveObjectWizardModel());
}

ObjectWizardModelC* ObjectWizardMapControllerC::Wizard() const { return dynamic_cast<ObjectWizardModelC*>(GetModel()); }

void ObjectWizardMapControllerC::OnInitController()
{
    (void)SetModel(ConfigContainerC::Instance()->GetActiveObjectWizardModel());
    ABL::MapControllerC::OnInitController();
    // This call is virtual: in the variant it runs the override at a time when the marker layer
    // has not been created, so an override must not use m_markers.
    SetFunctionKeys();
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr) {
        return;
    }
    // Label and name are added in this order because SetLineName writes to element 1. The name
    // stays empty until ShowLayer finds a centreline to name.
    if (auto layer = map->GetStaticGraphicsLayer()) {
        layer->ShowScaleBar(true);
        layer->ShowNorthArrow(true);
        // The label padded or cut to 13 characters, then the colon.
        std::u16string label(StringC(ROADS_TEXT_APP, TOK_LINE).c_str());
        label.resize(LABEL_WIDTH, u' ');
        (void)layer->AddElement(textElement(StringC(label + u":"), 0));
        (void)layer->AddElement(textElement(StringC(), 1));
    }
    map->SetTxtApplicationId(ROADS_TEXT_APP);
    map->SetTitleStr(GetDialogTitleStr(PAGE_ID));
    map->SetHelpStr(GetDialogHelpStr(PAGE_ID));
}

void ObjectWizardMapControllerC::SetFunctionKeys()
{
    // Slots count from zero with F1 at 0, and the shifted keys follow: SHIFT F2 is 7, SHIFT F4 is
    // 9, SHIFT F5 is 10. Slot 1 is set again below; 7 and 10 come back only in the variant.
    HideMapFunctionKeys(1);
    HideMapFunctionKeys(7);
    HideMapFunctionKeys(10);
    const ObjectWizardModelC* model = Wizard();
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    // Stepping needs a model, a task that is not a centreline task and setout type 1 or 501.
    // Otherwise the flag is 0 and both step keys are set without FLAG_ENABLED.
    const unsigned char stepFlag =
        model != nullptr && !model->IsCentrelineTask() && (type == 1 || type == 501) ? FKDef::FLAG_ENABLED : 0;
    SetMapFunctionKey(0, FKDef(ROADS_TEXT_APP, IsWizardAtEnd() ? 270 : 271, FKDef::FLAG_ENABLED, this));
    SetMapFunctionKey(1, FKDef(ROADS_TEXT_APP, 311, stepFlag, this));
    SetMapFunctionKey(2, FKDef(ROADS_TEXT_APP, 312, stepFlag, this));
    if (!IsWizardAtBegin()) {
        SetMapFunctionKey(5, FKDef(ROADS_TEXT_APP, 269, FKDef::FLAG_ENABLED, this));
    }
    SetMapFunctionKey(9, FKDef(ROADS_TEXT_APP, TOK_CENTRE_ON_LINE, FKDef::FLAG_ENABLED, this));
}

void ObjectWizardMapControllerC::OnControllerActivated()
{
    // Activation stops here if there is nothing to draw on or no layer. Otherwise it goes directly
    // to GUI::ControllerC, past the handler of ABL::MapControllerC.
    if (ShowLayer()) {
        GUI::ControllerC::OnControllerActivated();
    }
}

bool ObjectWizardMapControllerC::ShowLayer()
{
    ABL::MapDialogC* map = GetMapDialog();
    auto graphics = map != nullptr ? map->GetGraphicsLayer() : GMP::RefCountPtrC<ABL::GraphicsLayerC>();
    if (!graphics) {
        return false;
    }
    // Old elements go before the model is checked, so without a selected layer the map ends up
    // empty instead of showing the lines of an earlier one.
    graphics->RemoveAllElements();
    ObjectWizardModelC* model = Wizard();
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (layer == nullptr) {
        return false;
    }
    const unsigned long centrelineId = layer->GetCenterlineId();
    for (unsigned short i = 0; i < layer->GetStringlineCount(false, false); ++i) {
        const StringlineC* stringline = layer->GetStringline(i);
        if (stringline != nullptr && stringline->GetPolyline()) {
            (void)graphics->AddElement(lineElement(*stringline, 3));
        }
    }
    const StringlineC* centreline = layer->GetCenterline();
    // The centreline is added a second time as the last element, the one SelectLine later changes
    // in place. With five drawable stringlines these take indices 0 to 4 and the highlight is 5.
    // The model's middle line is set before SetLineName, which reads the name from there.
    if (centreline != nullptr && centreline->GetPolyline()) {
        (void)graphics->AddElement(lineElement(*centreline, 0));
        (void)model->SetSelectedLine(centrelineId, ObjectWizardModelC::LINE_MIDDLE);
        (void)SetLineName();
    }
    map->SetInitialRect();
    return true;
}

bool ObjectWizardMapControllerC::SetLineName()
{
    ABL::MapDialogC* map = GetMapDialog();
    auto layer = map != nullptr ? map->GetStaticGraphicsLayer() : GMP::RefCountPtrC<ABL::StaticGraphicsLayerC>();
    const ObjectWizardModelC* model = Wizard();
    const StringlineC* chosen = model != nullptr ? model->GetMiddleStringline() : nullptr;
    // Fewer than two elements means that OnInitController did not add both label and name, so
    // there is no text to change.
    if (!layer || layer->GetElementCount() < 2 || chosen == nullptr) {
        return false;
    }
    auto element = layer->GetElement(1);
    auto* text = element ? dynamic_cast<GUI::TextSymbolC*>(element->GetSymbol().Get()) : nullptr;
    if (text == nullptr) {
        return false;
    }
    text->SetText(chosen->GetStringlineName());
    // The symbol was edited in place; handing it back passes the change through the element's
    // setter, as a new symbol would be.
    element->SetSymbol(element->GetSymbol());
    return true;
}

// Moves the choice one place in layer order, wrapping at the ends. A direction that is neither
// SELECT_NEXT nor SELECT_PREVIOUS keeps the index and so selects the same line again. Name and
// redraw are left to the caller.
bool ObjectWizardMapControllerC::SelectLine(long direction)
{
    ObjectWizardModelC* model = Wizard();
    const StringlineC* chosen = model != nullptr ? model->GetMiddleStringline() : nullptr;
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (chosen == nullptr || layer == nullptr) {
        return false;
    }
    const unsigned short count = layer->GetStringlineCount(false, false);
    unsigned short at = 0;
    // A null entry ends the search early. The test after the loop treats that like a line that is
    // not in the layer.
    while (at < count && layer->GetStringline(at) != nullptr && layer->GetStringline(at)->GetUniqueId() != chosen->GetUniqueId()) {
        ++at;
    }
    if (at >= count || layer->GetStringline(at) == nullptr) {
        return false;
    }
    unsigned short index = at;
    // With four stringlines, next from index 3 gives 0 and previous from index 0 gives 3.
    if (direction == SELECT_NEXT) {
        index = static_cast<unsigned short>(at + 1 == count ? 0 : at + 1);
    } else if (direction == SELECT_PREVIOUS) {
        index = static_cast<unsigned short>(at == 0 ? count - 1 : at - 1);
    }
    StringlineC* next = layer->GetStringline(index);
    if (next == nullptr || !model->SetSelectedLine(next->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE)) {
        return false;
    }
    ABL::MapDialogC* map = GetMapDialog();
    auto graphics = map != nullptr ? map->GetGraphicsLayer() : GMP::RefCountPtrC<ABL::GraphicsLayerC>();
    if (!graphics || !next->GetPolyline()) {
        return false;
    }
    // This is the highlight that ShowLayer added after the stringlines. Only its geometry is
    // replaced, so it keeps its colour and its place on top.
    auto element = graphics->GetElement(count);
    if (!element) {
        return false;
    }
    element->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(static_cast<GMP::GeometryBaseC*>(next->GetPolyline().Get())));
    // Called once model and highlight both have the new line, because the variant's override reads
    // the choice from the model.
    OnSelectionChanged();
    return true;
}

void ObjectWizardMapControllerC::OnMapF2Pressed()
{
    // The order of the conditions matters: SetLineName reads the middle line that SelectLine has
    // just set, and the map is drawn once, after both.
    if (SelectLine(SELECT_PREVIOUS) && SetLineName() && GetMapDialog() != nullptr) {
        GetMapDialog()->Draw();
    }
}

void ObjectWizardMapControllerC::OnMapF3Pressed()
{
    if (SelectLine(SELECT_NEXT) && SetLineName() && GetMapDialog() != nullptr) {
        GetMapDialog()->Draw();
    }
}

void ObjectWizardMapControllerC::OnMapF6Pressed() { (void)Close(1, false); }

void ObjectWizardMapControllerC::OnMapSHF4Pressed()
{
    const ObjectWizardModelC* model = Wizard();
    const StringlineC* line = model != nullptr ? model->GetMiddleStringline() : nullptr;
    const GMP::RefCountPtrC<GMP::Polyline3DC> polyline = line != nullptr ? line->GetPolyline() : nullptr;
    ABL::MapDialogC* map = GetMapDialog();
    if (!polyline || map == nullptr || !map->GetGraphicsLayer()) {
        return;
    }
    GMP::Point3DC middle;
    if (polyline->ComputePointAlongCurve(polyline->GetLength() * 0.5, 0.0, middle, GMP::CurveC::eProjAlongCurve,
                                         GMP::CurveC::eExtNone) != 0) {
        return;
    }
    const GMP::RefCountPtrC<GMP::CoordSysDefI> system = GMP::GetActiveCoordSysDef();
    const GUI::SpatialReferencePtrT reference = system ? system->GetSpatialReference() : nullptr;
    (void)middle.SetSpatialReference(reference);
    GUI::MapPointT centre;
    if (ABL::MapDrawingC(*map->GetGraphicsLayer()).ToMap(middle, reference, centre)) {
        map->Center(centre, true);
    }
}

GUI::ControllerC* ObjectWizardMapControllerC::CreateNextController()
{
    // With std::nothrow a failed allocation gives null, which OnMapF1Pressed checks. That caller
    // deletes the object if AddController refuses it, so an override must return a newly allocated
    // controller.
    return new (std::nothrow) ObjectWizardDefineControllerC();
}

void ObjectWizardMapControllerC::OnMapF1Pressed()
{
    if (!IsInputValid()) {
        return;
    }
    GUI::ControllerC* next = CreateNextController();
    if (next == nullptr) {
        return;
    }
    if (!AddController(ID_NEXT, next, false)) {
        delete next;
        return;
    }
    (void)SetActiveController(ID_NEXT, true);
}

bool ObjectWizardMapControllerC::ConfirmClose(bool ask)
{
    // Only a close that asks puts the model back to the map stage. Without a model such a close is
    // not confirmed.
    if (!ask) {
        return true;
    }
    ObjectWizardModelC* model = Wizard();
    if (model == nullptr) {
        return false;
    }
    model->Init(ObjectWizardModelC::STAGE_MAP);
    return true;
}

void ObjectWizardMapControllerC::OnActiveControllerClosed(long id, long result)
{
    (void)DestroyController(id);
    const ObjectWizardModelC* model = Wizard();
    // Result 2 from a finished wizard is passed on by closing this page with 2 as well. The return
    // keeps a page that is closing from being redrawn.
    if (result == 2 && model != nullptr && model->IsFinished()) {
        (void)Close(2, false);
        return;
    }
    // Shown again: as each activation, from the centreline.
    if (IsShown()) {
        (void)ShowLayer();
    }
}

// --- the individual-stringline variant ----------------------------------------

void ObjectWizardStringlineMapControllerC::OnInitController()
{
    ObjectWizardMapControllerC::OnInitController();
    // With a layer of their own the markers survive ShowLayer's RemoveAllElements and do not shift
    // the indices by which the highlight is found.
    m_markers = GMP::RefCountPtrC<ABL::GraphicsLayerC>(new ABL::GraphicsLayerC());
    (void)AddLayer(GMP::RefCountPtrC<GUI::LayerC>(m_markers.Get()));
}

void ObjectWizardStringlineMapControllerC::SetFunctionKeys()
{
    // The base keys must come first: for types 7 and 508 it sets slots 1 and 2 without
    // FLAG_ENABLED and hides 7 and 10, and the calls below replace all four.
    ObjectWizardMapControllerC::SetFunctionKeys();
    if (!individualType()) {
        return;
    }
    SetMapFunctionKey(1, FKDef(ROADS_TEXT_APP, 311, FKDef::FLAG_ENABLED, this));
    SetMapFunctionKey(2, FKDef(ROADS_TEXT_APP, 312, FKDef::FLAG_ENABLED, this));
    SetMapFunctionKey(7, FKDef(ROADS_TEXT_APP, TOK_STEP_CHAINAGE, FKDef::FLAG_ENABLED, this));
    SetMapFunctionKey(10, FKDef(ROADS_TEXT_APP, TOK_STRINGLINE_LIST, FKDef::FLAG_ENABLED, this));
}

bool ObjectWizardStringlineMapControllerC::PlotPoint(GMP::Point3DC& point) const
{
    const ObjectWizardModelC* model = Wizard();
    StringlineC* chosen = model != nullptr ? model->GetMiddleStringline() : nullptr;
    ChainageC* plot = model != nullptr ? model->GetPlotChainage() : nullptr;
    if (chosen == nullptr || plot == nullptr) {
        return false;
    }
    Pt3DC at;
    // Only a return of 0 counts as success. The caller's point is written after that, so it keeps
    // its value on failure.
    if (chosen->ComputePointAlongCurve(*plot, DoubleC(0.0, true), at, GMP::CurveC::eExtNone, false, nullptr) != 0) {
        return false;
    }
    point = at;
    return true;
}

void ObjectWizardStringlineMapControllerC::OnControllerActivated()
{
    ObjectWizardModelC* model = Wizard();
    // This has to precede the base activation, because ShowLayer takes the chosen line from the
    // centreline. Without one it would add no highlight and would not set the middle line that
    // PlotPoint needs.
    ensureCentreline(model != nullptr ? model->GetSelectedLayer() : nullptr);
    ObjectWizardMapControllerC::OnControllerActivated();
    // One marker, at the plot chainage on the chosen line.
    GMP::Point3DC point;
    if (!m_markers || !PlotPoint(point)) {
        return;
    }
    // Clearing first keeps the layer at one element, so UpdatePlotMarker can rely on index 0.
    m_markers->RemoveAllElements();
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> marker(new ABL::GraphicsSimpleElementC());
    marker->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::Point3DC(point)));
    GMP::RefCountPtrC<GUI::PointSymbolIconC> icon(new GUI::PointSymbolIconC());
    icon->SetBitmap(MARKER_BITMAP, 0, 0, 0);
    marker->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(icon.Get()));
    (void)m_markers->AddElement(marker);
}

// Moves the marker that activation placed and does nothing before there is one. Drawing is left to
// the caller.
void ObjectWizardStringlineMapControllerC::UpdatePlotMarker()
{
    GMP::Point3DC point;
    if (!m_markers || m_markers->GetElementCount() == 0 || !PlotPoint(point)) {
        return;
    }
    auto element = m_markers->GetElement(0);
    auto* shown = element ? dynamic_cast<GMP::Point3DC*>(element->GetGeometry().Get()) : nullptr;
    if (shown == nullptr) {
        return;
    }
    shown->SetX(point.GetX());
    shown->SetY(point.GetY());
    shown->SetZ(point.GetZ());
    element->SetGeometry(element->GetGeometry());
}

void ObjectWizardStringlineMapControllerC::OnMapSHF2Pressed()
{
    const ObjectWizardModelC* model = Wizard();
    StringlineC* chosen = model != nullptr ? model->GetMiddleStringline() : nullptr;
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    ChainageC* plot = model != nullptr ? model->GetPlotChainage() : nullptr;
    if (chosen == nullptr || layer == nullptr || plot == nullptr || GetMapDialog() == nullptr) {
        return;
    }
    // The chosen line is switched to the layer's stationing while the chainage is stepped and the
    // marker placed, then switched back whether or not the step succeeded. The early return lies
    // before the switch, so no path leaves it on.
    chosen->SetUseLayerStationing(true);
    if (layer->IncrementChainage(*plot, DoubleC(model->GetPlotStep(), true), false)) {
        UpdatePlotMarker();
        GetMapDialog()->Draw();
    }
    chosen->SetUseLayerStationing(false);
}

void ObjectWizardStringlineMapControllerC::OnMapSHF5Pressed()
{
    auto* list = new (std::nothrow) ObjectWizardListControllerC();
    if (list == nullptr) {
        return;
    }
    // ID_LIST and ID_NEXT are both 0, so the list and the next page take turns under one id. The
    // base handler frees the id when either closes.
    if (!AddController(ID_LIST, list, false)) {
        delete list;
        return;
    }
    (void)SetActiveController(ID_LIST, true);
}

void ObjectWizardStringlineMapControllerC::OnSelectionChanged()
{
    const ObjectWizardModelC* model = Wizard();
    StringlineC* chosen = model != nullptr ? model->GetMiddleStringline() : nullptr;
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    ChainageC* plot = model != nullptr ? model->GetPlotChainage() : nullptr;
    // For other setout types, stepping through the lines must leave the layer's centreline alone.
    if (!individualType() || chosen == nullptr || layer == nullptr || plot == nullptr) {
        return;
    }
    // The chosen line is the layer's centreline: the plot chainage starts
    // at the begin of its stationing.
    layer->SetCenterline(chosen);
    (void)layer->InitialiseStationing();
    double start = 0, end = 0, smallest = 0, largest = 0;
    // Stationing from 100 to 850 puts the plot chainage at 100, with scope and distance 0. If the
    // call fails the chainage keeps its value, and the marker is still moved to the new line.
    if (layer->GetStationingInfo(start, end, smallest, largest)) {
        plot->SetChainage(DoubleC(start, true));
        plot->SetScopeId(0);
        plot->SetDistance(DoubleC(0.0, true));
    }
    UpdatePlotMarker();
}

void ObjectWizardStringlineMapControllerC::OnActiveControllerClosed(long id, long result)
{
    const ObjectWizardModelC* model = Wizard();
    // The cast must come before the base handler, which destroys the controller. Neither id nor
    // result is enough to recognise the list: the next page shares its id, and F6 on a map page
    // also closes with 1.
    if (result == ObjectWizardListControllerC::CLOSE_CHOSEN &&
        dynamic_cast<ObjectWizardListControllerC*>(GetController(id)) != nullptr && model != nullptr) {
        const StringlineC* chosen = model->GetMiddleStringline();
        const LayerC* layer = model->GetSelectedLayer();
        ABL::MapDialogC* map = GetMapDialog();
        auto graphics = map != nullptr ? map->GetGraphicsLayer() : GMP::RefCountPtrC<ABL::GraphicsLayerC>();
        if (chosen != nullptr && layer != nullptr && graphics && chosen->GetPolyline()) {
            if (auto element = graphics->GetElement(layer->GetStringlineCount(false, false))) {
                element->SetGeometry(
                    GMP::RefCountPtrC<GMP::GeometryBaseC>(static_cast<GMP::GeometryBaseC*>(chosen->GetPolyline().Get())));
            }
        }
        if (SetLineName()) {
            OnSelectionChanged();
        }
    }
    // The base call may rebuild the lines and set the middle line again from the centreline, so
    // the marker is placed after it.
    ObjectWizardMapControllerC::OnActiveControllerClosed(id, result);
    UpdatePlotMarker();
}

} // namespace WYM

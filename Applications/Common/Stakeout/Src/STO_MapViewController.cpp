/*
 * Runs the map of a stake-out: it sets up jobs and layers once, redraws texts and track objects
 * after each result, and turns a pick into the design point. OnInitController opens the jobs and
 * creates the corner texts that RefreshTrackPos later finds by index and rewrites. RefreshTrackPos
 * checks model and map for its private helpers, then updates the texts before the track objects. A
 * selection event stores the picked id in the model, calls the hook for derived classes and ends
 * in the same refresh. The terrain-only setting takes the distance text, the arrow and the picking
 * away.
 */
#include "STO_MapViewController.h"

#include "STO_ConfigController.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Numeric.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_Selection.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Symbol.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>

namespace STO {

namespace {

constexpr unsigned long MAP_VIEW_CONTROLLER_MAP_FLAGS = 31;
constexpr unsigned long LOG_LEVEL = 100;
constexpr GUI::ColorT SYMBOL_COLOR{3, 0, 0};
constexpr GUI::ColorT TEXT_COLOR{3, 15, 0};
constexpr GUI::ColorT INVERSE_TEXT_COLOR{3, 0, 0};
constexpr GUI::ColorT TRACK_COLOR{0, 15, 1};
constexpr long ICON_TYPE = 1;
constexpr int MAP_VIEW_CONTROLLER_ARROW_STYLE = 4;
constexpr int MAP_VIEW_CONTROLLER_ARROW_POSITION = 2;
constexpr double TOO_LARGE = 999999.5;
// This text, the one below and the formatted number are each eleven characters long, a colon and
// ten places, so the line keeps its width when the value changes kind.
constexpr char16_t NO_VALUE[] = u":     -----";
constexpr char16_t TOO_LARGE_VALUE[] = u":XXXXXX.XXX";

// The look of the layers the user only looks at.
template <class Layer>
void lookOnly(Layer& layer)
{
    layer.SetSymbolColor(SYMBOL_COLOR);
    layer.SetTextColor(TEXT_COLOR);
    layer.SetInverseTextColor(INVERSE_TEXT_COLOR);
    layer.SetIconType(ICON_TYPE);
    layer.SetSelectable(false);
}

// Distances are shown in the system's unit: feet (units 1 and 2) or yards
// (3, 4 and 6) where it is one of those, metres otherwise.
double inShownUnit(double metres)
{
    switch (GUI::ConfigC::GetUnitDistance()) {
    case 1:
    case 2:
        return MAT::ConvertDist(metres, 4, 0);
    case 3:
    case 4:
    case 6:
        return MAT::ConvertDist(metres, 3, 0);
    default:
        return metres;
    }
}

GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC> textElement(const StringC& text, long anchor)
{
    GMP::RefCountPtrC<GUI::TextSymbolC> symbol = new GUI::TextSymbolC;
    symbol->SetText(text);
    GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC> element = new ABL::StaticGraphicsSimpleElementC;
    element->SetAnchorPosition(anchor);
    // The height is NaN because the element has only a plane position; where it sits on the map is
    // set by the anchor.
    element->SetGeometry(new GMP::Point3DC(0.0, 0.0, GMP::GetQuietNAN4Double()));
    element->SetSymbol(symbol.Get());
    return element;
}

// Null when the element is missing or its symbol is no text, so callers test the result before
// they write to it. The pointer is borrowed and must not be kept or deleted.
GUI::TextSymbolC* textOf(const GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC>& element)
{
    return element ? dynamic_cast<GUI::TextSymbolC*>(element->GetSymbol().Get()) : nullptr;
}

} // namespace

// The data struct is created here and not in OnInitController, so that HasDataJob can be set
// beforehand. OnInitController reads that flag when it opens the jobs; a later change opens or
// closes nothing.
MapViewControllerC::MapViewControllerC(GUI::ApplicationC* /*application*/)
    : ABL::MapControllerC(-1, nullptr, nullptr, MAP_VIEW_CONTROLLER_MAP_FLAGS), m_data(std::make_unique<MapViewControllerDataC>())
{
}

MapViewControllerC::~MapViewControllerC() = default;

// A three-character label gets one space; a label of four or more is returned unchanged.
// RefreshDifferenceTexts counts on at least four characters when it takes the label back out of a
// shown text.
StringC MapViewControllerC::PaddedLabel(StringC label)
{
    while (label.GetLength() < 4) {
        label += u" ";
    }
    return label;
}

StringC MapViewControllerC::DifferenceValueText(const ValueC& value)
{
    if (!value.IsValid()) {
        return StringC(NO_VALUE);
    }
    // The sign is dropped here because the height line tells it by its label: -0.5 gives ":
    // 0.500", the same as 0.5. The value must already be in the shown unit, as the limit for too
    // large values is compared with the number as printed.
    const double shown = std::fabs(value.GetValue());
    if (shown >= TOO_LARGE) {
        return StringC(TOO_LARGE_VALUE);
    }
    StringC text;
    (void)text.Format(u":%10.3f", shown); // a double always formats
    return text;
}

// Without a model or a configuration the answer is false, so the map then keeps its distance line
// and its arrow.
bool MapViewControllerC::IsHeightOnly() const
{
    const StakeoutModelC* model = GetModel();
    return model != nullptr && model->GetConfigModel() != nullptr && model->GetConfigModel()->GetDtmUse() == DTM_ONLY;
}

void MapViewControllerC::OnInitController()
{
    MapViewControllerDataC& data = *m_data;
    (void)data.measJob.Open(ABL::JobHelperC::USAGE_MEAS_JOB); // none: the map shows no measured points
    ABL::MapControllerC::OnInitController();
    ABL::MapDialogC* map = GetMapDialog();
    const long appId = GetTxtApplicationId();
    if (map != nullptr) {
        map->GetSurveyPointLayer()->ShowStationIcon(true);
    }
    StakeoutModelC* model = GetModel();
    if (model != nullptr) {
        if (data.hasDataJob) {
            StringC name;
            long device = 0;
            // Name and device belong together: when either was not handed over, the system's
            // current data job is opened instead.
            if (model->GetString(HandOver::DATA_JOB, name) && model->GetValue(HandOver::DATA_DEVICE, device)) {
                (void)data.dataJob.Open(name, static_cast<ABL::AppSystemInfoC::eDevicesT>(device));
            } else {
                (void)data.dataJob.Open(ABL::JobHelperC::USAGE_DATA_JOB);
            }
        }
        // The layer is touched only when the caller handed over a choice; otherwise it keeps its
        // own setting. The terrain-only case further down overrides this choice.
        bool selectable = true;
        if (map != nullptr && model->GetValue(HandOver::MAP_POINT_SELECT, selectable)) {
            map->GetSurveyPointLayer()->SetSelectable(selectable);
        }
    }
    if (map == nullptr) {
        return;
    }
    ODM::DbDatabaseC* measDb = data.measJob.GetDatabase();
    ODM::DbDatabaseC* dataDb = data.dataJob.GetDatabase();
    // A data job on the same database as the measurement job counts as none, since the extra
    // layers would show the same points a second time.
    if (dataDb != nullptr && dataDb != measDb) {
        // The measured points over the design points, drawn as looked-at only.
        // Without a data job the map's own layers stay on the measurement job.
        data.measPointLayer = new ABL::SurveyPointLayerC(measDb, nullptr);
        data.measFeatureLayer = new ABL::FeatureLayerC;
        data.measFeatureLayer->SetDatabase(measDb);
        lookOnly(*data.measPointLayer);
        lookOnly(*data.measFeatureLayer);
        data.measPointLayer->ShowStationIcon(true);
        (void)AddLayer(GMP::RefCountPtrC<GUI::LayerC>(data.measPointLayer.Get()));
        (void)AddLayer(GMP::RefCountPtrC<GUI::LayerC>(data.measFeatureLayer.Get()));
        // From here the map's own layers show the data job. The two added layers cannot be
        // selected, so a point picked through the map's own point layer is a design point.
        map->SetDatabase(dataDb);
    }
    if (map->GetFeatureLayer()) {
        lookOnly(*map->GetFeatureLayer());
    }
    if (auto graphics = map->GetStaticGraphicsLayer()) {
        // The height text is added first and the distance text second, to match ELEMENT_HEIGHT (0)
        // and ELEMENT_DISTANCE (1), by which RefreshDifferenceTexts looks them up. An element put
        // in before them would shift both.
        graphics->ShowScaleBar(true);
        graphics->ShowNorthArrow(true);
        (void)graphics->AddElement(textElement(PaddedLabel(StringC(static_cast<unsigned short>(appId), TOK_CUT)) + NO_VALUE,
                                               ABL::StaticGraphicsSimpleElementC::AP_BottomLeft));
        // Only heights from the terrain are staked, so there is no design point to pick and no
        // distance to show.
        if (IsHeightOnly()) {
            map->GetFeatureLayer()->SetSelectable(false);
            map->GetSurveyPointLayer()->SetSelectable(false);
        } else {
            (void)graphics->AddElement(
                textElement(PaddedLabel(StringC(static_cast<unsigned short>(appId), TOK_DELTA_DISTANCE)) + NO_VALUE,
                            ABL::StaticGraphicsSimpleElementC::AP_TopLeft));
        }
    }
    if (auto track = map->GetTrackLayer()) {
        track->SetSymbolColor(TRACK_COLOR);
    }
    // The map keys' texts are the system's.
    SetMapFunctionKey(GUI::FK_SHF2, FKDef(0, TOK_MAP_SHF2));
    SetMapFunctionKey(GUI::FK_SHF4, FKDef(0, TOK_MAP_SHF4));
    SetMapFunctionKey(GUI::FK_SHF5, FKDef(0, TOK_MAP_SHF5));
    HideMapFunctionKeys(GUI::FK_F2);
}

void MapViewControllerC::RefreshTrackPos()
{
    StakeoutModelC* model = GetModel();
    // The helpers below use the map dialog and the survey model without testing them, so this
    // check has to stay in front of both calls.
    if (model == nullptr || model->GetSurveyModel() == nullptr || GetMapDialog() == nullptr) {
        return;
    }
    const bool heightOnly = IsHeightOnly();
    RefreshDifferenceTexts(*model, heightOnly);
    RefreshTrackObjects(*model, heightOnly);
}

void MapViewControllerC::RefreshDifferenceTexts(const StakeoutModelC& model, bool heightOnly)
{
    auto graphics = GetMapDialog()->GetStaticGraphicsLayer();
    if (!graphics) {
        return;
    }
    const auto appId = static_cast<unsigned short>(GetTxtApplicationId());
    const ValueC deltaHt = model.GetDeltaHt();
    if (GUI::TextSymbolC* height = textOf(graphics->GetElement(ELEMENT_HEIGHT))) {
        StringC label;
        // The label carries the sign: zero and above show the height difference label, below zero
        // the cut label. A difference of -0.25 m is thus shown as cut 0.250 when the unit is
        // metres.
        if (deltaHt.IsValid()) {
            label = PaddedLabel(StringC(appId, deltaHt.GetValue() >= 0.0 ? TOK_DELTA_HEIGHT : TOK_CUT));
        } else {
            // The label of the last valid value stays.
            label = StringC(height->GetText().View().substr(0, 4));
        }
        // An invalid value is converted as well, but its flag is passed on, so the dashes are
        // shown and not the number.
        height->SetText(label + DifferenceValueText(ValueC(deltaHt.IsValid(), inShownUnit(deltaHt.GetValue()))));
    }
    // OnInitController created no distance element in this case.
    if (heightOnly) {
        return;
    }
    if (GUI::TextSymbolC* distance = textOf(graphics->GetElement(ELEMENT_DISTANCE))) {
        const ValueC planar = model.GetDelta2D();
        distance->SetText(PaddedLabel(StringC(appId, TOK_DELTA_DISTANCE)) +
                          DifferenceValueText(ValueC(planar.IsValid(), inShownUnit(std::fabs(planar.GetValue())))));
    }
}

void MapViewControllerC::RefreshTrackObjects(StakeoutModelC& model, bool heightOnly)
{
    ABL::MapDialogC* map = GetMapDialog();
    if (!map->GetTrackLayer()) {
        return;
    }
    // Both ends are mapped into the map's geographic frame; the map draws
    // them in its working grid.
    GMP::RefCountPtrC<GMP::Point3DC> current = new GMP::Point3DC(0.0, 0.0, 0.0);
    if (!ABL::DBCommonFunctionsC::MapPosition2GeoPoint(model.GetSurveyModel()->GetPosition(), *current)) {
        return;
    }
    GMP::RefCountPtrC<GUI::PointSymbolIconC> target = new GUI::PointSymbolIconC;
    // The bitmap is asked for at each refresh, so a changed target shows with the next result.
    target->SetBitmap(GetTargetBitmapIndex(), 3, 0, 1);
    const ABL::TrackLayerC::GeometryPtrT currentGeometry(current.Get());
    const ABL::TrackLayerC::SymbolPtrT targetSymbol(target.Get());
    if (heightOnly) {
        (void)UpdateTrackObject(TO_CURRENT_POSITION, currentGeometry, targetSymbol, ABL::TrackLayerC::TSP_NoPath, true);
        Redraw();
        return;
    }
    // The design position is in the stake-out's own grid, which the map's
    // frame does not know: the arrow's end is put a third of the way along
    // the computed differences (metres on the ellipsoid's mean radius).
    const ValueC dN = model.GetDeltaNorthing();
    // Used as they come from the model, in metres; inShownUnit is for the texts only.
    const ValueC dE = model.GetDeltaEasting();
    if (!dN.IsValid() || !dE.IsValid()) {
        return;
    }
    constexpr double EARTH_RADIUS = 6371000.0;
    const double xc = current->GetX();
    const double yc = current->GetY();
    // X is the longitude and Y the latitude, both in radians. A northing difference of 30 m moves
    // the end by 10 / 6371000, about 1.57e-6 rad. The same easting difference at latitude 60
    // degrees gives 10 / (6371000 * 0.5), about 3.14e-6 rad, because a radian of longitude spans
    // less ground away from the equator.
    GMP::Point3DC third(xc + dE.GetValue() / 3.0 / (EARTH_RADIUS * std::cos(yc)),
                        yc + dN.GetValue() / 3.0 / EARTH_RADIUS, GMP::GetQuietNAN4Double());
    (void)third.SetSpatialReference(current->GetSpatialReference()); // the same frame as the current point
    GMP::RefCountPtrC<GMP::LineC> arrow = new GMP::LineC(current->GetSpatialReference());
    // Built from X and Y alone, so that both ends of the arrow are without height even when the
    // current position has one.
    GMP::Point3DC from(xc, yc, GMP::GetQuietNAN4Double());
    (void)from.SetSpatialReference(current->GetSpatialReference());
    if (arrow->Create(from, third) != 0) {
        // The design point is where the user stands: no arrow to draw.
        (void)RemoveTrackObject(TO_DIRECTION_ARROW);
        (void)UpdateTrackObject(TO_CURRENT_POSITION, currentGeometry, targetSymbol, ABL::TrackLayerC::TSP_NoPath, true);
        Redraw();
        return;
    }
    GUI::ArrowDefC head;
    head.SetColor(TRACK_COLOR);
    head.SetStyle(MAP_VIEW_CONTROLLER_ARROW_STYLE);
    GMP::RefCountPtrC<GUI::LineSymbolC> line = new GUI::LineSymbolC;
    line->SetArrow(head, MAP_VIEW_CONTROLLER_ARROW_POSITION);
    (void)UpdateTrackObject(TO_CURRENT_POSITION, currentGeometry, targetSymbol, ABL::TrackLayerC::TSP_NoPath, true);
    // Shown: the arrow is what tells the user the way to the design point.
    (void)UpdateTrackObject(TO_DIRECTION_ARROW, ABL::TrackLayerC::GeometryPtrT(arrow.Get()),
                            ABL::TrackLayerC::SymbolPtrT(line.Get()), ABL::TrackLayerC::TSP_ShowPath, true);
    Redraw();
}

// Needs a map dialog, which RefreshTrackPos has checked. A failed redraw is only logged; the next
// result tries again.
void MapViewControllerC::Redraw()
{
    UTL::LogManagementC::Log("STO_MapView", __LINE__, LOG_LEVEL,
                             "MapViewController::RefreshTrackPos, before calling RedrawChanges()\n");
    if (GetMapDialog()->RedrawChanges() == 0) {
        UTL::LogManagementC::Log(
            "STO_MapView", __LINE__, LOG_LEVEL,
            "MapViewController::RefreshTrackPos, returned from RedrawChanges(), function call successful\n");
    } else {
        UTL::LogManagementC::Log(
            "STO_MapView", __LINE__, LOG_LEVEL,
            "MapViewController::RefreshTrackPos, returned from RedrawChanges(), function call failed\n");
    }
}

bool MapViewControllerC::UpdateTrackObject(TrackObjectsT id, const ABL::TrackLayerC::GeometryPtrT& geometry,
                                           const ABL::TrackLayerC::SymbolPtrT& symbol,
                                           ABL::TrackLayerC::T_ShowPath showPath, bool visible)
{
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr || !map->GetTrackLayer()) {
        return false;
    }
    auto track = map->GetTrackLayer();
    // Tried first because the object normally exists from an earlier refresh and only needs its
    // new point. A negative result leads to the call below, which creates the object under the
    // same id.
    if (track->AddTrackingPoint(id, geometry, symbol, showPath) >= 0) {
        return true;
    }
    return track->AddTrackingObject(geometry, symbol, id, showPath, visible) >= 0;
}

// False also covers a missing map or track layer. The refresh ignores the result, as there may be
// no arrow to remove.
bool MapViewControllerC::RemoveTrackObject(TrackObjectsT id)
{
    ABL::MapDialogC* map = GetMapDialog();
    return map != nullptr && map->GetTrackLayer() && map->GetTrackLayer()->RemoveTrackingObject(id) == 0;
}

void MapViewControllerC::OnEventArrived(unsigned short event, unsigned long param)
{
    if (event != ABL::MapDialogC::EV_Selection) {
        ABL::MapControllerC::OnEventArrived(event, param);
        return;
    }
    ABL::SelectionC* selection = GetSelection();
    if (selection == nullptr) {
        return;
    }
    // With three points selected the two oldest are removed, so index 0 below is the newest pick.
    while (selection->GetCount() >= 2) {
        (void)selection->RemoveFirst(); // only the newest pick stays
    }
    // The flag suppresses only the drawing of the selection; the refresh at the end of the method
    // runs in either case.
    if (param != ABL::MapDialogC::c_noRedraw) {
        DrawSelected();
    }
    StakeoutModelC* model = GetModel();
    const ODM::DbTechnicalPointRefC picked = selection->GetTechPointRef(0);
    if (model != nullptr && !picked.IsNull()) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            const ODM::DbAbstractPointRefC abstract = picked->GetAbstractPoint();
            if (!abstract.IsNull()) {
                model->SetStakePtId(StringC(abstract->GetPointId()));
                // The model already has the new id when the hook runs, and the transaction is
                // still open, so an override can read the job in it. A database error thrown by
                // the override ends in the catch block below.
                OnDesignPointPicked();
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            // A pick that cannot be read is no design point: said, not taken.
            transaction.HandleError(error, true);
        }
    }
    // Also reached when no point was picked or reading it failed; the texts and the arrow then
    // follow the model as it stands.
    RefreshTrackPos();
}

} // namespace STO

/*
 * Draws a hidden-point computation as a sketch on the map: the hidden point with its label, the
 * auxiliary points, and lines that show how the method reaches the hidden point. OnInitController
 * makes the auxiliary layer before it calls drawSketch, because drawing starts by narrowing that
 * layer's filter to the points in use. Positions go through plotPoint, and one that cannot be
 * placed leaves out just the parts that need it, except the hidden point, without which no sketch
 * element is drawn. The fit key and the touch icon both end in FitSketch.
 */
#include "GBL_HPntMapPage.h"

#include "GBL_Assert.h"
#include "GBL_DbErrorLog.h"
#include "GBL_SurveyModel.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_MapConfig.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Symbol.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"

#include <limits>
#include <optional>
#include <vector>

namespace GBL {

namespace {

constexpr int TOUCH_ICON_ARROW = 2;
constexpr long DATUM_VIEW_WGS84 = 1;
// The map key hidden on this page (F2, zoom in).
constexpr int MAP_KEY_HIDDEN = 1;
constexpr int MAP_KEY_FIT = GUI::FK_SHF4;
constexpr int MAP_KEY_REDRAW = GUI::FK_SHF5;
// The look of the auxiliary points and the job's features.
constexpr GUI::ColorT PLOT_SYMBOL_COLOR{0, 0, 0};
constexpr GUI::ColorT PLOT_TEXT_COLOR{0, 15, 0};
constexpr GUI::ColorT PLOT_INVERSE_TEXT_COLOR{0, 0, 0};
constexpr long PLOT_ICON_TYPE = 1;
constexpr long PLOT_FUNCTIONALITY_MODE = ABL::DMPointFilterSettingC::c_onlyListedReferences;
constexpr int ICON_ANCHOR_CENTRE = 3;
constexpr int ARROW_AT_END = 2;
constexpr int ARROW_STYLE_DOUBLE_DISTANCE = 4;

using ElementPtrT = ABL::GraphicsLayerC::ElementPtrT;

// A position as a map point of the geographic frame without height; none
// when the active system cannot place it.
std::optional<GMP::Point3DC> plotPoint(const SDI::PositionC& position)
{
    GMP::Point3DC point;
    if (!ABL::DBCommonFunctionsC::MapPosition2GeoPoint(position, point)) {
        return std::nullopt;
    }
    // NaN marks the height as absent; 0 would be a real height.
    point.SetZ(std::numeric_limits<double>::quiet_NaN());
    return point;
}

// The line between two points of the geographic frame, in that frame.
GMP::LineC* newMapLine(const GMP::Point3DC& from, const GMP::Point3DC& to)
{
    // The line takes its frame from the first point alone, so both points must be in the same one;
    // those from plotPoint are.
    auto* line = new GMP::LineC(from.GetSpatialReference());
    (void)line->Create(from, to); // ends of the line's frame with plane coordinates: taken
    return line;
}

ElementPtrT newElement(GMP::GeometryBaseC* geometry, GUI::SymbolC* symbol)
{
    // Geometry and symbol pass into the element's own pointer types here, so callers hand in newly
    // made objects and do not delete them.
    ElementPtrT element = new ABL::GraphicsSimpleElementC;
    element->SetGeometry(ABL::GraphicsSimpleElementC::GeometryPtrT(geometry));
    element->SetSymbol(ABL::GraphicsSimpleElementC::SymbolPtrT(symbol));
    return element;
}

// A construction line from `from` to `to` with an arrow at its end.
ElementPtrT newConstructionLine(const GMP::Point3DC& from, const GMP::Point3DC& to, int arrowStyle)
{
    auto* symbol = new GUI::LineSymbolC;
    GUI::ArrowDefC arrow;
    arrow.SetStyle(arrowStyle);
    symbol->SetArrow(arrow, ARROW_AT_END);
    return newElement(newMapLine(from, to), symbol);
}

} // namespace

long TouchArrowFitRC::Execute()
{
    m_page.FitSketch();
    return 0;
}

HPntMapPageControllerC::HPntMapPageControllerC(GUI::ControllerC* results, HiddenPtModelC* model)
    : ABL::MapControllerC(MAP_KIND, nullptr, results, MAP_INDEX)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    auto* map = new ABL::MapDialogC(GetMapModel());
    map->SetHelpTok(TOK_HELP);
    (void)SetMapDialog(map); // the page's first map: taken
    SetMapFunctionKey(MAP_KEY_FIT, FKDef(0, TOK_FIT));
    SetMapFunctionKey(MAP_KEY_REDRAW, FKDef(0, TOK_REDRAW));
}

void HPntMapPageControllerC::OnInitController()
{
    ABL::MapControllerC::OnInitController();
    HideMapFunctionKeys(MAP_KEY_HIDDEN);
    ABL::MapDialogC* map = GetMapDialog();
    map->ConfigTouchIcon1(TOUCH_ICON_ARROW, new TouchArrowFitRC(*this));
    (void)ABL::MapConfigC::SetDatumView(DATUM_VIEW_WGS84); // a view the maps know
    // The auxiliary points in a layer of their own, over the job's points,
    // with a filter setting of its own.
    const ABL::DMPointFilterSettingC* jobSetting = map->GetSurveyPointLayer()->GetFilterSetting();
    // The job layer's setting is copied, not shared: restrictToAuxiliaryPoints changes this
    // filter, and a shared one would cut the job's own points down to A and B as well. A job layer
    // without a setting gives a default one.
    m_auxiliary = new ABL::SurveyPointLayerC(
        map->GetDatabase(), new ABL::DMPointFilterSettingC(jobSetting != nullptr ? *jobSetting : ABL::DMPointFilterSettingC()));
    // The casts bring two different layer types to their common base, so that one loop gives both
    // the same look.
    for (ABL::LayerLookC* look : {static_cast<ABL::LayerLookC*>(m_auxiliary.Get()),
                                  static_cast<ABL::LayerLookC*>(map->GetFeatureLayer().Get())}) {
        look->SetSymbolColor(PLOT_SYMBOL_COLOR);
        look->SetTextColor(PLOT_TEXT_COLOR);
        look->SetInverseTextColor(PLOT_INVERSE_TEXT_COLOR);
        look->SetIconType(PLOT_ICON_TYPE);
        look->SetSelectable(false);
    }
    (void)Expect(AddLayer(GMP::RefCountPtrC<GUI::LayerC>(m_auxiliary.Get())), __FILE__, __LINE__,
                 "AddLayer( m_poPointLayer )");
    // Comes last, since it needs both the auxiliary layer and the map's graphics layer.
    drawSketch();
}

void HPntMapPageControllerC::OnMapSHF4Pressed()
{
    FitSketch();
}

void HPntMapPageControllerC::FitSketch()
{
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr) {
        return;
    }
    // The job's own points and features would frame the whole job.
    const std::vector<GUI::LayerC*> ignored = {map->GetSurveyPointLayer().Get(), map->GetFeatureLayer().Get()};
    // The earlier flags are kept so that a layer already ignored stays so. With true and false
    // before, both are true during the fit and go back to true and false afterwards.
    std::vector<bool> before;
    for (GUI::LayerC* layer : ignored) {
        before.push_back(layer->IsExtentIgnored());
        layer->IgnoreExtent(true);
    }
    // The auxiliary layer is not among the ignored ones, so its points still count for the frame
    // beside the sketch elements.
    map->Fit();
    for (std::size_t i = 0; i < ignored.size(); ++i) {
        ignored[i]->IgnoreExtent(before[i]);
    }
}

// Limits the auxiliary layer to point A and, where the method uses it, point B. The ids are
// collected first and the filter is changed only after the commit, so a database error while
// reading them leaves the filter as it was.
void HPntMapPageControllerC::restrictToAuxiliaryPoints()
{
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    ABL::DMPointFilterSettingC* filter = m_auxiliary->GetFilterSetting(); // made with one
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        std::vector<unsigned long> references;
        for (const HiddenPtModelC::PointT which : {HiddenPtModelC::PT_AuxA, HiddenPtModelC::PT_AuxB}) {
            const ODM::DbTechnicalPointRefC& point = model->GetPointRef(which);
            // The method decides about B, not the reference alone: a B that the model still holds
            // stays hidden when the method does without it. A null reference is skipped, as it has
            // no id to read.
            if ((which == HiddenPtModelC::PT_AuxA || UsesPointB(model->GetMethod())) && !point.IsNull()) {
                references.push_back(point->GetUniqueId());
            }
        }
        transaction.Commit();
        references.push_back(0); // the list's end
        // Only the pointer is passed, without a length, so the closing 0 is what ends the list.
        // Ids 17 and 23 give 17, 23, 0; with no point at all the list is a single 0.
        filter->SetReferencesToShow(references.data());
        filter->SetSortOrder(0);
        filter->SetFunctionalityMode(PLOT_FUNCTIONALITY_MODE);
    } catch (const ODM::DbErrorC& error) {
        // The sketch is drawn all the same.
        LogDbError("GBL_HPntResult", __LINE__, error);
        transaction.HandleError(error, false); // logged just above
    }
}

void HPntMapPageControllerC::drawSketch()
{
    restrictToAuxiliaryPoints();
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetMapDialog()->GetGraphicsLayer();
    // Emptied before the hidden point is checked, so a hidden point that cannot be placed leaves
    // no elements of an earlier sketch behind.
    layer->RemoveAllElements();
    StringC ignoredId;
    SDI::PositionC a;
    SDI::PositionC b;
    model->GetPoint(HiddenPtModelC::PT_AuxA, ignoredId, a);
    model->GetPoint(HiddenPtModelC::PT_AuxB, ignoredId, b);
    const std::optional<GMP::Point3DC> hidden = plotPoint(model->GetHiddenPoint());
    if (!hidden) {
        return; // nothing to draw around
    }
    auto* icon = new GUI::PointSymbolIconC;
    icon->SetBitmap(BITMAP_HIDDEN_POINT, ICON_ANCHOR_CENTRE, 0, 0);
    (void)layer->AddElement(newElement(new GMP::Point3DC(*hidden), icon)); // not null
    // The label is an element of its own with its own copy of the point, because an element
    // carries one symbol and the icon already has the first.
    auto* label = new GUI::TextSymbolC;
    label->SetFont(0);
    const SurveyModelC* survey = model->GetSurveyModel();
    label->SetText(survey != nullptr ? survey->GetPointId() : StringC());
    (void)layer->AddElement(newElement(new GMP::Point3DC(*hidden), label)); // not null

    const std::optional<GMP::Point3DC> pointA = plotPoint(a);
    // B stays empty for a method that does not use it, even if the model holds a position for it.
    const std::optional<GMP::Point3DC> pointB = UsesPointB(model->GetMethod()) ? plotPoint(b) : std::nullopt;
    switch (model->GetMethod()) {
    case HPM_BearingDistance:
    case HPM_BackwardBearingDistance:
        // Both methods are drawn alike: the arrow runs from A to the hidden point, for the
        // backward bearing too.
        if (pointA) {
            (void)layer->AddElement(newConstructionLine(*pointA, *hidden, 0)); // not null
        }
        break;
    case HPM_DoubleBearing:
    case HPM_DoubleDistance: {
        const int style = model->GetMethod() == HPM_DoubleDistance ? ARROW_STYLE_DOUBLE_DISTANCE : 0;
        // Each line stands on its own: if only A can be placed, its arrow is drawn and B's is left
        // out.
        for (const std::optional<GMP::Point3DC>& from : {pointA, pointB}) {
            if (from) {
                (void)layer->AddElement(newConstructionLine(*from, *hidden, style)); // not null
            }
        }
        break;
    }
    case HPM_ChainageOffset: {
        // The reference line from A to B needs both ends and has no arrow, which sets it apart
        // from the offset line below.
        if (pointA && pointB) {
            (void)layer->AddElement(newElement(newMapLine(*pointA, *pointB), new GUI::LineSymbolC)); // not null
        }
        // The offset runs from the model's base point to the hidden point. It does not depend on A
        // and B being placed, so it can appear without the reference line.
        if (const std::optional<GMP::Point3DC> base = plotPoint(model->GetBasePoint())) {
            (void)layer->AddElement(newConstructionLine(*base, *hidden, 0)); // not null
        }
        break;
    }
    }
}

} // namespace GBL

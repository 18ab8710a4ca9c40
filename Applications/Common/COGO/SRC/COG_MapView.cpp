/*
 * Runs a calculation's map page: puts a graphics layer and, in plot mode, a further point layer on
 * the shown map, and answers its fit, redraw and edit keys. OnInitController has to come first,
 * because it finds or makes the layers that ShowPlotPoints, FitResults and OnMapF3Pressed work
 * with; each of them tests for its layer and does without it when there is none. Events go on to
 * OnMapEvent for the derived pages. When the point editor closes, the page draws its data again
 * and fits the map to it.
 */
#include "COG_MapView.h"

#include "COG_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_DMPointEditController.h"
#include "appframe/ABL_DMPointEditModel.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_LogManagement.h"

namespace COG {

namespace {

constexpr long MV_MAP_KIND = 10;
constexpr unsigned long MV_MAP_FLAGS = 0xFFFF;
constexpr long MV_SURVEY_POINT_LAYER = 1;
constexpr unsigned short MV_TOK_EDIT = 6365;
constexpr unsigned short MV_TOK_FIT = 4765;
constexpr unsigned short MV_TOK_REDRAW = 7031;
constexpr int MV_KEY_F2 = 1;
constexpr int MV_KEY_F3 = 2;
constexpr int MV_KEY_SHF4 = 9;
constexpr int MV_KEY_SHF5 = 10;
constexpr long MV_JOB_FEATURE_LAYER = 2;
constexpr long MV_SORT_BY_POINT_ID = 0;
constexpr long MV_SHOW_LISTED = 5;
constexpr int MV_TOUCH_ICON_ARROW = 2;
constexpr long MV_PLOT_ICON_TYPE = 1;
const GUI::ColorT MV_PLOT_SYMBOL_COLOR{3, 0, 0};
const GUI::ColorT MV_PLOT_TEXT_COLOR{3, 15, 0};
const GUI::ColorT MV_PLOT_INVERSE_TEXT_COLOR{3, 0, 0};

// The plot map's touch icon: fits the drawing.
class TouchArrowFitRC : public UTL::CommandI {
public:
    // Keeps a reference to the page, so the page has to outlive the command.
    explicit TouchArrowFitRC(COGOMapViewControllerC& page) : m_page(page) {}
    long Execute() override
    {
        m_page.OnMapSHF4Pressed();
        return 0;
    }

private:
    COGOMapViewControllerC& m_page;
};

} // namespace

COGOMapViewControllerC::COGOMapViewControllerC(bool plotMode)
    : ABL::MapControllerC(MV_MAP_KIND, nullptr, nullptr, MV_MAP_FLAGS), m_plotMode(plotMode)
{
    // Only an editing map gets the F3 key. OnMapF3Pressed tests the mode again, so a press that
    // still arrives in plot mode does nothing.
    if (!plotMode) {
        SetMapFunctionKey(MV_KEY_F3, FKDef(TXT::APP, MV_TOK_EDIT, FKDef::FLAG_ENABLED, nullptr));
    }
    SetMapFunctionKey(MV_KEY_SHF4, FKDef(TXT::APP, MV_TOK_FIT, FKDef::FLAG_ENABLED, nullptr));
    SetMapFunctionKey(MV_KEY_SHF5, FKDef(TXT::APP, MV_TOK_REDRAW, FKDef::FLAG_ENABLED, nullptr));
    if (plotMode) {
        HideMapFunctionKeys(MV_KEY_F2);
        HideMapFunctionKeys(MV_KEY_F3);
    }
}

COGOMapViewControllerC::~COGOMapViewControllerC() = default;

GUI::MapViewC* COGOMapViewControllerC::GetMapView() const
{
    // Null as long as there is no map dialog, so callers test the result.
    return GetMapDialog() != nullptr ? GetMapDialog()->GetMapView() : nullptr;
}

void COGOMapViewControllerC::OnInitController()
{
    SetTxtApplicationId(TXT::APP);
    ABL::MapControllerC::OnInitController();
    if (m_plotMode) {
        SetFunctionKey(GUI::FK_F2, FKDef());
        if (GetMapDialog() != nullptr) {
            GetMapDialog()->ConfigTouchIcon1(MV_TOUCH_ICON_ARROW, new TouchArrowFitRC(*this));
        }
    }
    GUI::MapViewC* view = GetMapView();
    if (view == nullptr) {
        return;
    }
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        GUI::LayerC* layer = view->GetLayer(i);
        // Null for a layer whose look cannot be set; such a layer keeps its own colours.
        auto* look = dynamic_cast<ABL::LayerLookC*>(layer);
        if (m_plotMode && look != nullptr &&
            (layer->GetLayerId() == MV_SURVEY_POINT_LAYER || layer->GetLayerId() == MV_JOB_FEATURE_LAYER)) {
            look->SetSymbolColor(MV_PLOT_SYMBOL_COLOR);
            look->SetTextColor(MV_PLOT_TEXT_COLOR);
            look->SetInverseTextColor(MV_PLOT_INVERSE_TEXT_COLOR);
            look->SetIconType(MV_PLOT_ICON_TYPE);
            look->SetSelectable(false);
        }
        if (layer->GetLayerId() == MV_SURVEY_POINT_LAYER) {
            // Kept for OnMapF3Pressed, which takes the database from it. It stays null when layer
            // 1 is of another class, and F3 then does nothing.
            m_surveyPoints = dynamic_cast<ABL::SurveyPointLayerC*>(layer);
        }
    }
    // The page and the map each hold a counted reference to the layer. It takes the view's spatial
    // reference so that its drawing lies in the same frame as the map.
    m_graphics = new ABL::GraphicsLayerC();
    m_graphics->SetSpatialReference(view->GetSpatialReference());
    (void)AddLayer(GMP::RefCountPtrC<GUI::LayerC>(m_graphics.Get())); // a new layer of the shown map
    if (m_plotMode) {
        ABL::JobHelperC job;
        m_plotPoints = new ABL::SurveyPointLayerC(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB), new ABL::DMPointFilterSettingC);
        m_plotPoints->SetSpatialReference(view->GetSpatialReference());
        m_plotPoints->SetSelectable(false);
        (void)AddLayer(GMP::RefCountPtrC<GUI::LayerC>(m_plotPoints.Get())); // a new layer of the shown map
    }
}

// Rebuilds m_shownIds and hands it to the plot layer's filter. Null points are skipped: points
// with the ids 7, none and 9 give the list 7, 9, 0.
void COGOMapViewControllerC::ShowPlotPoints(const std::vector<ODM::DbTechnicalPointRefC>& points, const char* logSource)
{
    m_shownIds.clear();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true); // joins the task's transaction when one is active
        for (const ODM::DbTechnicalPointRefC& point : points) {
            if (!point.IsNull()) {
                m_shownIds.push_back(point->GetUniqueId());
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(logSource, __LINE__, 100, "Exception catched (%d)\n", static_cast<int>(error.GetKind()));
        UTL::LogManagementC::Log(logSource, __LINE__, 100, "Error string: (%s)\n", error.what());
    }
    // Added after the catch, so the list is terminated even when reading broke off. Without points
    // the list is the 0 alone.
    m_shownIds.push_back(0);
    if (m_plotPoints) {
        ABL::DMPointFilterSettingC* filter = m_plotPoints->GetFilterSetting();
        // The filter gets a bare pointer without a count: the 0 marks the end, and the list is a
        // member so that it outlives this call.
        filter->SetReferencesToShow(m_shownIds.data());
        filter->SetSortOrder(MV_SORT_BY_POINT_ID);
        filter->SetFunctionalityMode(MV_SHOW_LISTED);
    }
}

void COGOMapViewControllerC::OnEventArrived(unsigned short event, unsigned long parameter)
{
    OnMapEvent(event, parameter);
}

void COGOMapViewControllerC::RefreshMap()
{
    if (GetMapDialog() != nullptr) {
        GetMapDialog()->Draw();
    }
}

// Has every layer but m_graphics ignored while the map fits, then lifts that again.
void COGOMapViewControllerC::FitResults(bool /*always*/)
{
    GUI::MapViewC* view = GetMapView();
    if (view == nullptr || !m_graphics) {
        return;
    }
    // The calculation's drawing alone decides the zoom.
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        view->GetLayer(i)->IgnoreExtent(view->GetLayer(i) != m_graphics.Get());
    }
    GetMapDialog()->Fit();
    // Lifted on all layers, so that a later fit counts them again. An ignore flag set earlier by
    // other code is not kept.
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        view->GetLayer(i)->IgnoreExtent(false);
    }
}

void COGOMapViewControllerC::OnMapF3Pressed()
{
    ABL::SelectionC* selection = GetSelection();
    if (m_plotMode || !m_surveyPoints || selection == nullptr || selection->GetCount() == 0) {
        return;
    }
    // Declared outside the try block because the editor needs the reference after the commit. Of
    // several selected points only the first is edited.
    ODM::DbTechnicalPointRefC point;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false); // joins the task's transaction when one is active
        point = selection->GetTechPointRef(0);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log("COG_Inverse", __LINE__, 100, "DB error: %s\n", error.what());
        return;
    }
    if (point.IsNull()) {
        return;
    }
    if (GetController(EDIT_CONTROLLER_ID) != nullptr) {
        (void)DestroyController(EDIT_CONTROLLER_ID); // a fresh editor each time
    }
    auto* model = new ABL::DMPointEditModelC;
    model->SetDatabase(m_surveyPoints->GetDatabase());
    model->SetTechnicalPointRef(point);
    auto* editor = new ABL::DMPointEditControllerC(model);
    // A refused editor has not been taken over, so it is freed here.
    if (!AddController(EDIT_CONTROLLER_ID, editor, false)) {
        delete editor;
        return;
    }
    (void)SetActiveController(EDIT_CONTROLLER_ID, true); // added just above
}

void COGOMapViewControllerC::OnMapSHF4Pressed() { FitResults(true); }

void COGOMapViewControllerC::OnMapSHF5Pressed() { RefreshMap(); }

void COGOMapViewControllerC::OnActiveControllerClosed(long id, long code)
{
    // The derived page draws first: the edit may have moved a point, and the fit goes by what is
    // drawn.
    RefreshApplicationData();
    FitResults(true);
    ABL::MapControllerC::OnActiveControllerClosed(id, code); // the closed editor is destroyed
}

} // namespace COG

/*
 * Turns keys, clicks and page activation into changes of the road plot's view. Each operation
 * collects the control and the models through View(), gives up when something it needs is null,
 * then adjusts the control and ends in DrawPlot with the configured plot type. Two flags on the
 * control steer this: "drawn" is cleared when the page is activated, and OnFocusGot reads it to
 * decide whether "scaled" must be cleared too. Activation therefore has to come before the focus
 * step for the plot to be fitted afresh.
 */
#include "WYM_PlotMeasDialog.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "uikit/GUI_Canvas.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_FunctionKey.h"

namespace WYM {

namespace {

constexpr unsigned short PLOT_TOK_RESET = 315;        // roads text
constexpr unsigned short PLOT_TOK_POSITION = 7028;    // common text
constexpr double PLOT_BACKWARDS_INCREMENT = -0.00001; // a chainage increment below it steps backwards
constexpr int PLOT_SCROLL_MARK = 6;                   // the column a page's lines leave for the scroll mark

// The section drawn on the page, or null when the road model's holds none.
CrossSectionC* shownSection(RoadModelC& road)
{
    CrossSectionC* section = road.GetCrossSection();
    return section->GetStart() != nullptr ? section : nullptr;
}

} // namespace

PlotMeasDialogC::PlotMeasDialogC() { SetId(DIALOG_ID); }

// Index 1 yields the plot and any other index, 0 included, gives END_OF_PAGE, so the page holds a
// single control.
long PlotMeasDialogC::GetCtrlId(unsigned short index) const { return index == 1 ? L_PLOT : END_OF_PAGE; }

GUI::BaseCtrlC* PlotMeasDialogC::CreateCtrl(long controlId)
{
    if (controlId != L_PLOT) {
        return nullptr;
    }
    auto* plot = new CrossPlotDrawCtrlC();
    plot->SetFrame(false);
    plot->SetDrawn(false);
    return plot;
}

// Looks everything up afresh on each call, so the pointers serve one operation and are not kept.
// Any of them may be null, which callers test with IsComplete().
PlotMeasDialogC::PlotViewT PlotMeasDialogC::View()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    return {GetDrawCtrl(L_PLOT), configs->GetActiveRoadConfigModel(), GetRegisteredModel<RoadModelC>(MODEL_ROAD),
            configs->GetActiveLayer()};
}

CrossPlotDrawCtrlC* PlotMeasDialogC::GetDrawCtrl(long id) const
{
    // The const_cast lets this const getter use Find. The result is null both when no control has
    // the id and when the control is of another type.
    return dynamic_cast<CrossPlotDrawCtrlC*>(const_cast<PlotMeasDialogC*>(this)->Find(id, false));
}

void PlotMeasDialogC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_SHF3, FKDef(ROADS_TEXT_APP, PLOT_TOK_RESET, FKDef::FLAG_ENABLED, this));
    const CrossPlotDrawCtrlC* plot = GetDrawCtrl(L_PLOT);
    // With a touch screen, or without a plot, an empty definition is set, so that a key left from
    // an earlier activation does not remain.
    SetFunctionKey(GUI::FK_SHF4, plot != nullptr && !plot->IsTouchScreenUsed()
                                     ? FKDef(0, PLOT_TOK_POSITION, FKDef::FLAG_ENABLED, this)
                                     : FKDef());
}

void PlotMeasDialogC::OnInitDialog()
{
    BaseMeasDialogC::OnInitDialog();
    CrossPlotDrawCtrlC* plot = GetDrawCtrl(L_PLOT);
    if (plot == nullptr) {
        return;
    }
    GUI::RectT page, control;
    GetSize(page);
    plot->GetSize(control);
    if (page.Height() <= 0) { // the body of a tabbed page
        page = {0, 0, GUI::CanvasC::WIDTH - PLOT_SCROLL_MARK, GUI::DesktopC::BODY_HEIGHT - (GUI::CanvasC::LineHeight() + 3)};
    }
    // A control that already has a width keeps it, and otherwise takes the page's. The height
    // comes from the page in either case.
    const int width = control.Width() > 0 ? control.Width() : page.Width();
    plot->SetSize({control.left, page.top, control.left + width, page.top + page.Height()});
    // The size is read back after SetSize, so the draw area follows the rectangle the control
    // really has.
    plot->GetSize(control);
    plot->SetDrawArea(0, 0, static_cast<short>(control.Width()), static_cast<short>(control.Height()),
                      static_cast<short>(control.left), static_cast<short>(control.top));
}

void PlotMeasDialogC::OnDialogActivated()
{
    if (CrossPlotDrawCtrlC* plot = GetDrawCtrl(L_PLOT)) {
        plot->SetDrawn(false);
    }
    SetFunctionKeys(); // the touch screen may have been switched since
    BaseMeasDialogC::OnDialogActivated();
}

void PlotMeasDialogC::OnShown(bool shown)
{
    BaseMeasDialogC::OnShown(shown);
    if (shown) {
        OnFocusGot();
    }
}

// Redraws for the configured plot type. The scale is given up only if the plot is marked not
// drawn, so a further focus on a plot still drawn leaves its scaled flag alone.
void PlotMeasDialogC::OnFocusGot()
{
    const PlotViewT view = View();
    const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    // The project configuration is not used below; it only has to be registered before anything is
    // drawn.
    if (!view.IsComplete() || setout == nullptr || GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG) == nullptr) {
        return;
    }
    const auto [plot, config, road, layer] = view;
    const PlotT type = config->GetPlotType();
    switch (type) {
    case PLOT_CROSS_SECTION: {
        const DoubleC increment = setout->GetDouble(SV_CHAINAGE_INC);
        // An increment of -1.0 reverses the section, while 0, -0.000001 or an invalid value does
        // not: the small limit keeps rounding noise around zero from flipping the view.
        plot->SetDrawReversed(increment.IsValid() && increment.GetDbl() < PLOT_BACKWARDS_INCREMENT);
        if (shownSection(*road) == nullptr) {
            return;
        }
        // IsDrawn has to be tested before the flag is cleared below, or the section would lose its
        // scale at every focus.
        if (!plot->IsDrawn()) {
            plot->SetScaled(false);
        }
        plot->SetDrawn(false);
        break;
    }
    case PLOT_PLAN:
        plot->SetDrawReversed(false);
        // Equal factors keep plan distances in the same proportion on both axes.
        plot->SetExagerations(1.0, 1.0);
        if (!plot->IsDrawn()) {
            plot->SetScaled(false);
        }
        break;
    case PLOT_PROFILE:
        plot->SetDrawReversed(false);
        if (!plot->IsDrawn()) {
            plot->SetScaled(false);
        }
        plot->SetDrawn(false);
        break;
    default: return;
    }
    plot->DrawPlot(type, *layer);
}

void PlotMeasDialogC::OnSHF3Pressed()
{
    const PlotViewT view = View();
    if (!view.IsComplete()) {
        return;
    }
    const auto [plot, config, road, layer] = view;
    plot->SetDrawn(false);
    plot->SetScaled(false);
    plot->DrawPlot(config->GetPlotType(), *layer);
}

// Centres on the measured position in the axes of the plot type: offset and height for a section,
// E and N for the plan, distance along the layer and height for the profile.
void PlotMeasDialogC::OnSHF4Pressed()
{
    const PlotViewT view = View();
    const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (!view.IsComplete() || setout == nullptr) {
        return;
    }
    const auto [plot, config, road, layer] = view;
    const PlotT type = config->GetPlotType();
    DoubleC x, y;
    switch (type) {
    case PLOT_CROSS_SECTION:
        if (shownSection(*road) == nullptr) {
            return;
        }
        x = setout->GetDouble(SV_CTL_OFFSET);
        y = setout->GetDouble(SV_MEAS_H);
        break;
    case PLOT_PLAN:
        x = setout->GetDouble(SV_MEAS_E);
        y = setout->GetDouble(SV_MEAS_N);
        break;
    case PLOT_PROFILE: {
        ChainageC chainage = setout->GetChainage(SV_CUR_CHAINAGE);
        double distance = 0;
        // The profile's horizontal axis is a distance, so the chainage must be converted first. If
        // it is invalid or the layer cannot place it, x stays as constructed.
        if (chainage.IsChainageValid() && layer->GetDistance(chainage, &distance)) {
            x = DoubleC(distance, true);
        }
        y = setout->GetDouble(SV_MEAS_H);
        break;
    }
    default: return;
    }
    plot->SetDrawn(false);
    if (x.IsValid() && y.IsValid()) { // without a current position the view stays where it is
        plot->SetPI(x, y);
    }
    plot->DrawPlot(type, *layer);
}

void PlotMeasDialogC::Zoom(bool in)
{
    const PlotViewT view = View();
    if (!view.IsComplete()) {
        return;
    }
    const auto [plot, config, road, layer] = view;
    // The factors are reciprocal: 1.5 * 2/3 = 1, so zooming in and then out returns to the same
    // scale.
    const double factor = in ? ZOOM_IN : ZOOM_OUT;
    const PlotT type = config->GetPlotType();
    plot->SetDrawn(false);
    switch (type) {
    case PLOT_CROSS_SECTION: {
        CrossSectionC* section = shownSection(*road);
        if (section == nullptr) {
            return;
        }
        plot->SetMaxMinValuesPI(section, true);
        break;
    }
    case PLOT_PLAN:
        // Without a touch screen the plan zooms around the measured position, if valid. With one,
        // the centre is left alone, since the user may have set it by a click.
        if (!plot->IsTouchScreenUsed()) {
            const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
            if (setout == nullptr) {
                return;
            }
            const DoubleC e = setout->GetDouble(SV_MEAS_E), n = setout->GetDouble(SV_MEAS_N);
            if (e.IsValid() && n.IsValid()) {
                plot->SetPI(e, n);
            }
        }
        break;
    case PLOT_PROFILE: break;
    default: return;
    }
    plot->Zoom(factor);
    plot->DrawPlot(type, *layer);
}

void PlotMeasDialogC::Pan(PanDirectionT direction)
{
    const PlotViewT view = View();
    if (view.plot == nullptr) {
        return;
    }
    // The move needs only the control; the redraw below also needs the models.
    view.plot->Pan(direction);
    if (view.IsComplete()) {
        view.plot->DrawPlot(view.config->GetPlotType(), *view.layer);
    }
}

bool PlotMeasDialogC::OnMouseClick(bool left, bool pressed, const GUI::PointT& where)
{
    // Releases and clicks of other buttons are reported as handled, though nothing is done with
    // them.
    if (!left || !pressed) {
        return true;
    }
    const PlotViewT view = View();
    CrossPlotDrawCtrlC* plot = view.plot;
    if (plot == nullptr) {
        return false;
    }
    const auto x = static_cast<short>(where.x), y = static_cast<short>(where.y);
    // The zoom buttons are tested before the point is taken as a plot position, otherwise pressing
    // one would also recentre the view.
    if (plot->WasZoomIn(x, y)) {
        Zoom(true);
        return true;
    }
    if (plot->WasZoomOut(x, y)) {
        Zoom(false);
        return true;
    }
    if (!view.IsComplete()) {
        return false;
    }
    // Pixels are converted before SetPI moves the centre, while the mapping still matches what the
    // user clicked on.
    const DoubleC worldX(plot->GetWorldX(x), true), worldY(plot->GetWorldY(y), true);
    const PlotT type = view.config->GetPlotType();
    // A section keeps the chosen centre itself and the plot then takes its limits from it; for the
    // other types the centre goes straight to the plot.
    if (type == PLOT_CROSS_SECTION) {
        CrossSectionC* section = view.road->GetCrossSection();
        section->SetPI(worldX, worldY);
        plot->SetMaxMinValuesPI(section, false);
    } else {
        plot->SetPI(worldX, worldY);
    }
    plot->DrawPlot(type, *view.layer);
    return true;
}

} // namespace WYM

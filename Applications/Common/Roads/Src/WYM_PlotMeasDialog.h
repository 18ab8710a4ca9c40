#pragma once
// The Plot page of the roads measuring screen: the road plot of the current
// cross section, the plan of the task's layer or the profile along its
// centreline, as the road configuration's plot type says. The page decides
// when the plot is redrawn, rescaled and recentred: SHIFT F3 resets the
// view, SHIFT F4 centres it on the current position, the measuring tab
// dialog's keys zoom and pan it, and a click zooms on the touch buttons or
// centres on the point clicked.
//
// Decisions:
// - The page redraws when it is shown (the toolkit gives a page no focus of
//   its own): OnFocusGot runs after the activation has marked the plot not
//   drawn.
// - The plot takes the page's body below the tab row: the page has no size
//   of its own in this toolkit, so the body is the desktop's less the tab
//   row, as wide as the page's lines (the scroll mark column left free).
// - The keys are set again at each activation, so SHIFT F4 follows the
//   touch-screen flag as it is then.
// - Without the models a step needs the step does nothing; a click then is
//   not handled.
#include "WYM_BaseMeasDialog.h"
#include "WYM_CrossPlot.h"

namespace WYM {

class LayerC;
class RoadConfigModelC;
class RoadModelC;

class PlotMeasDialogC : public BaseMeasDialogC {
public:
    static constexpr long DIALOG_ID = 48;
    static constexpr long L_PLOT = 3;
    static constexpr double ZOOM_IN = 1.5, ZOOM_OUT = 2.0 / 3.0;

    PlotMeasDialogC();

    long GetCtrlId(unsigned short index) const override;
    GUI::BaseCtrlC* CreateCtrl(long controlId) override;
    void SetFunctionKeys() override;
    void OnInitDialog() override;
    void OnDialogActivated() override;
    void OnFocusGot() override;
    void OnSHF3Pressed() override;
    void OnSHF4Pressed() override;
    bool OnMouseClick(bool left, bool pressed, const GUI::PointT& where) override;
    virtual void Pan(PanDirectionT direction);

    void Zoom(bool in);
    CrossPlotDrawCtrlC* GetDrawCtrl(long id) const;

protected:
    void OnShown(bool shown) override;

private:
    // What the view operations redraw with: the plot, the road
    // configuration, the road model and the task's layer (null when missing).
    struct PlotViewT {
        CrossPlotDrawCtrlC* plot;
        const RoadConfigModelC* config;
        RoadModelC* road;
        LayerC* layer;
        bool IsComplete() const { return plot != nullptr && config != nullptr && road != nullptr && layer != nullptr; }
    };
    PlotViewT View();
};

class RoadPlotMeasDialogC : public PlotMeasDialogC {};

} // namespace WYM

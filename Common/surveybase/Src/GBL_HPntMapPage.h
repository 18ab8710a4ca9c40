#pragma once
// The plot page of the hidden-point results: the job's map with the
// auxiliary points of the computation (a layer of their own), the hidden
// point with its id and the construction lines of the method. SHIFT F4 and
// the touch icon fit the view to the sketch, SHIFT F5 redraws the map.
#include "GBL_HiddenPtModel.h"

#include "appframe/ABL_MapController.h"
#include "appframe/ABL_SurveyPointLayer.h"
#include "utilkit/UTL_Command.h"

namespace GBL {

class HPntMapPageControllerC;

// The command of the plot page's touch icon: fits the view.
class TouchArrowFitRC : public UTL::CommandI {
public:
    explicit TouchArrowFitRC(HPntMapPageControllerC& page) : m_page(page) {}
    long Execute() override;

private:
    HPntMapPageControllerC& m_page;
};

class HPntMapPageControllerC : public ABL::MapControllerC {
public:
    static constexpr long MAP_KIND = 3;
    static constexpr unsigned long MAP_INDEX = 65535;
    static constexpr unsigned short TOK_HELP = 5161;
    static constexpr unsigned short TOK_FIT = 4765;
    static constexpr unsigned short TOK_REDRAW = 7031;
    static constexpr unsigned short BITMAP_HIDDEN_POINT = 263;

    // A page of `results`, the tabbed results of `model`.
    HPntMapPageControllerC(GUI::ControllerC* results, HiddenPtModelC* model);

    void OnInitController() override;
    void OnMapSHF4Pressed() override;

    // Frames the sketch: the job's other points and features do not count.
    void FitSketch();
    // The layer of the auxiliary points; null before the page is shown.
    [[nodiscard]] const GMP::RefCountPtrC<ABL::SurveyPointLayerC>& GetAuxiliaryLayer() const { return m_auxiliary; }

private:
    // The auxiliary points' layer shows only them.
    void restrictToAuxiliaryPoints();
    void drawSketch();

    GMP::RefCountPtrC<ABL::SurveyPointLayerC> m_auxiliary;
};

} // namespace GBL

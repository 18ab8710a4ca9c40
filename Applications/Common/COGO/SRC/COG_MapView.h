#pragma once
// The base of the calculations' map pages: the job's map with a graphics
// layer of the calculation's own on top, the survey point layer (layer 1)
// through which picks arrive, a fit to the drawn calculation (SHIFT F4),
// a redraw (SHIFT F5) and the editor of the picked point (F3, child 99; a
// new one each time). Picks come as the map's EVENT_PICK with the point
// selected (cursor keys and ENTER on the map, ABL_MapDialog.h); a pick
// with an empty selection is ignored. Derived pages draw in
// RefreshApplicationData and take picks in OnMapEvent.
//
// In plot mode (the result screens' maps) the page only shows: map keys
// F2 and F3 are hidden and the controller's F2 is blank, the job's point
// and feature layers (ids 1 and 2) draw every record alike in the plot
// colours and take no picks, and the map's touch icon fits the drawing as
// SHIFT F4 does (the toolkit gives pages no touches: SHIFT F4 is the way).
// A plot map has a point layer of its own over the measurement job that
// shows only the points a page names (ShowPlotPoints).
#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_MapController.h"
#include "appframe/ABL_SurveyPointLayer.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "GMP_RefCountPtr.h"

#include <vector>

namespace GUI {
class MapViewC;
}

namespace COG {

class COGOMapViewControllerC : public ABL::MapControllerC {
public:
    static constexpr long EDIT_CONTROLLER_ID = 99;
    static constexpr unsigned short EVENT_PICK = ABL::MapDialogC::EV_Selection;

    explicit COGOMapViewControllerC(bool plotMode = false);
    ~COGOMapViewControllerC() override;

    [[nodiscard]] bool IsInPlotMode() const { return m_plotMode; }
    GUI::MapViewC* GetMapView() const;
    GMP::RefCountPtrC<ABL::SurveyPointLayerC> GetSurveyPointLayer() const { return m_surveyPoints; }
    GMP::RefCountPtrC<ABL::GraphicsLayerC> GetGraphicsLayer() const { return m_graphics; }
    void SetActiveControlID(long id) { m_activeControl = id; }
    long GetActiveControlID() const { return m_activeControl; }

    virtual void OnMapEvent(unsigned short /*event*/, unsigned long /*parameter*/) {}
    virtual void OnMapActivated() {}
    virtual void RefreshMap();
    virtual void FitResults(bool always);
    virtual void RefreshApplicationData() {}
    // The unique ids the plot map shows, 0-terminated.
    const std::vector<unsigned long>& GetShownIds() const { return m_shownIds; }

    void OnInitController() override;
    void OnEventArrived(unsigned short event, unsigned long parameter) override;
    void OnMapF3Pressed() override;
    void OnMapSHF4Pressed() override;
    void OnMapSHF5Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

protected:
    // The plot map's points: only those of `points` that are set (their
    // unique ids read in the task's transaction or one of their own; a job
    // error is logged under `logSource` and leaves those read).
    void ShowPlotPoints(const std::vector<ODM::DbTechnicalPointRefC>& points, const char* logSource);

private:
    bool m_plotMode;
    long m_activeControl = 0;
    GMP::RefCountPtrC<ABL::GraphicsLayerC> m_graphics;
    GMP::RefCountPtrC<ABL::SurveyPointLayerC> m_surveyPoints;
    GMP::RefCountPtrC<ABL::SurveyPointLayerC> m_plotPoints;
    std::vector<unsigned long> m_shownIds{0};
};

} // namespace COG

#pragma once
// The map page of the new/edit screen of a reference line or arc: the
// object being defined drawn over the job's points (an arc completed to its
// circle by the complementary arc in a colour of its own), and the points of
// the definition picked on the map. Each pick fills the point line the model
// has in focus and moves the focus on: start, second, end for an arc through
// three points, start and end for a line by two points; start again for the
// other methods. While a stored object is shown (plot mode) the map only
// shows it. Outside it the message line asks for the point in focus
// whenever the page is shown: on its tab, and again when a screen over it
// closes.
//
// The drawing is made in the active coordinate system's projected frame,
// or, when no projected system is active, in the map's own working grid.
#include "STO_RefLineNewEditModel.h"

#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_MapController.h"
#include "appframe/ABL_SurveyPointLayer.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_RefCountPtr.h"
#include "uikit/GUI_Symbol.h"

#include <cstdint>

namespace STO {

// The rest of the circle of `arc`: from its end through the middle of the
// rest back to its start. False when `arc` is empty or has no circle.
[[nodiscard]] bool RestOfCircle(const GMP::CircularArcC& arc, GMP::CircularArcC& rest);
// The line symbol of a reference line or arc: an arrow at its end.
[[nodiscard]] GMP::RefCountPtrC<GUI::LineSymbolC> ArrowLineSymbol();

class RefLineMapViewControllerDataC {
public:
    bool plotMode = false;
    GMP::RefCountPtrC<ABL::GraphicsLayerC> graphicsLayer;
    GMP::RefCountPtrC<ABL::SurveyPointLayerC> surveyPointLayer;
    GMP::RefCountPtrC<GMP::LineC> line;
    GMP::RefCountPtrC<GMP::CircularArcC> arc;
    GMP::RefCountPtrC<GMP::CircularArcC> complementaryArc;
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element1;
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element2;
    ManageReferenceNewEditModelC* model = nullptr;
    // The point editor while it is open (controller 101).
    GUI::ControllerC* pointEdit = nullptr;
};

class RefLineMapViewControllerC : public ABL::MapControllerC {
public:
    static constexpr long POINT_EDIT_ID = 101;
    // Results of the drawing.
    static constexpr std::int32_t RESULT_FAIL = static_cast<std::int32_t>(0x80004005u);
    static constexpr std::int32_t RESULT_OUT_OF_MEMORY = static_cast<std::int32_t>(0x8007000Eu);
    static constexpr std::int32_t RESULT_INVALID_ARGUMENT = static_cast<std::int32_t>(0x80070057u);

    explicit RefLineMapViewControllerC(ManageReferenceNewEditModelC* model);
    ~RefLineMapViewControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    void OnInitController() override;
    // Each time the page is shown (its tab chosen, or its screen shown again
    // when a step run after it closes): the mode the model asks for and the
    // prompt of the field in focus.
    void OnControllerActivated() override;
    void OnTabActivated() override;
    // The point editor over the page has closed: its prompt again.
    void OnActiveControllerClosed(long id, long code) override;
    void OnEventArrived(unsigned short event, unsigned long param) override;
    void OnMapF3Pressed() override;
    void OnMapSHF4Pressed() override;
    void OnMapSHF5Pressed() override;

    // A pick on the map (EVENT_PICK) fills the focused point field.
    virtual void OnMapEvent(unsigned short event, unsigned long param);
    virtual void RefreshMap();
    // Zooms to the reference object.
    virtual void FitResults();
    // Builds the drawing from the model and hands it to the elements; 0, or
    // one of the results above.
    virtual std::int32_t RefreshApplicationData();

    [[nodiscard]] bool IsInPlotMode() const { return m_data.plotMode; }
    void SetPlotMode(bool plotMode);
    void UpdateMessageLine();
    [[nodiscard]] GUI::MapViewC* GetMapView() const;
    [[nodiscard]] RefLineMapViewControllerDataC& GetData() { return m_data; }
    [[nodiscard]] GMP::RefCountPtrC<ABL::SurveyPointLayerC> GetSurveyPointLayer() const { return m_data.surveyPointLayer; }
    [[nodiscard]] GMP::RefCountPtrC<ABL::GraphicsLayerC> GetGraphicsLayer() const { return m_data.graphicsLayer; }

private:
    [[nodiscard]] std::int32_t BuildDrawing();
    [[nodiscard]] std::int32_t AssignDrawing();
    [[nodiscard]] bool PlaceOf(const ODM::DbTechnicalPointRefC& point, GMP::Point3DC& place) const;
    void SelectFocusedPoint();

    RefLineMapViewControllerDataC m_data;
};

} // namespace STO

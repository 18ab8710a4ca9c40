#pragma once
// The task wizard's map page (page 4): the selected layer's stringlines on
// the framework's map, the chosen line (the model's middle line) drawn
// over them and named; F2 and F3 step to the previous and next
// stringline, F1 goes on to the define page (or, at the wizard's end,
// stores the task and opens the begin screen), F6 goes back.
//
// The individual-stringline tasks have a variant of the page: the chosen
// line is the layer's centreline, marked at the plot chainage; SHIFT F2
// steps the plot chainage, SHIFT F5 opens the stringline list.
//
// Decisions:
// - Each activation makes the layer's centreline the chosen line again.
#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_MapController.h"
#include "uikit/GUI_Model.h"

namespace WYM {

class ObjectWizardModelC;

class ObjectWizardMapControllerC : public ABL::MapControllerC {
public:
    static constexpr long PAGE_ID = 4;
    static constexpr long ID_NEXT = 0;
    static constexpr long ID_BEGIN = 2016;
    enum SelectT : long { SELECT_NEXT = 0, SELECT_PREVIOUS = 1 };

    ObjectWizardMapControllerC();

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long result) override;
    bool ConfirmClose(bool ask) override;
    void OnMapF1Pressed() override;
    void OnMapF2Pressed() override;
    void OnMapF3Pressed() override;
    void OnMapF6Pressed() override;
    // Centres the map on the middle of the chosen line.
    void OnMapSHF4Pressed() override;

    virtual GUI::ControllerC* CreateNextController();
    virtual bool IsWizardAtEnd() { return false; }
    virtual bool IsWizardAtBegin() { return false; }
    virtual void SetFunctionKeys();
    virtual bool IsInputValid() { return true; }
    virtual void OnSelectionChanged() {}

    bool SelectLine(long direction);
    bool SetLineName();

protected:
    ObjectWizardModelC* Wizard() const;

private:
    // The layer's lines on the map, the centreline chosen; false without
    // map, graphics or layer.
    bool ShowLayer();
};

class ObjectWizardStringlineMapControllerC : public ObjectWizardMapControllerC {
public:
    static constexpr long ID_LIST = 0;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long result) override;
    void SetFunctionKeys() override;
    void OnSelectionChanged() override;
    // Steps the plot chainage by the plot step.
    void OnMapSHF2Pressed() override;
    // Opens the stringline list.
    void OnMapSHF5Pressed() override;

    // Moves the marker to the plot chainage on the chosen line.
    void UpdatePlotMarker();

private:
    // The plot chainage on the chosen line; false without one.
    bool PlotPoint(GMP::Point3DC& point) const;

    GMP::RefCountPtrC<ABL::GraphicsLayerC> m_markers;
};

} // namespace WYM

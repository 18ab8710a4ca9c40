#pragma once
// The task wizard's map page (page 4): the selected layer's stringlines on
// the framework's map, the chosen line (the model's middle line) drawn
// over them and named; F2 and F3 step to the previous and next
// stringline, F1 goes on to the define page (or, at the wizard's end,
// stores the task and opens the begin screen), F6 goes back.
//
// Decisions:
// - Each activation makes the layer's centreline the chosen line again.
// - The individual-stringline variant (plot chainage marker, stringline
//   list) is not built: those tasks choose on the cross section.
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

private:
    ObjectWizardModelC* Wizard() const;
    // The layer's lines on the map, the centreline chosen; false without
    // map, graphics or layer.
    bool ShowLayer();
};

} // namespace WYM

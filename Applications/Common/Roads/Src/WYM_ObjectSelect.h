#pragma once
// The stringline choice of the stringline set-outs (extras 5012): the
// selected layer's cross section at the current chainage, as the task
// wizard's selection page shows it, on which the user picks the stringline
// to stake with a click (the nearest cut stringline) and confirms with
// CONT. Closing it recomputes the set-out for the chosen line.
//
// Decisions:
// - The selection page is added once, under its id 27 (the page the
//   selection's operations address); no second instance is added.
// - A click that finds no cut stringline, or one the task refuses, leaves
//   the choice as it was; a centreline task takes no clicks.
#include "WYM_ObjectWizard.h"

namespace WYM {

class CrossSectionPointC;

class ObjectSelectDialogC : public ObjectWizardSelectDialogC {
public:
    static constexpr long DIALOG_ID = 27;

    ObjectSelectDialogC();

    void InitSelection() override;
    // True when the click is not taken (toolkit convention).
    bool OnMouseClick(bool left, bool pressed, const GUI::PointT& where) override;

private:
    // The section's point of the stringline `uniqueId`, or null.
    CrossSectionPointC* SectionPoint(unsigned long uniqueId);
};

class ObjectSelectControllerC : public ObjectWizardSelectControllerC {
public:
    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnControllerClosed(long code) override;
    void OnF1Pressed() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectSelectDialogC(); }
};

} // namespace WYM

/*
 * Lets the user change the stringline of a running stringline set-out on the plotted cross
 * section. The dialog finds a section point by the line's unique id, has the wizard model accept
 * the line, and then updates the plot's mark and the name shown. The controller replaces the
 * wizard's step to a next page with a plain close, and its closing handler passes the new choice
 * to the set-out method.
 */
#include "WYM_ObjectSelect.h"

#include "WYM_ConfigContainer.h"
#include "WYM_CrossPlot.h"
#include "WYM_CrossSection.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "appframe/ABL_ConfigScreenKeys.h"

namespace WYM {

namespace {

bool isStringlineSetout()
{
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    return type == 1 || type == 501;
}

} // namespace

ObjectSelectDialogC::ObjectSelectDialogC() { SetId(DIALOG_ID); }

// Walks the section's linked points from the start; a missing plot, an empty section and an
// unknown id all give null.
CrossSectionPointC* ObjectSelectDialogC::SectionPoint(unsigned long uniqueId)
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    for (CrossSectionPointC* point = plot != nullptr ? plot->GetCrossSection()->GetStart() : nullptr; point != nullptr;
         point = point->GetNext()) {
        if (point->GetUniqueId() == uniqueId) {
            return point;
        }
    }
    return nullptr;
}

void ObjectSelectDialogC::InitSelection()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    const StringlineC* line = model != nullptr ? model->GetSelectedLine(ObjectWizardModelC::LINE_MIDDLE) : nullptr;
    if (plot == nullptr || GetComboLineCtrl(L_FIRST) == nullptr || line == nullptr) {
        return;
    }
    CrossSectionPointC* point = SectionPoint(line->GetUniqueId());
    // The model has to accept the line before the plot or the text is touched, so a refusal leaves
    // the page unmarked.
    if (point == nullptr || !model->SetSelectedLine(point->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE)) {
        return;
    }
    plot->GetCrossSection()->SetSelected(point);
    point->SetSymbol(CrossSectionPointC::SYM_REFERENCE_ARROW);
    ShowText(L_FIRST, line->GetStringlineName());
    ToggleFunctionKeys();
}

bool ObjectSelectDialogC::OnMouseClick(bool left, bool pressed, const GUI::PointT& where)
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    const LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (!left || !pressed || plot == nullptr || layer == nullptr || !isStringlineSetout() || model->IsCentrelineTask()) {
        return true;
    }
    CrossSectionC& section = *plot->GetCrossSection();
    // The click arrives in pixels; the search for the nearest cut works in the plot's world
    // coordinates, so both axes are converted first.
    const DoubleC x(plot->GetWorldX(static_cast<short>(where.x)), true);
    const DoubleC y(plot->GetWorldY(static_cast<short>(where.y)), true);
    const unsigned long id = layer->GetClosestCutString(x, y, false);
    // Id 0 means that no cut stringline was found. A found line must also have a point in the
    // plotted section, or there would be nothing to mark.
    CrossSectionPointC* chosen = id != 0 ? SectionPoint(id) : nullptr;
    if (chosen == nullptr || !model->SetSelectedLine(id, ObjectWizardModelC::LINE_MIDDLE)) {
        return true;
    }
    // The old mark is reset before the new one is set. In this order a second click on the same
    // line still ends with the arrow on it.
    if (CrossSectionPointC* previous = section.GetSelected()) {
        previous->SetSymbol(CrossSectionPointC::SYM_STRINGLINE);
    }
    section.SetSelected(chosen);
    chosen->SetSymbol(CrossSectionPointC::SYM_REFERENCE_ARROW);
    section.SetPI(chosen->GetOff(), chosen->GetHgt());
    plot->SetMaxMinValuesPI(&section, false);
    plot->BeginDraw();
    plot->EndDraw();
    ShowText(L_FIRST, model->GetMiddleStringline()->GetStringlineName());
    ToggleFunctionKeys();
    return false;
}

void ObjectSelectControllerC::OnInitController()
{
    ObjectWizardSelectControllerC::OnInitController();
    // Set after the base initialisation, so that CONT is the last definition written to F1.
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ObjectSelectControllerC::OnF1Pressed() { (void)Close(GUI::EC_KEY_CONT, false); }

void ObjectSelectControllerC::OnActiveControllerClosed(long, long code)
{
    // A child closed with BACK takes this controller with it if the task is finished; otherwise
    // the choice stays open.
    const ObjectWizardModelC* model = GetObjectWizardModel();
    if (code == GUI::EC_KEY_BACK && model != nullptr && model->IsFinished()) {
        (void)Close(GUI::EC_KEY_BACK, false);
    }
}

void ObjectSelectControllerC::OnControllerClosed(long code)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    const SetoutModelC* setout = configs->GetActiveSetoutModel();
    if (SetoutMethodI* method = configs->GetActiveSetoutMethod()) {
        // The design coordinates are renewed before the method is notified below, so that it works
        // with the chosen line. Without a valid design chainage this step is skipped, but the
        // notification is still sent.
        if (setout != nullptr && setout->GetChainage(SV_DEF_CHAINAGE).IsChainageValid()) {
            (void)method->SetDefCoordsToDefChainage(); // the design point on the chosen line; a failure is shown by the method
        }
        method->OnRoadModelChanged(5005, 0);
    }
    ObjectWizardSelectControllerC::OnControllerClosed(code);
}

} // namespace WYM

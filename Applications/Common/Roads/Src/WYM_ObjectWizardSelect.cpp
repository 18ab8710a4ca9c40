// The task wizard's cross-section selection page (WYM_ObjectWizard.h).
#include "WYM_ObjectWizard.h"

#include "WYM_ConfigContainer.h"
#include "WYM_CrossPlot.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_Stringline.h"

#include "uikit/GUI_Desktop.h"

#include <cmath>
#include <new>

namespace WYM {

namespace {

using SectionPointT = CrossSectionPointC;

// Starting bound of the search for a reference point: a stringline cut at this offset or further
// from zero is never taken.
constexpr double FAR_OFFSET = 10000.0;
constexpr unsigned short TOK_LEFT_STEP = 311;
constexpr unsigned short TOK_RIGHT_STEP = 312;
constexpr unsigned short TOK_ZOOM_IN = 313;
constexpr unsigned short TOK_ZOOM_OUT = 314;
constexpr unsigned short TOK_WHOLE = 315;

// The set-out type is read from the configuration on every call and not kept by the page, so the
// row layout, the keys and the stepping all follow the type active at that moment.
long selectType() { return ConfigContainerC::Instance()->GetActiveSetoutType(); }
bool selectTypeIn(long type, std::initializer_list<long> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}
// The kind tests treat a type and the same number plus 500 alike, so 1 and 501 give the same page.
// The four kinds do not overlap, and a type outside all of them gets no controls from GetCtrlId.
bool isLineType(long type) { return selectTypeIn(type, {1, 4, 501, 504}); }
bool isPairType(long type) { return selectTypeIn(type, {2, 3, 502, 503}); }
bool isCrownType(long type) { return type == 5 || type == 505; }
bool isLayerType(long type) { return type == 6 || type == 506; }

// A line that is not set gives an empty name, so the text row can be filled without a check at the
// call.
StringC selectNameOf(const StringlineC* line) { return line != nullptr ? line->GetStringlineName() : StringC(); }

// The point halfway between two.
void setPIBetween(CrossSectionC& section, const SectionPointT& a, const SectionPointT& b)
{
    // Offset and height are averaged separately: points at offset -3.0, height 10.0 and offset
    // 1.0, height 10.4 put the PI at offset -1.0, height 10.2.
    section.SetPI(DoubleC((a.GetOff().GetDbl() + b.GetOff().GetDbl()) * 0.5, true),
                  DoubleC((a.GetHgt().GetDbl() + b.GetHgt().GetDbl()) * 0.5, true));
}

void setPIAt(CrossSectionC& section, const SectionPointT& point) { section.SetPI(point.GetOff(), point.GetHgt()); }

} // namespace

ObjectWizardSelectDialogC::ObjectWizardSelectDialogC() { SetId(PAGE_ID); }

// Rows count from 1, and 0 means the row has no control. Line and layer types need one name row
// above the plot, pair and crown types need two, so the plot moves from row 2 to row 3.
// OnDialogActivated later tells the two layouts apart by whether L_SECOND exists.
long ObjectWizardSelectDialogC::GetCtrlId(unsigned short row)
{
    if (GetObjectWizardModel() == nullptr) {
        return 0;
    }
    const long type = selectType();
    if (selectTypeIn(type, {1, 4, 6, 501, 504, 506})) {
        return row == 1 ? L_FIRST : row == 2 ? L_PLOT : 0;
    }
    if (isPairType(type) || isCrownType(type)) {
        return row == 1 ? L_FIRST : row == 2 ? L_SECOND : row == 3 ? L_PLOT : 0;
    }
    return 0;
}

GUI::BaseCtrlC* ObjectWizardSelectDialogC::CreateCtrl(long id)
{
    const long type = selectType();
    switch (id) {
    case L_FIRST: {
        const unsigned short label = isLineType(type) ? 274 : isLayerType(type) ? 340 : 392;
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_String, label);
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        return line;
    }
    case L_SECOND: {
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_String, 393);
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        return line;
    }
    case L_PLOT: {
        auto* plot = new CrossPlotWizardDrawC();
        plot->SetFrame(false);
        return plot;
    }
    default: return nullptr;
    }
}

// Gives null both when no child has the id and when the child with that id is not a cross plot, so
// callers test only one result.
CrossPlotWizardDrawC* ObjectWizardSelectDialogC::GetDrawCtrl(long id)
{
    for (GUI::WidgetC* child : Children()) {
        if (child != nullptr && child->GetId() == id) {
            return dynamic_cast<CrossPlotWizardDrawC*>(child);
        }
    }
    return nullptr;
}

// Stepping makes sense only where the user may choose among points. Types 4 and 504 and a
// centreline task keep the line InitSelection found, and the layer types mark the whole surface.
// Step and ToggleFunctionKeys use the same test, so the keys and their action stay in agreement.
bool ObjectWizardSelectDialogC::HasStepKeys() const
{
    const long type = selectType();
    const ObjectWizardModelC* model = GetObjectWizardModel();
    return ((type == 1 || type == 501) && model != nullptr && !model->IsCentrelineTask()) || isPairType(type) ||
           isCrownType(type);
}

void ObjectWizardSelectDialogC::SetFunctionKeys()
{
    if (!HasStepKeys()) {
        return;
    }
    SetFunctionKey(GUI::FK_F2, FKDef(ROADS_TEXT_APP, TOK_LEFT_STEP, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(ROADS_TEXT_APP, TOK_RIGHT_STEP, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_ZOOM_IN, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_ZOOM_OUT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF3, FKDef(ROADS_TEXT_APP, TOK_WHOLE, FKDef::FLAG_ENABLED, this));
}

void ObjectWizardSelectDialogC::OnDialogActivated()
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    ObjectWizardModelC* model = GetObjectWizardModel();
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (plot != nullptr && layer != nullptr) {
        // Below the name lines, down to the bottom of the page.
        const int lines = GetComboLineCtrl(L_SECOND) != nullptr ? 2 : 1;
        // The plot gets what the name rows leave of the body height, less one pixel; with two name
        // rows it is one control height lower than with one.
        const int height = GUI::DesktopC::BODY_HEIGHT - lines * GUI::DialogC::GetDefaultCtrlHeight() - 1;
        plot->SetSize(GUI::RectT{0, 0, 320, height});
        plot->SetDrawArea(0, 0, 320, static_cast<short>(height), 0, 0);
        CrossSectionC* section = plot->GetCrossSection();
        // The section is emptied and filled again from the layer at each activation, so pointers
        // to its points must not be kept across activations. InitSelection runs after the fill
        // because it searches these points, and it sets the default lines in the model anew.
        section->Destroy();
        layer->CrossSectionFill(section);
        plot->SetDrawn(false);
        plot->SetScaled(false);
        plot->SetMaxMinValues(section, false);
        plot->SetScale();
        InitSelection();
    }
    ObjectWizardBaseDialogC::OnDialogActivated();
}

void ObjectWizardSelectDialogC::Redraw(bool aroundPI)
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    if (plot == nullptr) {
        return;
    }
    // With aroundPI the plot's bounds are taken anew around the section's PI, so the caller must
    // have set the PI first. Without it the current bounds stay, which callers rely on after they
    // have set bounds or zoomed themselves.
    if (aroundPI) {
        plot->SetMaxMinValuesPI(plot->GetCrossSection(), false);
    }
    plot->BeginDraw();
    plot->EndDraw();
}

// Brings plot, keys and both names in line with a new selection. The model is used without a
// check, so call it only once the model is known to exist and its left and right lines are set.
void ObjectWizardSelectDialogC::ShowPair()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    Redraw(false);
    ToggleFunctionKeys();
    ShowText(L_FIRST, selectNameOf(model->GetLeftStringline()));
    ShowText(L_SECOND, selectNameOf(model->GetRightStringline()));
}

// Makes the default selection: finds a reference point, derives the lines of the active type from
// it, stores them in the model and then marks them in the plot. When the section has too few
// suitable points or the model refuses a line, it returns before marking anything, and with no
// selected point Step does nothing.
void ObjectWizardSelectDialogC::InitSelection()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (plot == nullptr || layer == nullptr) {
        return;
    }
    CrossSectionC& section = *plot->GetCrossSection();
    const long type = selectType();
    if (isLayerType(type)) {
        for (SectionPointT* point = section.GetStart(); point != nullptr; point = point->GetNext()) {
            if (point->IsOnLayerSurface()) {
                point->SetSymbol(SectionPointT::SYM_REFERENCE);
                // A point's line weight applies to the stretch from it to the next surface point,
                // so the last surface point gets the symbol but no thick line.
                if (point->GetNextOnSurface() != nullptr) {
                    point->SetLineWeight(SectionPointT::LW_THICK);
                }
            }
        }
        ShowText(L_FIRST, layer->GetFeatureID());
        return;
    }
    // The reference point: the centreline's, else the cut stringline
    // nearest the centreline that the section holds.
    SectionPointT* reference = section.GetCenterline();
    if (reference == nullptr) {
        double nearest = FAR_OFFSET;
        for (unsigned short i = 0; layer->GetStringline(i) != nullptr; ++i) {
            StringlineC* stringline = layer->GetStringline(i);
            // Only a strictly smaller distance replaces the candidate: with cuts at -3.2, 1.5 and
            // -1.5 the stringline at 1.5 wins and the later -1.5 is passed over. The bound is
            // lowered only after the stringline's point is found in the section, so a nearer
            // stringline without a point there cannot block one further away.
            if (!stringline->GetCutHgt().IsValid() || !stringline->GetCutOff().IsValid() ||
                std::fabs(stringline->GetCutOff().GetDbl()) >= nearest) {
                continue;
            }
            for (SectionPointT* point = section.GetStart(); point != nullptr; point = point->GetNext()) {
                if (point->GetUniqueId() == stringline->GetUniqueId()) {
                    reference = point;
                    nearest = std::fabs(stringline->GetCutOff().GetDbl());
                    break;
                }
            }
        }
    }
    if (reference == nullptr) {
        return;
    }
    if (isLineType(type)) {
        if (model->SetSelectedLine(reference->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE)) {
            section.SetSelected(reference);
            reference->SetSymbol(SectionPointT::SYM_REFERENCE_ARROW);
            ShowText(L_FIRST, selectNameOf(model->GetMiddleStringline()));
            ToggleFunctionKeys();
        }
        return;
    }
    if (GetComboLineCtrl(L_SECOND) == nullptr) {
        return;
    }
    SectionPointT* next = reference->GetNextOnSurface();
    SectionPointT* previous = reference->GetPreviousOnSurface();
    const bool onSurface = reference->IsOnLayerSurface();
    // A pair is two neighbouring surface points, the first being the left line. A reference on the
    // surface pairs with its next point, or with its previous one at the right end. A reference
    // off the surface takes the points on either side of it; if the surface lies wholly to one
    // side, it takes the two nearest there. With the reference at 0 and surface points at 5 and 8,
    // the pair is 5 and 8.
    if (isPairType(type)) {
        SectionPointT *first = nullptr, *second = nullptr;
        if (onSurface) {
            if (next != nullptr) {
                first = reference, second = next;
            } else if (previous != nullptr) {
                first = previous, second = reference;
            }
        } else if (next != nullptr && previous != nullptr) {
            first = previous, second = next;
        } else if (next != nullptr) {
            first = next, second = next->GetNextOnSurface();
        } else if (previous != nullptr) {
            first = previous->GetPreviousOnSurface(), second = previous;
        }
        if (first == nullptr || second == nullptr ||
            !model->SetSelectedLine(first->GetUniqueId(), ObjectWizardModelC::LINE_LEFT) ||
            !model->SetSelectedLine(second->GetUniqueId(), ObjectWizardModelC::LINE_RIGHT)) {
            return;
        }
        section.SetSelected(first);
        first->SetSymbol(SectionPointT::SYM_REFERENCE);
        second->SetSymbol(SectionPointT::SYM_REFERENCE);
        // The stretch of the pair starts at its first point, so that point carries the weight.
        // Step relies on the selected point being the left one of the pair.
        first->SetLineWeight(SectionPointT::LW_THICK_ARROW);
        ShowPair();
        return;
    }
    if (!isCrownType(type)) {
        return;
    }
    SectionPointT* crown = nullptr;
    if (onSurface) {
        // The crown needs a surface neighbour on both sides, so a reference at an end of the
        // surface gives way to the point next to it.
        crown = next != nullptr && previous != nullptr ? reference : next != nullptr ? next : previous;
    } else if (next != nullptr && previous != nullptr) {
        const double toNext = std::fabs(next->GetOff().GetDbl() - reference->GetOff().GetDbl());
        const double toPrevious = std::fabs(reference->GetOff().GetDbl() - previous->GetOff().GetDbl());
        // Between two surface points the nearer one becomes the crown, and at equal distances the
        // next one.
        crown = toNext <= toPrevious ? next : previous;
    } else if (next != nullptr) {
        crown = next->GetNextOnSurface();
    } else if (previous != nullptr) {
        crown = previous->GetPreviousOnSurface();
    }
    SectionPointT* left = crown != nullptr ? crown->GetPreviousOnSurface() : nullptr;
    SectionPointT* right = crown != nullptr ? crown->GetNextOnSurface() : nullptr;
    if (left == nullptr || right == nullptr ||
        !model->SetSelectedLine(crown->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE) ||
        !model->SetSelectedLine(left->GetUniqueId(), ObjectWizardModelC::LINE_LEFT) ||
        !model->SetSelectedLine(right->GetUniqueId(), ObjectWizardModelC::LINE_RIGHT)) {
        return;
    }
    section.SetSelected(crown);
    left->SetSymbol(SectionPointT::SYM_REFERENCE);
    crown->SetSymbol(SectionPointT::SYM_REFERENCE_ARROW);
    right->SetSymbol(SectionPointT::SYM_REFERENCE);
    left->SetLineWeight(SectionPointT::LW_THICK);
    crown->SetLineWeight(SectionPointT::LW_THICK);
    setPIAt(section, *crown);
    plot->SetMaxMinValuesPI(&section, false);
    ShowPair();
}

// Moves the selection by one point to the right or left. Each branch works out the new points,
// sets them in the model and changes symbols, weights and the selected point only after the model
// has accepted them. The section's selected point is the middle line for line and crown types and
// the left line for pairs.
void ObjectWizardSelectDialogC::Step(bool right)
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    if (model == nullptr || plot == nullptr || !HasStepKeys()) {
        return;
    }
    CrossSectionC& section = *plot->GetCrossSection();
    SectionPointT* selected = section.GetSelected();
    if (selected == nullptr) {
        return;
    }
    const long type = selectType();
    if (type == 1 || type == 501) {
        // A single line may be any point of the section, so this walks all points, while pairs and
        // crowns walk only those on the layer surface.
        SectionPointT* moved = right ? selected->GetNext() : selected->GetPrevious();
        if (moved == nullptr || !model->SetSelectedLine(moved->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE)) {
            return;
        }
        moved->SetSymbol(SectionPointT::SYM_REFERENCE_ARROW);
        selected->SetSymbol(SectionPointT::SYM_STRINGLINE);
        section.SetSelected(moved);
        setPIAt(section, *moved);
        Redraw(true);
        ToggleFunctionKeys();
        ShowText(L_FIRST, selectNameOf(model->GetMiddleStringline()));
        return;
    }
    if (isPairType(type)) {
        SectionPointT* next = selected->GetNextOnSurface();
        if (!right) {
            SectionPointT* previous = selected->GetPreviousOnSurface();
            // The selected point turns from left line to right line, and the old right point,
            // next, loses its mark. With surface points at -4, 0 and 4 and the pair 0 and 4, a
            // left step gives the pair -4 and 0.
            if (!selected->IsOnLayerSurface() || previous == nullptr || next == nullptr ||
                !model->SetSelectedLine(previous->GetUniqueId(), ObjectWizardModelC::LINE_LEFT) ||
                !model->SetSelectedLine(selected->GetUniqueId(), ObjectWizardModelC::LINE_RIGHT)) {
                return;
            }
            selected->SetLineWeight(SectionPointT::LW_THIN);
            previous->SetLineWeight(SectionPointT::LW_THICK_ARROW);
            next->SetSymbol(SectionPointT::SYM_STRINGLINE);
            previous->SetSymbol(SectionPointT::SYM_REFERENCE);
            section.SetSelected(previous);
            setPIBetween(section, *previous, *selected);
        } else {
            SectionPointT* after = next != nullptr ? next->GetNextOnSurface() : nullptr;
            // The old right point becomes the left line, so a further surface point must exist
            // beyond it. A point found in after also proves that next is not null.
            if (after == nullptr || !model->SetSelectedLine(next->GetUniqueId(), ObjectWizardModelC::LINE_LEFT) ||
                !model->SetSelectedLine(after->GetUniqueId(), ObjectWizardModelC::LINE_RIGHT)) {
                return;
            }
            selected->SetLineWeight(SectionPointT::LW_THIN);
            next->SetLineWeight(SectionPointT::LW_THICK_ARROW);
            selected->SetSymbol(SectionPointT::SYM_STRINGLINE);
            after->SetSymbol(SectionPointT::SYM_REFERENCE);
            section.SetSelected(next);
            setPIBetween(section, *next, *after);
        }
        plot->SetMaxMinValuesPI(&section, false);
        ShowPair();
        return;
    }
    if (!isCrownType(type) || !selected->IsOnLayerSurface()) {
        return;
    }
    SectionPointT* leftEdge = selected->GetPreviousOnSurface();
    SectionPointT* rightEdge = selected->GetNextOnSurface();
    SectionPointT* moved = right ? rightEdge : leftEdge;
    // The new crown needs a neighbour on its far side. When moved is null, beyond is null too, so
    // the one test on beyond covers both.
    SectionPointT* beyond = moved != nullptr ? (right ? moved->GetNextOnSurface() : moved->GetPreviousOnSurface()) : nullptr;
    if (beyond == nullptr || !model->SetSelectedLine(moved->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE) ||
        !model->SetSelectedLine((right ? selected : beyond)->GetUniqueId(), ObjectWizardModelC::LINE_LEFT) ||
        !model->SetSelectedLine((right ? beyond : selected)->GetUniqueId(), ObjectWizardModelC::LINE_RIGHT)) {
        return;
    }
    if (right) {
        if (leftEdge != nullptr) {
            // Two stretches stay thick, from the left edge to the crown and from the crown to the
            // right edge. A right step drops the one starting at the old left edge and adds the
            // one starting at the new crown; the one between old and new crown is already thick.
            leftEdge->SetLineWeight(SectionPointT::LW_THIN);
            leftEdge->SetSymbol(SectionPointT::SYM_STRINGLINE);
        }
        moved->SetLineWeight(SectionPointT::LW_THICK);
    } else {
        if (rightEdge != nullptr) {
            rightEdge->SetSymbol(SectionPointT::SYM_STRINGLINE);
        }
        // The mirror case: the stretch that started at the old crown is dropped and the one
        // starting at the new left edge added. The new crown was the left edge before, so its
        // stretch is thick already.
        selected->SetLineWeight(SectionPointT::LW_THIN);
        beyond->SetLineWeight(SectionPointT::LW_THICK);
    }
    selected->SetSymbol(SectionPointT::SYM_REFERENCE);
    moved->SetSymbol(SectionPointT::SYM_REFERENCE_ARROW);
    beyond->SetSymbol(SectionPointT::SYM_REFERENCE);
    section.SetSelected(moved);
    setPIAt(section, *moved);
    plot->SetMaxMinValuesPI(&section, false);
    ShowPair();
}

void ObjectWizardSelectDialogC::OnF2Pressed() { Step(false); }

void ObjectWizardSelectDialogC::OnF3Pressed() { Step(true); }

// Enables a step key only when Step would find enough points in that direction. Without a selected
// point or step keys the keys stay as they are.
void ObjectWizardSelectDialogC::ToggleFunctionKeys()
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    const SectionPointT* selected = plot != nullptr ? plot->GetCrossSection()->GetSelected() : nullptr;
    if (GetObjectWizardModel() == nullptr || selected == nullptr || !HasStepKeys()) {
        return;
    }
    const long type = selectType();
    bool left = false, right = false;
    if (type == 1 || type == 501) {
        left = selected->GetPrevious() != nullptr;
        right = selected->GetNext() != nullptr;
    } else {
        const SectionPointT* next = selected->GetNextOnSurface();
        // The right test serves pairs and crowns alike, since both need a second surface point
        // beyond the selected one. To the left a pair needs one point and a crown two: with
        // surface points A, B, C and D, the pair B and C can step left, but the crown B cannot.
        right = next != nullptr && next->GetNextOnSurface() != nullptr;
        const SectionPointT* previous = selected->GetPreviousOnSurface();
        left = isCrownType(type) ? previous != nullptr && previous->GetPreviousOnSurface() != nullptr : previous != nullptr;
    }
    bool changed = false;
    for (const auto& [key, possible] : {std::pair{GUI::FK_F2, left}, std::pair{GUI::FK_F3, right}}) {
        const FKDef* definition = GetFunctionKey(key);
        // A key that is not defined or already in the wanted state is skipped, and the key bar is
        // activated again at most once, after both keys have been handled.
        if (definition == nullptr || definition->IsEnabled() == possible) {
            continue;
        }
        possible ? EnableFunctionKey(key) : DisableFunctionKey(key);
        changed = true;
    }
    if (changed) {
        ActivateFunctionKeys();
    }
}

void ObjectWizardSelectDialogC::OnF4Pressed()
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    if (plot == nullptr) {
        return;
    }
    CrossSectionC& section = *plot->GetCrossSection();
    // The view is first brought back around the selected point and then zoomed, so the zoom keeps
    // to the selection. Without a selected point the current view is zoomed.
    if (const SectionPointT* selected = section.GetSelected()) {
        setPIAt(section, *selected);
        plot->SetMaxMinValuesPI(&section, false);
    }
    plot->Zoom(ZOOM_IN);
    Redraw(false);
}

void ObjectWizardSelectDialogC::OnF5Pressed()
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    if (plot == nullptr) {
        return;
    }
    CrossSectionC& section = *plot->GetCrossSection();
    if (const SectionPointT* selected = section.GetSelected()) {
        setPIAt(section, *selected);
        plot->SetMaxMinValuesPI(&section, false);
    }
    plot->Zoom(ZOOM_OUT);
    Redraw(false);
}

void ObjectWizardSelectDialogC::OnSHF3Pressed()
{
    CrossPlotWizardDrawC* plot = GetDrawCtrl(L_PLOT);
    if (plot == nullptr) {
        return;
    }
    CrossSectionC& section = *plot->GetCrossSection();
    // Bounds and scale must be set before the redraw, which with false takes them as they are.
    plot->SetMaxMinValues(&section, false);
    plot->SetScale();
    Redraw(false);
    if (const SectionPointT* selected = section.GetSelected()) {
        // Moved only after the drawing and without new bounds, so the whole section stays in view
        // while the PI is back on the selected point.
        setPIAt(section, *selected);
    }
}

GUI::ControllerC* ObjectWizardSelectControllerC::CreateNextController()
{
    // If memory runs out this gives null instead of throwing.
    return new (std::nothrow) ObjectWizardDefineControllerC();
}

} // namespace WYM

// The task wizard's define, shift and slope pages (WYM_ObjectWizard.h).
#include "WYM_ObjectWizard.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_Stringline.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_OnOffLine.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"

#include <new>

namespace WYM {

namespace {

// The change handlers below return at once for other event codes. RefreshControls passes this code
// itself when it calls OnUseMinMaxChanged directly.
constexpr unsigned short SETTINGS_EVENT_CHANGED = 1;
constexpr short DEFINE_COLON_POSITION = 136; // pixels: room for the chainage range's and end slope's labels
constexpr short SHIFT_COLON_POSITION = 144;  // pixels: room for the label of the shift outside the range
constexpr short SLOPE_COLON_POSITION = 136;  // pixels: room for the rail, reference offset and traveller labels

// Read from the configuration on each call, so the row lists, the saving and the page order follow
// the same setting. Types 1 to 6 share their row lists with 501 to 506, type 7 goes with 508, and
// 507 stands alone with the DTM rows.
long activeType() { return ConfigContainerC::Instance()->GetActiveSetoutType(); }
bool typeIn(long type, std::initializer_list<long> types) { return std::find(types.begin(), types.end(), type) != types.end(); }
// A missing stringline gives an empty string, so callers can show the name without a null check of
// their own.
StringC nameOf(const StringlineC* line) { return line != nullptr ? line->GetStringlineName() : StringC(); }

} // namespace

// Horizontal comes first when both shifts are set, because the horizontal page's controller
// creates the vertical page itself. A null result means that neither shift is set, or that the
// allocation failed. The caller receives a newly allocated controller.
GUI::ControllerC* CreateShiftPage(const ObjectWizardModelC& model)
{
    if (model.GetShiftHoriz() != 0) {
        return new (std::nothrow) ObjectWizardHorizShiftControllerC();
    }
    if (model.GetShiftVert() != 0) {
        return new (std::nothrow) ObjectWizardVertShiftControllerC();
    }
    return nullptr;
}

// --- the define page ---------------------------------------------------------

ObjectWizardDefineDialogC::ObjectWizardDefineDialogC()
    : m_limitsObserver(&ObjectWizardDefineDialogC::OnUseMinMaxChanged, this),
      m_dtmObserver(&ObjectWizardDefineDialogC::OnDtmChanged, this)
{
    SetId(PAGE_ID);
    SetColonPosLong(DEFINE_COLON_POSITION);
}

// Rows count from 1. The active type picks a zero-terminated list and the loop walks row - 1
// entries along it. For type 2, row 3 steps past L_LEFT and L_RIGHT and returns L_HINGE_SLOPE. The
// walk stops at the terminator, so a row beyond the end gives 0 instead of reading past the array.
long ObjectWizardDefineDialogC::GetCtrlId(unsigned short row)
{
    if (GetObjectWizardModel() == nullptr) {
        return 0;
    }
    static constexpr long STRINGLINE[] = {L_MIDDLE, L_STAKE_MODE, 1, L_USE_LIMITS, L_MIN, L_MAX, 0};
    static constexpr long SLOPE[] = {L_LEFT, L_RIGHT, L_HINGE_SLOPE, 1, L_USE_LIMITS, L_MIN, L_MAX, 0};
    static constexpr long PAIR[] = {L_LEFT, L_RIGHT, L_HINGE, 1, L_USE_LIMITS, L_MIN, L_MAX, 0};
    static constexpr long LAYER[] = {L_CENTRELINE, 1, L_END_SLOPE, 1, L_USE_LIMITS, L_MIN, L_MAX, 0};
    static constexpr long DTM[] = {L_DTM, 1, L_TRIANGLES, 1, L_DTM_SHIFT, 0};
    const long type = activeType();
    // A new type has to be added here and also to the type lists in UpdateData, IsWizardAtEnd and
    // CreateNextController. A type missing here gets no rows at all.
    const long* rows = typeIn(type, {1, 4, 7, 501, 504, 508}) ? STRINGLINE
                       : typeIn(type, {2, 502})                ? SLOPE
                       : typeIn(type, {3, 5, 503, 505})        ? PAIR
                       : typeIn(type, {6, 506})                ? LAYER
                       : type == 507                           ? DTM
                                                               : nullptr;
    if (rows == nullptr) {
        return 0;
    }
    for (unsigned short i = 1; i < row; ++i, ++rows) {
        if (*rows == 0) {
            return 0;
        }
    }
    return *rows;
}

GUI::BaseCtrlC* ObjectWizardDefineDialogC::CreateCtrl(long id)
{
    const long type = activeType();
    // Hands the same line back, so a case can create, lock and return it in one statement. Such
    // lines show values that the user cannot edit on this page.
    const auto displayOnly = [](GUI::ComboLineCtrlC* line) {
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        return line;
    };
    switch (id) {
    case L_MIDDLE: return displayOnly(NewLine(GUI::ComboLineCtrlC::IC_String, 274));
    case L_STAKE_MODE: {
        GUI::ComboLineCtrlC* line = NewChoice(192, {{275, 0}, {276, 1}});
        return typeIn(type, {4, 504}) ? displayOnly(line) : line;
    }
    case L_USE_LIMITS: {
        GUI::ComboLineCtrlC* line = ABL::NewOnOffLine(L_USE_LIMITS, 277);
        line->SetTextTok(277, ROADS_TEXT_APP);
        // Switching the limits on or off now runs OnUseMinMaxChanged, which sets the state of the
        // two chainage lines and of F5 without waiting for UpdateData.
        m_limitsObserver.Attach(line->GetSubject());
        return line;
    }
    case L_MIN: return NewChainageLine(278);
    case L_MAX: return NewChainageLine(279);
    case L_LEFT: return displayOnly(NewLine(GUI::ComboLineCtrlC::IC_String, 392));
    case L_RIGHT: return displayOnly(NewLine(GUI::ComboLineCtrlC::IC_String, 393));
    case L_HINGE: return NewChoice(282, {{283, 0}, {284, 1}});
    case L_HINGE_SLOPE: return NewChoice(285, {{283, 0}, {284, 1}});
    case L_CENTRELINE: return displayOnly(NewLine(GUI::ComboLineCtrlC::IC_String, 286));
    case L_END_SLOPE: {
        // The item ids 1 and 0 carry the yes/no value: RefreshControls selects by them and
        // UpdateData turns them back into a bool.
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_ComboBox, 287);
        (void)line->GetComboBoxCtrl()->AddItemTok(ABL::OnOffLineCtrlC::TOK_YES, 0, 1);
        (void)line->GetComboBoxCtrl()->AddItemTok(ABL::OnOffLineCtrlC::TOK_NO, 0, 0);
        return line;
    }
    case L_DTM: {
        // Starts without items, since RefreshControls fills the list from the model's DTM names.
        GUI::ComboLineCtrlC* line = NewChoice(288, {});
        m_dtmObserver.Attach(line->GetSubject());
        return line;
    }
    case L_TRIANGLES: {
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_Integer, 289);
        line->GetValueInputCtrl()->SetRangeStd(0, 2000000000);
        line->GetValueInputCtrl()->SetValueStd(0);
        return displayOnly(line);
    }
    case L_DTM_SHIFT: {
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_Distance, 290);
        const ObjectWizardModelC* model = GetObjectWizardModel();
        // Decided once, when the line is created. Refreshing the page sets the value of this line
        // but does not look at its visibility again.
        line->SetInvisible(type == 507 && model != nullptr && model->GetShiftVert() == 0);
        return line;
    }
    default: return nullptr;
    }
}

void ObjectWizardDefineDialogC::SetFunctionKeys()
{
    // Type 507 has no chainage lines, so it gets no key for resetting them.
    if (activeType() != 507 && GetObjectWizardModel() != nullptr) {
        SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, 339, FKDef::FLAG_ENABLED, this));
    }
}

// One pass serves the layouts of every type. A layout holds just some of the lines, so those used
// directly here are looked up and checked for null first.
void ObjectWizardDefineDialogC::RefreshControls()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        GUI::StandardDialogC::RefreshControls();
        return;
    }
    const LayerC* layer = model->GetSelectedLayer();
    if (layer != nullptr && layer->IsCenterlineValid()) {
        ShowText(L_CENTRELINE, layer->GetCenterline()->GetStringlineName());
    }
    if (GUI::ComboLineCtrlC* dtms = GetComboLineCtrl(L_DTM)) {
        // Emptied before filling, otherwise each refresh would append the same names again.
        dtms->GetComboBoxCtrl()->RemoveAllItems();
        StringC name;
        // The loop ends at the first index for which the model has no name. The index becomes the
        // item id, which UpdateData later passes to SetSelectedDTM, so ids and model indexes must
        // stay the same.
        for (unsigned short i = 0; model->GetDTMName(name, i); ++i) {
            (void)dtms->GetComboBoxCtrl()->AddItemStr(name, i);
        }
        ShowChoice(L_DTM, model->GetSelectedDTMIndex());
    }
    ShowChoice(L_END_SLOPE, model->IsEndSlopeExpanded() ? 1 : 0);
    ShowText(L_LEFT, nameOf(model->GetLeftStringline()));
    ShowText(L_MIDDLE, nameOf(model->GetMiddleStringline()));
    ShowChoice(L_USE_LIMITS, model->IsMinMaxUsed() ? 1 : 0);
    // Has to follow the ShowChoice above, because the handler reads the choice from the line and
    // not from the model. The direct call brings the chainage lines and F5 into step with the
    // value just shown.
    OnUseMinMaxChanged(SETTINGS_EVENT_CHANGED, L_USE_LIMITS);
    // The handler returns early when one of its lines is missing, so F5 is switched off here as
    // well.
    if (!model->IsMinMaxUsed()) {
        DisableFunctionKey(GUI::FK_F5);
    }
    double min = 0.0, max = 0.0;
    // Both lines get the full range of the selected layer. How the two limits relate to each other
    // is left to IsInputValid. If the model cannot give a range, the lines keep the one they have.
    if (model->GetChainageMinMax(min, max, model->GetSelectedLayerIndex())) {
        SetRange(L_MIN, min, max);
        SetRange(L_MAX, min, max);
    }
    // The lines show the task's limits (the layer's whole range until the
    // user narrows them), also after coming back to the page.
    ShowDistance(L_MIN, model->GetChainageMin()->GetChainage().GetDbl());
    ShowDistance(L_MAX, model->GetChainageMax()->GetChainage().GetDbl());
    if (GUI::ComboLineCtrlC* triangles = GetComboLineCtrl(L_TRIANGLES)) {
        triangles->GetValueInputCtrl()->SetValueStd(static_cast<double>(model->GetTriangleCount(model->GetSelectedDTMIndex())));
    }
    if (GetComboLineCtrl(L_HINGE_SLOPE) != nullptr) {
        StringlineC* left = model->GetLeftStringline();
        StringlineC* right = model->GetRightStringline();
        // The preset runs once for each new pair, never over a choice the
        // user made on the line.
        const std::pair<unsigned long, unsigned long> pair{left != nullptr ? left->GetUniqueId() : 0,
                                                           right != nullptr ? right->GetUniqueId() : 0};
        if (left != nullptr && right != nullptr && pair != m_presetPair && !ChangedByUser(L_HINGE_SLOPE)) {
            model->SetRefHingeLine(left->GetCutOff().GetDbl() < 0 && right->GetCutOff().GetDbl() < 0 ? 1 : 0);
            // Remembering the ids stops the next refresh from presetting again. The pair is
            // ordered, so the same two stringlines with left and right swapped count as new.
            m_presetPair = pair;
        }
        ShowChoice(L_HINGE_SLOPE, model->GetRefHingeLine());
    }
    // L_HINGE and L_HINGE_SLOPE are two lines for the same model value. A layout contains at most
    // one of them.
    ShowChoice(L_HINGE, model->GetRefHingeLine());
    ShowText(L_RIGHT, nameOf(model->GetRightStringline()));
    if (GUI::ComboLineCtrlC* stakeMode = GetComboLineCtrl(L_STAKE_MODE)) {
        if (const StringlineC* middle = model->GetMiddleStringline()) {
            if (middle->Has3DGeometry()) {
                (void)stakeMode->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
            } else {
                // Without 3D geometry mode 1 is the one choice left, so it is forced into the
                // model and the line is locked. This must come before the ShowChoice below, which
                // would otherwise show the old mode.
                model->SetStakeMode(1);
                (void)stakeMode->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
            }
        }
        ShowChoice(L_STAKE_MODE, model->GetStakeMode());
    }
    ShowDistance(L_DTM_SHIFT, model->GetShiftVertDTM());
    GUI::StandardDialogC::RefreshControls();
}

// Copies the lines the user changed into the model and calls Written after each one. Untouched
// lines are skipped, so merely showing a value does not store it again.
void ObjectWizardDefineDialogC::UpdateData()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        GUI::StandardDialogC::UpdateData();
        return;
    }
    const long type = activeType();
    if (typeIn(type, {1, 4, 7, 501, 504, 508}) && ChangedByUser(L_STAKE_MODE)) {
        model->SetStakeMode(Choice(L_STAKE_MODE));
        Written();
    }
    // Types 2 and 502 carry the hinge choice on a line of their own, yet both lines end up in
    // SetRefHingeLine.
    const long hingeLine = typeIn(type, {2, 502}) ? L_HINGE_SLOPE : L_HINGE;
    if (typeIn(type, {2, 3, 5, 502, 503, 505}) && ChangedByUser(hingeLine)) {
        model->SetRefHingeLine(Choice(hingeLine));
        Written();
    }
    if (typeIn(type, {6, 506}) && ChangedByUser(L_END_SLOPE)) {
        model->SetExpandEndSlope(Choice(L_END_SLOPE) != 0);
        Written();
    }
    // The DTM type has neither limits nor stringline rows, so it stores its two lines and leaves
    // before the chainage part.
    if (type == 507) {
        if (ChangedByUser(L_DTM)) {
            (void)model->SetSelectedDTM(static_cast<unsigned short>(Choice(L_DTM)));
            Written();
        }
        if (ChangedByUser(L_DTM_SHIFT)) {
            model->SetShiftVertDTM(Distance(L_DTM_SHIFT));
            Written();
        }
        GUI::StandardDialogC::UpdateData();
        return;
    }
    // The switch is stored before the limits, because the test below asks the model. Turning the
    // limits on and typing a minimum in one visit therefore saves both, while limits typed before
    // turning them off are not stored.
    if (ChangedByUser(L_USE_LIMITS)) {
        model->SetUseMinMax(Choice(L_USE_LIMITS) == 1);
        Written();
    }
    if (model->IsMinMaxUsed()) {
        if (ChangedByUser(L_MIN)) {
            // The model hands out a pointer to its chainage object, which is changed in place. No
            // separate call is needed to give it back.
            model->GetChainageMin()->SetChainage(DoubleC(Distance(L_MIN), true));
            Written();
        }
        if (ChangedByUser(L_MAX)) {
            model->GetChainageMax()->SetChainage(DoubleC(Distance(L_MAX), true));
            Written();
        }
    }
    GUI::StandardDialogC::UpdateData();
}

// The second argument carries the id of the line that changed. Besides the observer,
// RefreshControls calls this directly, so it has to cope with layouts in which the lines do not
// exist.
void ObjectWizardDefineDialogC::OnUseMinMaxChanged(unsigned short event, unsigned long data)
{
    GUI::ComboLineCtrlC* min = GetComboLineCtrl(L_MIN);
    GUI::ComboLineCtrlC* max = GetComboLineCtrl(L_MAX);
    if (event != SETTINGS_EVENT_CHANGED || data != static_cast<unsigned long>(L_USE_LIMITS) ||
        GetComboLineCtrl(L_USE_LIMITS) == nullptr || min == nullptr || max == nullptr) {
        return;
    }
    // Taken from the line and not from the model, which learns of the new choice only in
    // UpdateData.
    const bool used = Choice(L_USE_LIMITS) == 1;
    const auto state = used ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled;
    (void)min->SetCtrlState(state);
    (void)max->SetCtrlState(state);
    if (used) {
        EnableFunctionKey(GUI::FK_F5);
    } else {
        DisableFunctionKey(GUI::FK_F5);
    }
    ActivateFunctionKeys();
}

// Keeps the triangle count in step with the list while the user is still choosing. It uses the
// index selected in the list, as the model's own selection does not change until UpdateData.
void ObjectWizardDefineDialogC::OnDtmChanged(unsigned short event, unsigned long data)
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    GUI::ComboLineCtrlC* triangles = GetComboLineCtrl(L_TRIANGLES);
    if (event != SETTINGS_EVENT_CHANGED || data != static_cast<unsigned long>(L_DTM) || model == nullptr ||
        triangles == nullptr) {
        return;
    }
    triangles->GetValueInputCtrl()->SetValueStd(
        static_cast<double>(model->GetTriangleCount(static_cast<unsigned short>(Choice(L_DTM)))));
}

// Puts the layer's whole range back into the two lines. With a layer from 0 to 500 and limits of
// 120 and 300, the lines show 0 and 500 afterwards, and the model follows at the next UpdateData.
// If no range is available, nothing changes.
void ObjectWizardDefineDialogC::OnF5Pressed()
{
    GUI::ComboLineCtrlC* min = GetComboLineCtrl(L_MIN);
    GUI::ComboLineCtrlC* max = GetComboLineCtrl(L_MAX);
    const ObjectWizardModelC* model = GetObjectWizardModel();
    if (min == nullptr || max == nullptr || model == nullptr) {
        return;
    }
    double from = 0.0, to = 0.0;
    if (!model->GetChainageMinMax(from, to, model->GetSelectedLayerIndex())) {
        return;
    }
    ShowDistance(L_MIN, from);
    ShowDistance(L_MAX, to);
    // The values were set by code, so the lines are marked as changed by hand. Without the marks
    // UpdateData would skip them and the model would keep the old limits.
    min->SetChangedByUser(true);
    max->SetChangedByUser(true);
}

// Has to agree with CreateNextController: where this returns true, that one must have no page to
// offer. For type 2 with slope method 0 and no shifts both say the wizard is finished, while a
// slope method other than 0 leads on to the slope page.
bool ObjectWizardDefineControllerC::IsWizardAtEnd()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    const long type = activeType();
    if (type == 507) {
        return true;
    }
    if (model == nullptr) {
        return false;
    }
    const bool shiftless = model->GetShiftHoriz() == 0 && model->GetShiftVert() == 0;
    if (typeIn(type, {1, 3, 4, 5, 6, 7, 501, 503, 504, 505, 506, 508})) {
        return shiftless;
    }
    return typeIn(type, {2, 502}) && model->GetSlopeMethod() == 0 && shiftless;
}

GUI::ControllerC* ObjectWizardDefineControllerC::CreateNextController()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    const long type = activeType();
    if (model == nullptr || type == 507) {
        return nullptr;
    }
    // The slope page goes before the shift pages and creates those itself, so the shifts are not
    // looked at here.
    if (typeIn(type, {2, 502}) && model->GetSlopeMethod() != 0) {
        return new (std::nothrow) ObjectWizardSlopeControllerC();
    }
    if (typeIn(type, {1, 2, 3, 4, 5, 6, 7, 501, 502, 503, 504, 505, 506, 508})) {
        return CreateShiftPage(*model);
    }
    return nullptr;
}

bool ObjectWizardDefineControllerC::IsInputValid()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return false;
    }
    // Limits that are not in use are not checked, so leftover values in the model cannot hold the
    // user on this page.
    if (activeType() == 507 || !model->IsMinMaxUsed()) {
        return true;
    }
    // Each limit is checked alone first. The comparison of the two runs only when both have
    // passed.
    return IsChainageValid(*model->GetChainageMin()) && IsChainageValid(*model->GetChainageMax()) &&
           AreChainagesValid(*model->GetChainageMin(), *model->GetChainageMax(), 273, 6704);
}

// --- the shift pages ---------------------------------------------------------

ObjectWizardShiftDialogC::ObjectWizardShiftDialogC(bool horizontal) : m_horizontal(horizontal)
{
    // One dialog class serves both shift pages. The flag picks the page id here and, in
    // RefreshControls and UpdateData, the horizontal or vertical half of the model.
    SetId(horizontal ? ObjectWizardHorizShiftDialogC::PAGE_ID : ObjectWizardVertShiftDialogC::PAGE_ID);
    SetColonPosLong(SHIFT_COLON_POSITION);
}

long ObjectWizardShiftDialogC::GetCtrlId(unsigned short row)
{
    static constexpr long ROWS[] = {L_KIND, L_BEGIN, L_SHIFT_BEGIN, L_END, L_SHIFT_END, 1, L_BEFORE_AFTER, 0};
    // Row 1 maps to ROWS[0], which is L_KIND, and row 7 to L_BEFORE_AFTER. Row 8 hits the
    // terminator, and row 0 or anything above 8 fails the range test, so these give 0 too.
    return row >= 1 && row <= std::size(ROWS) ? ROWS[row - 1] : 0;
}

GUI::BaseCtrlC* ObjectWizardShiftDialogC::CreateCtrl(long id)
{
    switch (id) {
    case L_KIND: {
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_String, 318);
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        return line;
    }
    case L_BEGIN: return NewChainageLine(319);
    case L_SHIFT_BEGIN: return NewLine(GUI::ComboLineCtrlC::IC_Distance, 320);
    case L_END: return NewChainageLine(321);
    case L_SHIFT_END: return NewLine(GUI::ComboLineCtrlC::IC_Distance, 322);
    // The ids 0, 1 and 2 are stored in the model as they are, so changing them changes the meaning
    // of existing settings.
    case L_BEFORE_AFTER: return NewChoice(323, {{296, 0}, {308, 1}, {324, 2}});
    default: return nullptr;
    }
}

void ObjectWizardShiftDialogC::RefreshControls()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model != nullptr) {
        const ShiftT kind = m_horizontal ? model->GetShiftHoriz() : model->GetShiftVert();
        // The text depends on the kind and the direction: kind 2 gives 326 on the horizontal page
        // and 329 on the vertical one. Any kind other than 1, 2, 3 and 5 gives 0 and leaves the
        // line's text alone.
        const unsigned short token = kind == 1   ? (m_horizontal ? 327 : 330)
                                     : kind == 2 ? (m_horizontal ? 326 : 329)
                                     : kind == 3 ? (m_horizontal ? 328 : 331)
                                     : kind == 5 ? (m_horizontal ? 428 : 429)
                                                 : 0;
        if (token != 0) {
            ShowText(L_KIND, StringC(ROADS_TEXT_APP, token));
        }
        ShowDistance(L_BEGIN, (m_horizontal ? model->GetChainageBeginHoriz() : model->GetChainageBeginVert())->GetChainage().GetDbl());
        ShowDistance(L_SHIFT_BEGIN, m_horizontal ? model->GetShiftBeginHoriz() : model->GetShiftBeginVert());
        ShowDistance(L_END, (m_horizontal ? model->GetChainageEndHoriz() : model->GetChainageEndVert())->GetChainage().GetDbl());
        ShowDistance(L_SHIFT_END, m_horizontal ? model->GetShiftEndHoriz() : model->GetShiftEndVert());
        if (GUI::ComboLineCtrlC* end = GetComboLineCtrl(L_SHIFT_END)) {
            // Kind 2 is the constant shift, whose end value UpdateData copies from the beginning,
            // so there is nothing to enter here.
            end->SetInvisible(kind == 2);
        }
        ShowChoice(L_BEFORE_AFTER, m_horizontal ? model->GetBeforeAfterHoriz() : model->GetBeforeAfterVert());
    }
    GUI::StandardDialogC::RefreshControls();
}

void ObjectWizardShiftDialogC::UpdateData()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        // Both pointers refer to the model's own chainages, so SetChainage below takes effect in
        // the model directly.
        ChainageC* begin = m_horizontal ? model->GetChainageBeginHoriz() : model->GetChainageBeginVert();
        ChainageC* end = m_horizontal ? model->GetChainageEndHoriz() : model->GetChainageEndVert();
        if (ChangedByUser(L_BEGIN)) {
            begin->SetChainage(DoubleC(Distance(L_BEGIN), true));
            Written();
        }
        if (ChangedByUser(L_SHIFT_BEGIN)) {
            m_horizontal ? model->SetShiftBeginHoriz(Distance(L_SHIFT_BEGIN)) : model->SetShiftBeginVert(Distance(L_SHIFT_BEGIN));
            Written();
        }
        if (ChangedByUser(L_END)) {
            end->SetChainage(DoubleC(Distance(L_END), true));
            Written();
        }
        if (ChangedByUser(L_SHIFT_END)) {
            m_horizontal ? model->SetShiftEndHoriz(Distance(L_SHIFT_END)) : model->SetShiftEndVert(Distance(L_SHIFT_END));
            Written();
        }
        if (ChangedByUser(L_BEFORE_AFTER)) {
            m_horizontal ? model->SetBeforeAfterHoriz(Choice(L_BEFORE_AFTER)) : model->SetBeforeAfterVert(Choice(L_BEFORE_AFTER));
            Written();
        }
        // A constant shift ends as it begins.
        if ((m_horizontal ? model->GetShiftHoriz() : model->GetShiftVert()) == 2) {
            // Runs after the begin shift has been stored, so a typed 0.25 reaches both ends in the
            // same update. It also runs when nothing was changed, which replaces an end value left
            // over from another kind of shift.
            m_horizontal ? model->SetShiftEndHoriz(model->GetShiftBeginHoriz())
                         : model->SetShiftEndVert(model->GetShiftBeginVert());
        }
    }
    GUI::StandardDialogC::UpdateData();
}

// Used by both shift pages, which pass in their own pair of chainages. The pair is compared only
// after each one has passed on its own.
bool ObjectWizardShiftControllerC::AreShiftChainagesValid(ChainageC& begin, ChainageC& end)
{
    return IsChainageValid(begin) && IsChainageValid(end) && AreChainagesValid(begin, end, 549, 6715);
}

bool ObjectWizardHorizShiftControllerC::IsWizardAtEnd()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    return model != nullptr && model->GetShiftVert() == 0;
}

// The vertical page is the last one that can follow, so this mirrors IsWizardAtEnd: a vertical
// shift other than 0 means one more page.
GUI::ControllerC* ObjectWizardHorizShiftControllerC::CreateNextController()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    return model != nullptr && model->GetShiftVert() != 0 ? new (std::nothrow) ObjectWizardVertShiftControllerC()
                                                          : nullptr;
}

bool ObjectWizardHorizShiftControllerC::IsInputValid()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    return model != nullptr && AreShiftChainagesValid(*model->GetChainageBeginHoriz(), *model->GetChainageEndHoriz());
}

bool ObjectWizardVertShiftControllerC::IsInputValid()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    return model != nullptr && AreShiftChainagesValid(*model->GetChainageBeginVert(), *model->GetChainageEndVert());
}

// --- the slope page ----------------------------------------------------------

void SlopeDrawCtrlC::Draw()
{
    BeginDraw();
    // Cleared first, so that nothing of the previous picture stays visible when the new one is
    // smaller. The bitmap is then placed at the middle of the area, at 100, 50 for an area of 200
    // by 100.
    Clear();
    Bitmap(GetDrawWidth() / 2, GetDrawHeight() / 2, m_bitmap, true);
    EndDraw();
}

namespace {

// ShowRails chooses between the fill and cut pictures for slope method 2. RefreshControls sets the
// other two, for methods 1 and 3.
constexpr unsigned short BITMAP_FILL = 242;
constexpr unsigned short BITMAP_CUT = 243;
constexpr unsigned short BITMAP_REF_OFFSET = 244;
constexpr unsigned short BITMAP_TRAVELLER = 269;

} // namespace

ObjectWizardSlopeDialogC::ObjectWizardSlopeDialogC(bool titleByMethod)
    : m_cutFillObserver(&ObjectWizardSlopeDialogC::OnBatterTypeChanged, this), m_titleByMethod(titleByMethod)
{
    SetId(PAGE_ID);
    SetColonPosLong(SLOPE_COLON_POSITION);
}

// The slope method picks the list, with rows counted from 1: for method 3, row 2 is L_TRAVELLER
// and row 4 is the terminator. Without a model, or with a method other than 1 to 3, the page has
// no rows.
long ObjectWizardSlopeDialogC::GetCtrlId(unsigned short row)
{
    static constexpr long METHOD1[] = {L_REF_OFFSET, L_PICTURE, 0};
    static constexpr long METHOD2[] = {L_CUT_FILL, L_BATTER, L_GROUND, L_PICTURE, 0};
    static constexpr long METHOD3[] = {L_REF_OFFSET, L_TRAVELLER, L_PICTURE, 0};
    const ObjectWizardModelC* model = GetObjectWizardModel();
    const long method = model != nullptr ? model->GetSlopeMethod() : 0;
    const long* rows = method == 1 ? METHOD1 : method == 2 ? METHOD2 : method == 3 ? METHOD3 : nullptr;
    if (rows == nullptr) {
        return 0;
    }
    for (unsigned short i = 1; i < row; ++i, ++rows) {
        if (*rows == 0) {
            return 0;
        }
    }
    return *rows;
}

GUI::BaseCtrlC* ObjectWizardSlopeDialogC::CreateCtrl(long id)
{
    switch (id) {
    case L_CUT_FILL: {
        GUI::ComboLineCtrlC* line = NewChoice(332, {{333, CUT}, {334, FILL}});
        (void)line->GetComboBoxCtrl()->SetSelectedId(CUT);
        // Attached after cut has been preselected, so that the first selection does not reach
        // OnBatterTypeChanged. That handler would try to store the fill values while the page is
        // still being built.
        m_cutFillObserver.Attach(line->GetSubject());
        return line;
    }
    case L_BATTER: return NewLine(GUI::ComboLineCtrlC::IC_Distance, 335);
    case L_REF_OFFSET: return NewLine(GUI::ComboLineCtrlC::IC_Distance, 337);
    case L_GROUND: return NewLine(GUI::ComboLineCtrlC::IC_Distance, 336);
    case L_TRAVELLER: return NewLine(GUI::ComboLineCtrlC::IC_Distance, 338);
    case L_PICTURE: {
        auto* picture = new SlopeDrawCtrlC();
        picture->SetFrame(false);
        return picture;
    }
    default: return nullptr;
    }
}

// The picture is not a combo line, so it is searched for among the child widgets. The first child
// with the id decides: if it is of another type, the cast makes the result null.
SlopeDrawCtrlC* ObjectWizardSlopeDialogC::GetDrawCtrl(long id)
{
    for (GUI::WidgetC* child : Children()) {
        if (child != nullptr && child->GetId() == id) {
            return dynamic_cast<SlopeDrawCtrlC*>(child);
        }
    }
    return nullptr;
}

void ObjectWizardSlopeDialogC::OnDialogActivated()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    // The title changes only if the dialog was created with titleByMethod and the method is 1, 2
    // or 3. Otherwise it stays as it was.
    if (m_titleByMethod && model != nullptr) {
        const long method = model->GetSlopeMethod();
        const unsigned short token = method == 1 ? 541 : method == 2 ? 540 : method == 3 ? 483 : 0;
        if (token != 0) {
            SetTitleTok(token);
        }
    }
    ObjectWizardBaseDialogC::OnDialogActivated();
}

// Loads both rail lines from the model and overwrites what they show, so edits must be stored
// beforehand. A side other than FILL counts as cut. The picture is only assigned here, and
// OnBatterTypeChanged draws it itself.
void ObjectWizardSlopeDialogC::ShowRails(long side)
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return;
    }
    const bool fill = side == FILL;
    ShowDistance(L_BATTER, fill ? model->GetRailOverBatterFill() : model->GetRailOverBatterCut());
    ShowDistance(L_GROUND, fill ? model->GetRailOverGroundFill() : model->GetRailOverGroundCut());
    if (SlopeDrawCtrlC* picture = GetDrawCtrl(L_PICTURE)) {
        picture->SetBitmap(fill ? BITMAP_FILL : BITMAP_CUT);
    }
}

void ObjectWizardSlopeDialogC::RefreshControls()
{
    if (const ObjectWizardModelC* model = GetObjectWizardModel()) {
        if (GetComboLineCtrl(L_CUT_FILL) != nullptr) {
            // The side is read from the line because the model does not hold it. A refresh
            // therefore stays on the side the user is looking at.
            ShowRails(Choice(L_CUT_FILL));
        }
        ShowDistance(L_REF_OFFSET, model->GetRefOffset());
        ShowDistance(L_TRAVELLER, model->GetTravellerHeight());
        if (SlopeDrawCtrlC* picture = GetDrawCtrl(L_PICTURE)) {
            // Method 2 is left out here because ShowRails has already chosen its picture.
            if (model->GetSlopeMethod() == 1) {
                picture->SetBitmap(BITMAP_REF_OFFSET);
            } else if (model->GetSlopeMethod() == 3) {
                picture->SetBitmap(BITMAP_TRAVELLER);
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ObjectWizardSlopeDialogC::OnBatterTypeChanged(unsigned short event, unsigned long data)
{
    if (event != SETTINGS_EVENT_CHANGED || data != static_cast<unsigned long>(L_CUT_FILL)) {
        return;
    }
    // The values typed so far belong to the pair shown before the switch.
    if (Choice(L_CUT_FILL) == FILL) {
        // The line already holds the new side, so FILL means that the numbers on the page were
        // typed for cut. If the user types 1.2 as L_BATTER under cut and then switches to fill,
        // 1.2 is stored as the cut value.
        UpdateDataCut();
    } else {
        UpdateDataFill();
    }
    // Must come after the saving above, as it replaces both numbers with the model's values for
    // the new side.
    ShowRails(Choice(L_CUT_FILL));
    if (SlopeDrawCtrlC* picture = GetDrawCtrl(L_PICTURE)) {
        picture->Draw();
    }
}

// The lines do not know which side they belong to, so the caller must choose the method that
// matches the numbers on the page. UpdateDataCut is the counterpart for the other side.
void ObjectWizardSlopeDialogC::UpdateDataFill()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        if (ChangedByUser(L_BATTER)) {
            model->SetRailOverBatterFill(Distance(L_BATTER));
            Written();
        }
        if (ChangedByUser(L_GROUND)) {
            model->SetRailOverGroundFill(Distance(L_GROUND));
            Written();
        }
    }
    GUI::StandardDialogC::UpdateData();
}

void ObjectWizardSlopeDialogC::UpdateDataCut()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        if (ChangedByUser(L_BATTER)) {
            model->SetRailOverBatterCut(Distance(L_BATTER));
            Written();
        }
        if (ChangedByUser(L_GROUND)) {
            model->SetRailOverGroundCut(Distance(L_GROUND));
            Written();
        }
    }
    GUI::StandardDialogC::UpdateData();
}

void ObjectWizardSlopeDialogC::UpdateData()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    // The method is 0 without a model, so the branches below can use the pointer without testing
    // it again.
    const long method = model != nullptr ? model->GetSlopeMethod() : 0;
    if (method == 2) {
        if (GetComboLineCtrl(L_CUT_FILL) != nullptr) {
            Choice(L_CUT_FILL) == FILL ? UpdateDataFill() : UpdateDataCut();
        }
        // UpdateDataFill and UpdateDataCut have already run the base class's update, so it must
        // not follow a second time.
        return;
    }
    if (method == 1 || method == 3) {
        if (ChangedByUser(L_REF_OFFSET)) {
            model->SetRefOffset(Distance(L_REF_OFFSET));
            Written();
        }
        // Method 1 shares the reference offset but has no traveller row, so the height is stored
        // for method 3 alone.
        if (method == 3 && ChangedByUser(L_TRAVELLER)) {
            model->SetTravellerHeight(Distance(L_TRAVELLER));
            Written();
        }
        GUI::StandardDialogC::UpdateData();
    }
}

bool ObjectWizardSlopeControllerC::IsWizardAtEnd()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    return model != nullptr && model->GetShiftHoriz() == 0 && model->GetShiftVert() == 0;
}

GUI::ControllerC* ObjectWizardSlopeControllerC::CreateNextController()
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    // Gives the horizontal page first, then the vertical one, and null if there is no shift, which
    // is the case in which IsWizardAtEnd returns true.
    return model != nullptr ? CreateShiftPage(*model) : nullptr;
}

void ObjectWizardSetoutSlopeControllerC::SetFunctionKeys()
{
    // The base class sets its keys first, so that the F1 and F6 changes below are applied on top
    // of them. In the reverse order they could be overwritten.
    ObjectWizardSlopeControllerC::SetFunctionKeys();
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    HideFunctionKey(GUI::FK_F6);
}

void ObjectWizardSetoutSlopeControllerC::OnF1Pressed()
{
    if (ObjectWizardBaseDialogC* dialog = GetPageDialog()) {
        // Typed values reach the model through UpdateData, so it has to run before the page
        // closes. If there is no dialog, the page still closes.
        dialog->UpdateData();
    }
    (void)Close(1, false);
}

} // namespace WYM

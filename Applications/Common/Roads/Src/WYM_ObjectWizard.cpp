/*
 * Runs the task wizard as a chain of controllers, each owning one page and opening the next as its
 * child. The pages share one wizard model: F1 writes the controls to it, validates it, and then
 * either opens the next page or, at the end, stores the task and opens the method's begin screen.
 * The start page leads to the view page or directly to the define page, and the view page leads to
 * the cross section or a map. Closing results travel back up the chain, where result 2 with a
 * finished task closes page after page.
 */
#include "WYM_ObjectWizard.h"

#include "WYM_BeginController.h"
#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardMap.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SelectScope.h"
#include "WYM_SetoutMethod.h"
#include "WYM_Stringline.h"

#include "appframe/ABL_OnOffLine.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Services.h"

#include <cmath>
#include <new>

namespace WYM {

namespace {

constexpr unsigned short WIZARD_EVENT_CHANGED = 1;
constexpr unsigned short TOK_END = 270;
constexpr unsigned short TOK_NEXT = 271;
constexpr unsigned short TOK_BACK = 269;
constexpr unsigned short TOK_START_CHAINAGE = 339;
constexpr unsigned short MSG_TASK_NOT_STORED = 700;
constexpr unsigned short TITLE_TASK = 6712;
// The message boxes of the pages: type 0 or 3, the confirm key only.
constexpr long CONFIRM_ONLY = 2;
constexpr short START_COLON_POSITION = 136; // pixels: room for the horizontal shift's label
constexpr short VIEW_COLON_POSITION = 128;  // pixels: room for the view choice's label

long setoutType() { return ConfigContainerC::Instance()->GetActiveSetoutType(); }
bool isType(long type, std::initializer_list<long> types) { return std::find(types.begin(), types.end(), type) != types.end(); }
bool isIndividual(long type) { return type == 7 || type == 508; }

ObjectWizardModelC* activeWizard() { return ConfigContainerC::Instance()->GetActiveObjectWizardModel(); }

void showMessage(long type, unsigned short title, const StringC& text)
{
    RoadMessageT message;
    message.messageType = type;
    message.titleToken = title;
    message.text = text;
    message.resultMask = CONFIRM_ONLY;
    (void)RunRoadMessage(message);
}

void showMessage(long type, unsigned short title, unsigned short token)
{
    showMessage(type, title, StringC(ROADS_TEXT_APP, token));
}

} // namespace

// --- the base dialog -------------------------------------------------------

ObjectWizardBaseDialogC::ObjectWizardBaseDialogC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)SetModel(activeWizard());
}

// Null when there is no wizard model or the attached model has another class, so callers test the
// result before using it.
ObjectWizardModelC* ObjectWizardBaseDialogC::GetObjectWizardModel() const
{
    return dynamic_cast<ObjectWizardModelC*>(GetModel());
}

void ObjectWizardBaseDialogC::OnInitDialog()
{
    SetHelpStr(GetDialogHelpStr(GetId()), 0);
    SetTitleStr(GetDialogTitleStr(GetId()));
    // Rows are asked for from 1 upwards until id 0 ends the page. Ids 1 and 2 stand for a full and
    // a half empty line, so a real control must not use 0, 1 or 2. The start page, for example,
    // yields five control ids and two gaps.
    for (unsigned short row = 1;; ++row) {
        const long id = GetCtrlId(row);
        if (id == 0) {
            break;
        }
        if (id == 1) {
            (void)InsertEmptyLine();
        } else if (id == 2) {
            (void)InsertEmptyLineHalf();
        } else if (GUI::BaseCtrlC* control = CreateCtrl(id)) {
            control->SetId(id);
            // A refused control was not taken over by the dialog and has to be deleted here. A
            // null from CreateCtrl just leaves the row out.
            if (!AddCtrl(control)) {
                delete control;
            }
        }
    }
    SetFunctionKeys();
    GUI::StandardDialogC::OnInitDialog();
}

void ObjectWizardBaseDialogC::OnDialogActivated()
{
    // Controls are reloaded from the model on activation, so input that has not been written by
    // UpdateData is replaced by the model's values.
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

GUI::ComboLineCtrlC* ObjectWizardBaseDialogC::GetComboLineCtrl(long id)
{
    // The page's own widget id may be a line's too: only the lines count.
    for (GUI::WidgetC* child : Children()) {
        if (child != nullptr && child->GetId() == id) {
            return dynamic_cast<GUI::ComboLineCtrlC*>(child);
        }
    }
    return nullptr;
}

GUI::ComboLineCtrlC* ObjectWizardBaseDialogC::NewLine(GUI::ComboLineCtrlC::InputControlT kind, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetTextTok(label, ROADS_TEXT_APP);
    return line;
}

// Each item pairs a text token with an item id. The id is what ShowChoice selects and Choice
// returns, so it has to be the value the model uses, not a position in the list.
GUI::ComboLineCtrlC* ObjectWizardBaseDialogC::NewChoice(unsigned short label,
                                                       std::initializer_list<std::pair<unsigned short, long>> items)
{
    GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_ComboBox, label);
    for (const auto& [token, id] : items) {
        (void)line->GetComboBoxCtrl()->AddItemTok(token, ROADS_TEXT_APP, id);
    }
    return line;
}

// Display format and limits are taken from the model when the line is made. If the selected layer
// has no chainage range, the line keeps its own limits.
GUI::ComboLineCtrlC* ObjectWizardBaseDialogC::NewChainageLine(unsigned short label)
{
    GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_Distance, label);
    const ObjectWizardModelC* model = GetObjectWizardModel();
    if (auto* distance = dynamic_cast<GUI::EditDistanceCtrlC*>(line->GetInputCtrl()); distance != nullptr && model) {
        distance->SetDistanceDisplayFormat(static_cast<GUI::EditDistanceCtrlC::DisplayFormatT>(model->GetChainFormat()));
        double min = 0.0, max = 0.0;
        if (model->GetChainageMinMax(min, max, model->GetSelectedLayerIndex())) {
            distance->SetRangeStd(min, max);
        }
    }
    return line;
}

// `otherwise` covers a missing line or one without a choice list; it is not a substitute for an
// empty selection.
long ObjectWizardBaseDialogC::Choice(long id, long otherwise)
{
    GUI::ComboLineCtrlC* line = GetComboLineCtrl(id);
    return line != nullptr && line->GetComboBoxCtrl() != nullptr ? line->GetComboBoxCtrl()->GetSelectedId() : otherwise;
}

double ObjectWizardBaseDialogC::Distance(long id, double otherwise)
{
    GUI::ComboLineCtrlC* line = GetComboLineCtrl(id);
    return line != nullptr && line->GetValueInputCtrl() != nullptr ? line->GetValueInputCtrl()->GetValueStd() : otherwise;
}

// UpdateData asks this before most writes, so that a line the user left alone does not overwrite
// the model. A missing line counts as unchanged.
bool ObjectWizardBaseDialogC::ChangedByUser(long id)
{
    GUI::ComboLineCtrlC* line = GetComboLineCtrl(id);
    return line != nullptr && line->GetChangedByUser();
}

void ObjectWizardBaseDialogC::ShowChoice(long id, long value)
{
    if (GUI::ComboLineCtrlC* line = GetComboLineCtrl(id); line != nullptr && line->GetComboBoxCtrl() != nullptr) {
        (void)line->GetComboBoxCtrl()->SetSelectedId(value);
    }
}

void ObjectWizardBaseDialogC::ShowDistance(long id, double value)
{
    if (GUI::ComboLineCtrlC* line = GetComboLineCtrl(id); line != nullptr && line->GetValueInputCtrl() != nullptr) {
        line->GetValueInputCtrl()->SetValueStd(value);
    }
}

void ObjectWizardBaseDialogC::ShowText(long id, const StringC& text)
{
    if (GUI::ComboLineCtrlC* line = GetComboLineCtrl(id); line != nullptr && line->GetStringInputCtrl() != nullptr) {
        line->GetStringInputCtrl()->SetValueStr(text);
    }
}

void ObjectWizardBaseDialogC::SetRange(long id, double min, double max)
{
    if (GUI::ComboLineCtrlC* line = GetComboLineCtrl(id); line != nullptr && line->GetValueInputCtrl() != nullptr) {
        line->GetValueInputCtrl()->SetRangeStd(min, max);
    }
}

void ObjectWizardBaseDialogC::Written()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        model->Modified(true);
    }
}

// --- the base controller ---------------------------------------------------

ObjectWizardBaseControllerC::ObjectWizardBaseControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)SetModel(activeWizard());
}

ObjectWizardModelC* ObjectWizardBaseControllerC::GetObjectWizardModel() const
{
    return dynamic_cast<ObjectWizardModelC*>(GetModel());
}

// m_dialogId stays 0 until the page has been added, so this gives null before OnInitController and
// after a failed add.
ObjectWizardBaseDialogC* ObjectWizardBaseControllerC::GetPageDialog() const
{
    return m_dialogId != 0 ? dynamic_cast<ObjectWizardBaseDialogC*>(GetDialog(m_dialogId)) : nullptr;
}

void ObjectWizardBaseControllerC::OnInitController()
{
    if (ObjectWizardBaseDialogC* dialog = CreateDlg()) {
        const long id = dialog->GetId();
        // The id is remembered only once the dialog has been added; a refused dialog still belongs
        // to this method and is deleted.
        if (AddDialog(id, dialog, true)) {
            m_dialogId = id;
            (void)SetActiveDialog(id, false);
        } else {
            delete dialog;
        }
    }
    SetFunctionKeys();
    GUI::ControllerC::OnInitController();
}

void ObjectWizardBaseControllerC::SetFunctionKeys()
{
    // The label follows the same IsWizardAtEnd test that OnF1Pressed uses, so END and NEXT match
    // what the key does.
    SetFunctionKey(GUI::FK_F1, FKDef(ROADS_TEXT_APP, IsWizardAtEnd() ? TOK_END : TOK_NEXT, FKDef::FLAG_ENABLED, this));
    if (IsWizardAtBegin()) {
        HideFunctionKey(GUI::FK_F6);
    } else {
        SetFunctionKey(GUI::FK_F6, FKDef(ROADS_TEXT_APP, TOK_BACK, FKDef::FLAG_ENABLED, this));
    }
}

void ObjectWizardBaseControllerC::OnF1Pressed()
{
    ObjectWizardBaseDialogC* dialog = GetPageDialog();
    if (dialog == nullptr) {
        return;
    }
    // The controls go to the model first because IsInputValid judges the model, not the controls.
    // Without this call the previous values would be checked.
    dialog->UpdateData();
    if (!IsInputValid()) {
        return;
    }
    if (IsWizardAtEnd()) {
        ObjectWizardModelC* model = GetObjectWizardModel();
        SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
        if (model == nullptr || method == nullptr) {
            return;
        }
        // A task that could not be stored is told; the page stays.
        if (!model->StoreTask()) {
            showMessage(0, TITLE_TASK, MSG_TASK_NOT_STORED);
            return;
        }
        // The begin screen is created after the task has been stored. If the method supplies none,
        // the page stays although the task is already stored.
        GUI::ControllerC* begin = method->CreateBeginController();
        if (begin == nullptr) {
            return;
        }
        ShowChild(ID_BEGIN, begin);
        return;
    }
    // A null controller leaves the user on this page; the start page uses this for a layer it
    // cannot select.
    if (GUI::ControllerC* next = CreateNextController()) {
        ShowChild(ID_NEXT, next);
    }
}

// Takes over `child`: it is either registered under `id` or deleted, so the caller must not use
// the pointer afterwards.
void ObjectWizardBaseControllerC::ShowChild(long id, GUI::ControllerC* child)
{
    if (!AddController(id, child, false)) {
        delete child;
        return;
    }
    (void)SetActiveController(id, true, GUI::ParentKeysT::Hidden); // added just above: the page's keys are not the next screen's
}

void ObjectWizardBaseControllerC::OnF6Pressed()
{
    if (ObjectWizardBaseDialogC* dialog = GetPageDialog()) {
        // The input is written to the model before the page closes, without being validated,
        // because going back should not depend on complete input.
        dialog->UpdateData();
    }
    (void)Close(1, false);
}

void ObjectWizardBaseControllerC::OnActiveControllerClosed(long id, long result)
{
    (void)DestroyController(id);
    const ObjectWizardModelC* model = GetObjectWizardModel();
    // Result 2 with a finished task is handed on by closing with 2 as well. The parent page then
    // runs this same test, and so the chain folds up one controller at a time.
    if (result == 2 && model != nullptr && model->IsFinished()) {
        (void)Close(2, false);
        return;
    }
    // The scope choice was opened from a failed chainage check. Repeating F1 runs that check
    // again, now on the chainage the scope controller was given a pointer to.
    if (id == ID_SCOPES && result == 1) {
        OnF1Pressed();
    }
}

// Closing is not refused here. When `ask` is set, the model is first initialised again for this
// page's stage.
bool ObjectWizardBaseControllerC::ConfirmClose(bool ask)
{
    if (ask) {
        if (ObjectWizardModelC* model = GetObjectWizardModel()) {
            model->Init(GetPageId());
        }
    }
    return true;
}

// Has three outcomes: a usable chainage gives true, an ambiguous one opens the scope choice and
// gives false for now, and another result gives false without a message. The chainage is passed by
// reference because the scope choice keeps working on the caller's object.
bool ObjectWizardBaseControllerC::IsChainageValid(ChainageC& chainage)
{
    const ObjectWizardModelC* model = GetObjectWizardModel();
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (layer == nullptr) {
        return false;
    }
    const CheckChainageResultT result = layer->CheckChainage(chainage);
    if (result == CC_CHOOSE_SECTION) {
        // The user picks the scope; its F1 repeats this page's F1.
        auto* scopes = new (std::nothrow) SelectScopeControllerC();
        // The conditions run in order and registration comes last, so whichever one fails, the
        // controller is not yet owned by anyone else and can be deleted here.
        if (scopes != nullptr && (!scopes->SetLayer(layer) || !scopes->SetChainage(&chainage) ||
                                  !AddController(ID_SCOPES, scopes, false))) {
            delete scopes;
            return false;
        }
        (void)SetActiveController(ID_SCOPES, true);
    }
    // Also false while the scope choice is open, which stops the current F1; closing that choice
    // with 1 starts it again.
    return result == CC_USABLE;
}

bool ObjectWizardBaseControllerC::AreChainagesValid(const ChainageC& begin, const ChainageC& end,
                                                    unsigned short message, unsigned short title) const
{
    // An invalid scope id is refused silently; the message below is kept for a wrong order.
    if (!begin.IsScopeIdValid() || !end.IsScopeIdValid()) {
        return false;
    }
    // Scopes are compared before chainages: 500 in scope 1 to 100 in scope 2 is in order. Within
    // one scope the end must lie strictly beyond the begin, so 100 to 100 is refused.
    if (begin.GetScopeId() < end.GetScopeId() ||
        (begin.GetScopeId() == end.GetScopeId() && end.GetChainage().GetDbl() > begin.GetChainage().GetDbl())) {
        return true;
    }
    showMessage(3, title, message);
    return false;
}

// --- the start page ----------------------------------------------------------

ObjectWizardStartDialogC::ObjectWizardStartDialogC() : m_typeObserver(&ObjectWizardStartDialogC::OnTaskTypeChanged, this)
{
    SetId(PAGE_ID);
    SetColonPosLong(START_COLON_POSITION);
}

long ObjectWizardStartDialogC::GetCtrlId(unsigned short row)
{
    static constexpr long ROWS[] = {L_TYPE, 1, L_NAME, L_ZIG_ZAG, 1, L_SHIFT_HORIZ, L_SHIFT_VERT, 0};
    // Rows count from 1, so row 1 reads ROWS[0]. A row past the table gives 0, the same end mark
    // as the table's last entry.
    return row >= 1 && row <= std::size(ROWS) ? ROWS[row - 1] : 0;
}

namespace {

// Gives 0 for types without a fixed text. That includes 1 and 501, whose line offers a choice
// instead, and CreateCtrl leaves the line out for the remaining ones.
unsigned short typeToken(long type)
{
    switch (type) {
    case 2: case 502: return 305;
    case 3: case 503: return 304;
    case 4: case 504: return 485;
    case 5: case 505: return 309;
    case 6: case 506: return 306;
    case 7: case 508: return 616;
    case 507: return 307;
    default: return 0;
    }
}

} // namespace

GUI::BaseCtrlC* ObjectWizardStartDialogC::CreateCtrl(long id)
{
    const long type = setoutType();
    switch (id) {
    case L_TYPE: {
        // These two types choose between a centreline task (item 1) and another one (item 0). The
        // observer is attached so that the default name follows the choice at once, not just on
        // F1.
        if (type == 1 || type == 501) {
            GUI::ComboLineCtrlC* line = NewChoice(291, {{302, 1}, {303, 0}});
            (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
            m_typeObserver.Attach(line->GetSubject());
            return line;
        }
        if (typeToken(type) == 0) {
            return nullptr;
        }
        // The other types' line shows their one item: a choice list starts
        // with nothing selected, and nothing else fills this line.
        GUI::ComboLineCtrlC* line = NewChoice(291, {{typeToken(type), type}});
        (void)line->GetComboBoxCtrl()->SetSelectedId(type);
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        return line;
    }
    case L_NAME: {
        GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_String, 292);
        line->GetStringInputCtrl()->SetCharsCountMax(16);
        return line;
    }
    case L_ZIG_ZAG: {
        GUI::ComboLineCtrlC* line = ABL::NewOnOffLine(L_ZIG_ZAG, 293);
        line->SetTextTok(293, ROADS_TEXT_APP);
        // For these types the line is created but hidden, so the refresh and update code can still
        // look it up like the others.
        line->SetInvisible(isType(type, {2, 4, 6, 502, 504, 506, 507}));
        return line;
    }
    case L_SHIFT_HORIZ: {
        GUI::ComboLineCtrlC* line = NewChoice(295, {{296, 0}, {297, 1}, {298, 2}, {299, 3}, {417, 5}});
        // The horizontal shift stays visible for these types but cannot be changed, so the value
        // shown remains the model's.
        if (isType(type, {6, 506, 507})) {
            (void)line->SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        }
        return line;
    }
    case L_SHIFT_VERT:
        // Item ids are the values stored as the vertical shift. Value 4 is offered for type 507
        // alone, which in turn has no 1, 2, 3 or 5.
        if (type == 507) {
            return NewChoice(300, {{296, 0}, {308, 4}});
        }
        return NewChoice(300, {{296, 0}, {297, 1}, {298, 2}, {299, 3}, {417, 5}});
    default: return nullptr;
    }
}

void ObjectWizardStartDialogC::RefreshControls()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        // Other types have a single item whose id is the type itself, so selecting 0 or 1 there
        // would not match it.
        if (setoutType() == 1 || setoutType() == 501) {
            ShowChoice(L_TYPE, model->IsCentrelineTask() ? 1 : 0);
        }
        ShowText(L_NAME, model->GetDefaultTaskName());
        ShowChoice(L_ZIG_ZAG, model->IsZigZagUsed() ? 1 : 0);
        ShowChoice(L_SHIFT_HORIZ, model->GetShiftHoriz());
        ShowChoice(L_SHIFT_VERT, model->GetShiftVert());
    }
    GUI::StandardDialogC::RefreshControls();
}

void ObjectWizardStartDialogC::OnTaskTypeChanged(unsigned short event, unsigned long data)
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (event != WIZARD_EVENT_CHANGED || data != static_cast<unsigned long>(L_TYPE) || model == nullptr) {
        return;
    }
    // The task kind goes to the model first, because the default name is read back from the model
    // just below.
    model->SetCentrelineTask(Choice(L_TYPE) != 0);
    Written();
    ShowText(L_NAME, model->GetDefaultTaskName());
}

void ObjectWizardStartDialogC::UpdateData()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        if (ChangedByUser(L_TYPE)) {
            model->SetCentrelineTask(Choice(L_TYPE) != 0);
            Written();
        }
        // The name is written without asking whether the user changed it, so the default name on
        // display becomes the task name when it is left as it is.
        if (GUI::ComboLineCtrlC* name = GetComboLineCtrl(L_NAME); name != nullptr && name->GetStringInputCtrl()) {
            model->SetTaskName(name->GetStringInputCtrl()->GetValueStr());
            Written();
        }
        if (ChangedByUser(L_ZIG_ZAG)) {
            model->SetUseZigZag(Choice(L_ZIG_ZAG) != 0);
            Written();
        }
        if (ChangedByUser(L_SHIFT_HORIZ)) {
            model->SetShiftHoriz(Choice(L_SHIFT_HORIZ));
            Written();
        }
        if (ChangedByUser(L_SHIFT_VERT)) {
            model->SetShiftVert(Choice(L_SHIFT_VERT));
            Written();
        }
    }
    GUI::StandardDialogC::UpdateData();
}

void ObjectWizardStartControllerC::OnControllerActivated()
{
    // Only as the page shown: the whole chain is activated again when an
    // application above closes, and the task the later pages made (with
    // its begin and measuring screens) stays.
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model != nullptr && GetActiveController() == nullptr) {
        model->Init(ObjectWizardModelC::STAGE_START);
    }
    GUI::ControllerC::OnControllerActivated();
}

void ObjectWizardStartControllerC::OnActiveControllerClosed(long id, long result)
{
    // The base handler goes first because it may close this controller. The model is then put back
    // to its start stage only if the task is unfinished and this page is the one shown, and the
    // controls are reloaded to match.
    ObjectWizardBaseControllerC::OnActiveControllerClosed(id, result);
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model != nullptr && !model->IsFinished() && IsShown()) {
        model->Init(ObjectWizardModelC::STAGE_START);
        if (ObjectWizardBaseDialogC* dialog = GetPageDialog()) {
            dialog->RefreshControls();
        }
    }
}

void ObjectWizardStartControllerC::OnF1Pressed()
{
    // The object lives until the method returns, so the hourglass covers the database reads in
    // IsInputValid and the creation of the next page.
    const GUI::HourGlasC busy(true);
    ObjectWizardBaseControllerC::OnF1Pressed();
}

bool ObjectWizardStartControllerC::IsInputValid()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return false;
    }
    const long type = setoutType();
    // Type 507 works on a terrain model and needs no layers, so it is settled before the layer
    // tests.
    if (type == 507) {
        if (!model->GetDTMFromDb()) {
            showMessage(0, 6705, 394);
            return false;
        }
        return true;
    }
    if (!model->GetLayerFromDb()) {
        showMessage(0, 6711, 519);
        return false;
    }
    // Layers with an invalid centreline cause a message, not a refusal: the method still returns
    // true. Individual stringlines do not depend on a centreline and skip the test.
    if (!isIndividual(type) && !model->AreCenterlinesValid()) {
        StringC names;
        // Counts down without letting the unsigned index pass zero. If layers 0 and 2 of three are
        // invalid and are named A and C, the text lists "C, A".
        for (unsigned short i = model->GetLayerCount(); i-- > 0;) {
            if (!model->IsCenterlineValid(i)) {
                StringC name;
                (void)model->GetLayerName(name, i);
                names = names.IsEmpty() ? name : StringC(std::u16string(names.c_str()) + u", " + name.c_str());
            }
        }
        StringC text;
        (void)text.Format(StringC(ROADS_TEXT_APP, 548), names);
        showMessage(3, 6714, text);
    }
    return true;
}

// Chooses the next page by set-out type and task kind. An unlisted type ends in null, and F1 then
// leaves this page open.
GUI::ControllerC* ObjectWizardStartControllerC::CreateNextController()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return nullptr;
    }
    const long type = setoutType();
    if (type == 507) {
        return new (std::nothrow) ObjectWizardDefineControllerC();
    }
    const bool lineTypes = isType(type, {1, 7, 501, 508});
    if ((lineTypes && model->IsCentrelineTask()) || type == 4 || type == 504) {
        // The view page is where a layer is picked. With exactly one layer, a centreline task or
        // type 4 or 504 needs no picking, so the layer and its centreline are selected here and
        // the define page follows directly.
        if (model->GetLayerCount() != 1) {
            return new (std::nothrow) ObjectWizardViewControllerC();
        }
        // The layer must be selected before the centreline id is read from it below. If it cannot
        // be, null keeps the user on the start page.
        if (!model->IsCenterlineValid(0) || !model->SetSelectedLayer(0)) {
            return nullptr;
        }
        model->Init(ObjectWizardModelC::STAGE_DEFINE);
        (void)model->SetSelectedLine(model->GetSelectedLayer()->GetCenterlineId(), ObjectWizardModelC::LINE_MIDDLE);
        return new (std::nothrow) ObjectWizardDefineControllerC();
    }
    if (lineTypes || isType(type, {2, 3, 5, 6, 502, 503, 505, 506})) {
        return new (std::nothrow) ObjectWizardViewControllerC();
    }
    return nullptr;
}

// Gives a set-out method the start page of this wizard. The caller receives a new controller, or
// null if the allocation fails.
GUI::ControllerC* SetoutMethodI::CreateWizardController() { return new (std::nothrow) ObjectWizardStartControllerC(); }

// --- the view page -----------------------------------------------------------

ObjectWizardViewDialogC::ObjectWizardViewDialogC()
    : m_layerObserver(&ObjectWizardViewDialogC::OnLayerChanged, this),
      m_viewObserver(&ObjectWizardViewDialogC::OnSelectViewChanged, this)
{
    SetId(PAGE_ID);
    SetColonPosLong(VIEW_COLON_POSITION);
}

long ObjectWizardViewDialogC::GetCtrlId(unsigned short row)
{
    static constexpr long ROWS[] = {L_LAYER, 1, L_VIEW, L_CHAINAGE, L_STEP, 0};
    return row >= 1 && row <= std::size(ROWS) ? ROWS[row - 1] : 0;
}

GUI::BaseCtrlC* ObjectWizardViewDialogC::CreateCtrl(long id)
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    const long type = setoutType();
    switch (id) {
    case L_LAYER: {
        GUI::ComboLineCtrlC* line = NewChoice(340, {});
        // The item id is the layer's index in the model, not its place in the list. If layer 1 of
        // three is left out, the two items carry 0 and 2, and Choice can be used as a layer index
        // directly.
        for (unsigned short i = 0; model != nullptr && i < model->GetLayerCount(); ++i) {
            StringC name;
            // Individual stringlines accept a layer without a valid centreline; for the other
            // types such a layer is not offered.
            if ((isIndividual(type) || model->IsCenterlineValid(i)) && model->GetLayerName(name, i)) {
                (void)line->GetComboBoxCtrl()->AddItemStr(name, i);
            }
        }
        m_layerObserver.Attach(line->GetSubject());
        return line;
    }
    case L_VIEW: {
        GUI::ComboLineCtrlC* line = NewChoice(341, {{342, 0}, {343, 1}});
        (void)line->SetCtrlState(isType(type, {1, 4, 501, 504}) ? GUI::BaseCtrlC::CS_ReadWrite
                                                                 : GUI::BaseCtrlC::CS_FocusUnable);
        m_viewObserver.Attach(line->GetSubject());
        return line;
    }
    case L_CHAINAGE: return NewChainageLine(344);
    // The step belongs to individual stringlines. For other types the null leaves the row out, and
    // the helpers treat the missing line as unchanged.
    case L_STEP: return isIndividual(type) ? NewLine(GUI::ComboLineCtrlC::IC_Distance, 615) : nullptr;
    default: return nullptr;
    }
}

void ObjectWizardViewDialogC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_START_CHAINAGE, FKDef::FLAG_ENABLED, this));
}

void ObjectWizardViewDialogC::RefreshControls()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        GUI::ComboLineCtrlC* layers = GetComboLineCtrl(L_LAYER);
        // A list without items is left alone, as the model's index would have nothing to match.
        if (layers != nullptr && layers->GetComboBoxCtrl()->GetItemCount() > 0) {
            ShowChoice(L_LAYER, model->GetSelectedLayerIndex());
        }
        ShowChoice(L_VIEW, model->GetSelectView());
        ShowDistance(L_CHAINAGE, model->GetPlotChainage()->GetChainage().GetDbl());
        ShowDistance(L_STEP, model->GetPlotStep());
        // Both handlers are called directly after the values are set, so the chainage limits and
        // the F5 state fit the model whether or not setting a value notified them. They read the
        // choices back, so they must come last.
        OnLayerChanged(WIZARD_EVENT_CHANGED, L_LAYER);
        OnSelectViewChanged(WIZARD_EVENT_CHANGED, L_VIEW);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ObjectWizardViewDialogC::OnLayerChanged(unsigned short event, unsigned long data)
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    // The notification carries the control's id as data, so changes of other controls are ignored
    // here.
    if (event != WIZARD_EVENT_CHANGED || data != static_cast<unsigned long>(L_LAYER) || model == nullptr ||
        model->GetLayerCount() == 0) {
        return;
    }
    double min = 0.0, max = 0.0;
    // Uses the layer shown in the list, which may not be the model's selected layer yet. Without a
    // range both limits become 0.
    if (!model->GetChainageMinMax(min, max, static_cast<unsigned short>(Choice(L_LAYER)))) {
        min = max = 0.0;
    }
    SetRange(L_CHAINAGE, min, max);
    const double shown = Distance(L_CHAINAGE);
    // A chainage outside the new limits is set to the lower one, not the nearer one: with 100 to
    // 500, a shown 800 becomes 100. The model is changed too, so both stay equal.
    if (shown > max || shown < min) {
        ShowDistance(L_CHAINAGE, min);
        model->GetPlotChainage()->SetChainage(DoubleC(min, true));
    }
}

void ObjectWizardViewDialogC::OnSelectViewChanged(unsigned short event, unsigned long data)
{
    if (event != WIZARD_EVENT_CHANGED || data != static_cast<unsigned long>(L_VIEW)) {
        return;
    }
    GUI::ComboLineCtrlC* chainage = GetComboLineCtrl(L_CHAINAGE);
    // The cross section is cut at a chainage, so that line and F5 are opened for it. The map view
    // closes them, except for individual stringlines, whose chainage is validated in the map view
    // as well.
    if (Choice(L_VIEW) == ObjectWizardModelC::VIEW_CROSS_SECTION) {
        if (chainage != nullptr) {
            (void)chainage->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
        }
        EnableFunctionKey(GUI::FK_F5);
    } else if (!isIndividual(setoutType())) {
        if (chainage != nullptr) {
            (void)chainage->SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        }
        DisableFunctionKey(GUI::FK_F5);
    }
}

void ObjectWizardViewDialogC::OnF5Pressed()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr || GetComboLineCtrl(L_LAYER) == nullptr || GetComboLineCtrl(L_CHAINAGE) == nullptr ||
        model->GetLayerCount() == 0) {
        return;
    }
    double begin = 0.0;
    // The begin is taken for the layer on display, even if that choice has not been written to the
    // model; 0 stands in if it cannot be found.
    if (!model->GetChainageBegin(begin, static_cast<unsigned short>(Choice(L_LAYER)))) {
        begin = 0.0;
    }
    ShowDistance(L_CHAINAGE, begin);
    model->GetPlotChainage()->SetChainage(DoubleC(begin, true));
    if (GUI::ComboLineCtrlC* step = GetComboLineCtrl(L_STEP)) {
        ShowDistance(L_STEP, 10.0);
        // Marked as a user change because UpdateData writes the step only then; without it the
        // 10.0 would be shown but not reach the model. The chainage needs no mark, as it was
        // written directly above.
        step->SetChangedByUser(true);
    }
}

void ObjectWizardViewDialogC::UpdateData()
{
    if (ObjectWizardModelC* model = GetObjectWizardModel()) {
        // The layer is written first because the chainage limits further down are read for the
        // model's selected layer.
        if (ChangedByUser(L_LAYER)) {
            (void)model->SetSelectedLayer(static_cast<unsigned short>(Choice(L_LAYER)));
            Written();
        }
        if (ChangedByUser(L_VIEW)) {
            model->SetSelectView(static_cast<ObjectWizardModelC::SelectViewT>(Choice(L_VIEW)));
            Written();
        }
        // An untouched chainage is written as well if the model has no valid one, so that the
        // value on display is the one validated next.
        if (GetComboLineCtrl(L_CHAINAGE) != nullptr &&
            (ChangedByUser(L_CHAINAGE) || !model->GetPlotChainage()->IsChainageValid())) {
            model->GetPlotChainage()->SetChainage(DoubleC(Distance(L_CHAINAGE), true));
            Written();
        }
        if (ChangedByUser(L_STEP)) {
            model->SetPlotStep(Distance(L_STEP));
            Written();
        }
        double min = 0.0, max = 0.0;
        // The overall, horizontal and vertical ranges are all set to the layer's full length on
        // each update of this page. A narrower range entered later in the wizard is therefore
        // replaced after returning here and pressing F1 or F6.
        if (GetComboLineCtrl(L_CHAINAGE) != nullptr && GetComboLineCtrl(L_LAYER) != nullptr &&
            model->GetLayerCount() > 0 && model->GetChainageMinMax(min, max, model->GetSelectedLayerIndex())) {
            for (ChainageC* chainage : {model->GetChainageMin(), model->GetChainageBeginHoriz(),
                                        model->GetChainageBeginVert()}) {
                chainage->SetChainage(DoubleC(min, true));
            }
            for (ChainageC* chainage : {model->GetChainageMax(), model->GetChainageEndHoriz(),
                                        model->GetChainageEndVert()}) {
                chainage->SetChainage(DoubleC(max, true));
            }
        }
    }
    GUI::StandardDialogC::UpdateData();
}

void ObjectWizardViewControllerC::SetFunctionKeys()
{
    ObjectWizardBaseControllerC::SetFunctionKeys();
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr || isIndividual(setoutType())) {
        return;
    }
    // F1 starts disabled and is enabled by the first layer with a valid centreline, so the wizard
    // cannot go on if there is none. Individual stringlines returned above and keep the key.
    DisableFunctionKey(GUI::FK_F1);
    for (unsigned short i = 0; i < model->GetLayerCount(); ++i) {
        if (model->IsCenterlineValid(i)) {
            EnableFunctionKey(GUI::FK_F1);
            const LayerC* selected = model->GetSelectedLayer();
            // A selected layer with a valid centreline is kept. Otherwise the first valid one is
            // taken: with layer 0 invalid and 1 and 2 valid, that is layer 1.
            if (selected == nullptr || !selected->IsCenterlineValid()) {
                (void)model->SetSelectedLayer(i);
            }
            break;
        }
    }
}

bool ObjectWizardViewControllerC::IsInputValid()
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return false;
    }
    const long type = setoutType();
    // The map needs no chainage, so nothing is checked for it. Individual stringlines go on to the
    // chainage test in either view.
    if (model->GetSelectView() == ObjectWizardModelC::VIEW_MAP && !isIndividual(type)) {
        return true;
    }
    // This can open the scope choice and return false; F1 then runs again after a scope has been
    // picked.
    if (!IsChainageValid(*model->GetPlotChainage())) {
        return false;
    }
    return isIndividual(type) || IsXSectionPossible();
}

// Cuts the selected layer at the plot chainage and tests whether the result has enough stringlines
// for the set-out type. Most refusals show a message; a missing layer or a failed cut does not.
bool ObjectWizardViewControllerC::IsXSectionPossible() const
{
    ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return false;
    }
    LayerC* layer = model->GetSelectedLayer();
    if (layer == nullptr) {
        return false;
    }
    // The cut is given a copy, so the model's plot chainage cannot be altered by this test.
    ChainageC chainage = *model->GetPlotChainage();
    unsigned short cut = 0;
    if (!layer->CutSquareAt(chainage, cut)) {
        return false;
    }
    const long type = setoutType();
    // True if some stringlines drop out of the stricter count, for example 8 lines against 6.
    const bool missing3D = layer->GetStringlineCount(false, false) > layer->GetStringlineCount(true, false);
    // The warning does not block the page: the lambda returns true with or without a message, and
    // is used as the final answer once enough lines were cut.
    const auto warnMissing3D = [&] {
        if (missing3D) {
            showMessage(0, 6709, 389);
        }
        return true;
    };
    // Must come before the count tests, because types 1 and 501 appear there too. A centreline
    // task depends on one particular line, so that line needs 3D geometry and a valid cut height
    // and offset here, however many others were cut.
    if ((isType(type, {1, 501}) && model->IsCentrelineTask()) || isType(type, {4, 504})) {
        StringlineC* centreline = layer->GetCenterline();
        if (centreline == nullptr || !centreline->Has3DGeometry()) {
            showMessage(0, 6710, 425);
            return false;
        }
        if (!centreline->GetCutHgt().IsValid() || !centreline->GetCutOff().IsValid()) {
            showMessage(0, 6713, 520);
            return false;
        }
        return true;
    }
    // These types work on a single line, so one cut stringline is enough.
    if (isType(type, {1, 501, 6, 506})) {
        if (cut < 1) {
            showMessage(0, 6708, 388);
            return false;
        }
        return warnMissing3D();
    }
    // These types need two lines, so a section with one cut stringline is refused.
    if (isType(type, {2, 3, 502, 503})) {
        if (cut < 2) {
            showMessage(0, 6706, 390);
            return false;
        }
        return warnMissing3D();
    }
    if (isType(type, {5, 505})) {
        // Three lines are needed twice over: in the cut at this chainage and in the layer's own
        // count.
        if (cut < 3 || layer->GetStringlineCount(true, true) < 3) {
            showMessage(0, 6706, 390);
            return false;
        }
        return warnMissing3D();
    }
    return false;
}

GUI::ControllerC* ObjectWizardViewControllerC::CreateNextController()
{
    // The lines are chosen on the cross section or on the map next.
    const ObjectWizardModelC* model = GetObjectWizardModel();
    if (model == nullptr) {
        return nullptr;
    }
    // The view is tested before the type, so an individual stringline set-out also gets the cross
    // section page if that view is selected.
    if (model->GetSelectView() == ObjectWizardModelC::VIEW_CROSS_SECTION) {
        return new (std::nothrow) ObjectWizardSelectControllerC();
    }
    if (isIndividual(setoutType())) {
        return new (std::nothrow) ObjectWizardStringlineMapControllerC();
    }
    return new (std::nothrow) ObjectWizardMapControllerC();
}

void ObjectWizardViewControllerC::OnActiveControllerClosed(long id, long result)
{
    ObjectWizardBaseControllerC::OnActiveControllerClosed(id, result);
    // Result 1 means the later page was left backwards. The model may have changed meanwhile, so
    // the controls are loaded again after the base handler has removed the child.
    if (result == 1) {
        if (ObjectWizardBaseDialogC* dialog = GetPageDialog()) {
            dialog->RefreshControls();
        }
    }
}

} // namespace WYM

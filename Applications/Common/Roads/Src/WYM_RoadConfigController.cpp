/*
 * Runs the settings screen of the roads application: a tabbed dialog whose pages edit one shared,
 * registered settings model. A page builds its lines in its constructor, fills them from the model
 * in RefreshControls, and in UpdateData stores the values that differ and reports them through
 * Changed. Observers on some lines apply the rules between lines during editing and leave the
 * model alone. The controller finds or creates the model and loads it before building the pages,
 * because their constructors already read it. It also switches F3 and F5 with the shown page and
 * opens the edit mask controller on the same model.
 */
#include "WYM_RoadConfigController.h"

#include "WYM_ConfigContainer.h"
#include "WYM_EditMaskController.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadFunctions.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_TabbedDialog.h"

#include <cmath>
#include <functional>

namespace WYM {

namespace {

constexpr unsigned short ROADS = ROADS_TEXT_APP;
constexpr unsigned short LINE_CHANGED = 1;
constexpr unsigned short LINE_CONFIRMED = 6;
constexpr unsigned short TOK_EDIT_MASK = 6365;
// An empty corridor line is stored as 10000, and a stored magnitude above 9999 is shown as an
// empty line. The two limits belong together: 10000 read from the model shows empty, is read back
// as 10000 and so counts as unchanged. Raising the shown maximum to 10000 or more would break that
// round trip.
constexpr double NO_CORRIDOR = 10000.0;
constexpr double SHOWN_CORRIDOR_MAX = 9999.0;
constexpr short SETTINGS_COLON_POSITION = 128; // pixels: room for the longer labels

enum : unsigned short { TAB_GENERAL = 139, TAB_CHECK = 164, TAB_INFO = 600, PANEL_TABS = 13 };

// A tabbed dialog that tells its controller of a new tab.
class PagesC : public GUI::TabbedDialogC {
public:
    explicit PagesC(std::function<void(unsigned char, unsigned char)> onTab) : m_onTab(std::move(onTab)) {}
    void OnTabChange(unsigned char tab, unsigned char otherTab) override { m_onTab(tab, otherTab); }

private:
    // The controller passes a lambda that captures its own pointer, so the dialog must not report
    // a tab change once the controller is gone.
    std::function<void(unsigned char, unsigned char)> m_onTab;
};

// Empty input is refused by default, since the limits are read back as plain numbers. The corridor
// line turns it on again because there an empty line has a meaning.
GUI::ComboLineCtrlC* distanceLine(long id, unsigned short caption, double minimum, double maximum)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, caption, GUI::ComboLineCtrlC::IC_Distance, minimum, maximum, -1);
    line->SetTextTok(caption, ROADS);
    line->SetEmptyAllowed(false);
    return line;
}

// Accepts null because the point line exists on one platform only, which spares the rules a test
// of their own.
void setState(GUI::ComboLineCtrlC* line, GUI::BaseCtrlC::CtrlStateT state)
{
    if (line != nullptr) {
        (void)line->SetCtrlState(state); // a valid state
    }
}

long selected(const GUI::ComboLineCtrlC* line) { return ABL::SelectedChoice(line); }

// A tolerance keeps tiny rounding differences between a line and the model from counting as an
// edit and marking the model modified. With a tolerance of 0.0001, 10.00005 against 10.0 is no
// difference, while 10.001 is one.
bool differs(double a, double b, double tolerance) { return std::fabs(a - b) > tolerance; }

long platform() { return ABL::AppSystemInfoC::Instance()->GetInstrumentType(); }

} // namespace

BaseConfigControllerC::BaseConfigControllerC() : ABL::AppConfigControllerC(BaseConfigModelC::APPLICATION_NUMBER) {}

// Needs the model to be set first: without one, or with a model of another type, it returns false
// and loads nothing.
bool BaseConfigControllerC::LoadConfigData()
{
    auto* model = dynamic_cast<BaseConfigModelC*>(GetModel());
    return model != nullptr && model->LoadConfigData();
}

// Takes over the dialog and deletes it when the controller refuses it. Callers must therefore not
// use their pointer afterwards but look the dialog up again by its id.
void BaseConfigControllerC::ShowPages(long id, GUI::TabbedDialogC* tabs)
{
    tabs->SetTxtApplicationId(ROADS);
    if (!AddDialog(id, tabs)) {
        delete tabs;
        return;
    }
    (void)SetActiveDialog(id, false); // added just above
}

SettingsPageC::SettingsPageC(GUI::ModelC* model, long pageId)
{
    (void)SetModel(model); // a page takes any model
    SetTxtApplicationId(ROADS);
    SetColonPosLong(SETTINGS_COLON_POSITION);
    // With a page id of 0 no id, title or help text is set here.
    if (pageId != 0) {
        SetId(pageId);
        SetTitleStr(GetDialogTitleStr(pageId));
        SetHelpStr(GetDialogHelpStr(pageId));
    }
}

RoadConfigModelC* RoadConfigPageC::GetRoadConfigModel() const { return dynamic_cast<RoadConfigModelC*>(GetModel()); }

// Returns null for a line that was not added, which is normal for lines that depend on the
// platform or on an active road model. Callers use this to find out whether such a line exists.
GUI::ComboLineCtrlC* SettingsPageC::GetLine(long lineId) const
{
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line->GetId() == lineId) {
            return line;
        }
    }
    return nullptr;
}

// Takes over the line. It is recorded for GetLine only when the page has accepted it, and deleted
// otherwise; a null line is ignored, since deleting null does nothing.
void SettingsPageC::AddLine(GUI::ComboLineCtrlC* line)
{
    if (line != nullptr && AddCtrl(line)) {
        m_lines.push_back(line);
    } else {
        delete line;
    }
}

// To be called after the model's setter, so that observers told here read the new value and find
// the modified flag already set. Settings without an event of their own pass false for notify and
// set the flag alone. The model must exist, which the UpdateData methods check before they get
// here.
void RoadConfigPageC::Changed(unsigned short event, unsigned long param, bool notify)
{
    RoadConfigModelC* model = GetRoadConfigModel();
    model->Modified(true);
    if (notify) {
        model->GetSubject()->Notify(event, param);
    }
}

// General page.

GeneralPageDialogC::GeneralPageDialogC(RoadConfigModelC* model)
    : RoadConfigPageC(model, PAGE_ID), m_orientationObserver(&GeneralPageDialogC::OnOrientationChanged, this),
      m_stakeModeObserver(&GeneralPageDialogC::OnStakeModeChanged, this),
      m_corridorObserver(&GeneralPageDialogC::OnCorridorChanged, this)
{
    // Without a model the page stays without lines. RefreshControls and UpdateData recognise this
    // state by the absent orientation line.
    if (model == nullptr) {
        return;
    }
    // Each pair is a text token followed by the value that the model stores. Orientation 3, the
    // one that uses a point, is offered on the GNSS platform only, as is the point line below; 5
    // and 6 are offered on the others only.
    AddLine(IsPlatform1() ? ABL::NewChoiceLine(LINE_ORIENTATE, 182,
                                               {{191, 7}, {183, 0}, {184, 1}, {185, 2}, {186, 3}, {188, 4}}, ROADS)
                          : ABL::NewChoiceLine(LINE_ORIENTATE, 182, {{191, 7}, {183, 0}, {188, 4}, {189, 5}, {190, 6}},
                                               ROADS));
    if (IsPlatform1()) {
        m_toPoint = new ABL::DataManagementPointCtrlC(ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false), nullptr);
        m_toPoint->SetId(LINE_TO_POINT);
        m_toPoint->SetTextTok(205, ROADS);
        AddLine(m_toPoint);
    } else {
        (void)InsertEmptyLine(12);
    }
    AddLine(ABL::NewChoiceLine(LINE_STAKE_MODE, 192, {{193, 0}, {194, 1}}, ROADS));
    AddLine(ABL::NewChoiceLine(LINE_GUIDANCE, 196, {{197, 0}, {198, 1}, {199, 2}, {200, 3}}, ROADS));
    GUI::ComboLineCtrlC* corridor = distanceLine(LINE_CORRIDOR, 486, 0.0, 1000000.0);
    corridor->SetEmptyAllowed(true);
    AddLine(corridor);
    // This line depends on there being an active road model when the page is built, so later code
    // has to test it for null.
    if (ConfigContainerC::Instance()->GetActiveRoadConfigModel() != nullptr) {
        AddLine(ABL::NewChoiceLine(LINE_SLOPE_METHOD, 108, {{101, 0}, {102, 1}, {103, 2}, {396, 3}}, ROADS));
    }
    AddLine(ABL::NewChoiceLine(LINE_SLOPE_EXPAND, 678, {{663, 2}, {661, 1}, {662, 0}}, ROADS));
    if (!IsPlatform1()) {
        AddLine(ABL::NewChoiceLine(LINE_UPDATE_ANGLE, 147, {{144, 0}, {145, 1}}, ROADS));
    }
    // The subjects belong to the lines, so the observers can be attached only after the lines have
    // been made.
    m_orientationObserver.Attach(GetLine(LINE_ORIENTATE)->GetSubject());
    m_stakeModeObserver.Attach(GetLine(LINE_STAKE_MODE)->GetSubject());
    m_corridorObserver.Attach(corridor->GetSubject());
    // During construction this virtual call runs this class's own version; an override in a
    // derived class would not be reached.
    RefreshControls();
}

bool GeneralPageDialogC::IsPlatform1() const { return platform() == ABL::AppSystemInfoC::INSTRUMENT_GNSS; }

// The orientation has to be selected first, because OrientationRule reads it from the line and not
// from the model. The rule then decides which stake modes are offered before one of them is
// selected.
void GeneralPageDialogC::RefreshControls()
{
    const RoadConfigModelC* model = GetRoadConfigModel();
    if (model != nullptr && GetLine(LINE_ORIENTATE) != nullptr) {
        const long orientation = model->GetOrientate(IsPlatform1());
        ABL::SelectChoice(GetLine(LINE_ORIENTATE), orientation);
        if (m_toPoint != nullptr) {
            (void)m_toPoint->SelectedPoint(model->GetToPoint(), false); // a point not in the job shows none
        }
        OrientationRule(); // offers stake mode 2 with orientation 7
        // With orientation 7 the rule has already forced stake mode 2, and the model's own stake
        // mode must not replace it.
        if (orientation != 7) {
            ABL::SelectChoice(GetLine(LINE_STAKE_MODE), model->GetStakeMode());
        }
        ABL::SelectChoice(GetLine(LINE_GUIDANCE), model->GetGuidance());
        if (GUI::ComboLineCtrlC* angle = GetLine(LINE_UPDATE_ANGLE)) {
            ABL::SelectChoice(angle, model->GetUpdateAngle());
        }
        GUI::ComboLineCtrlC* corridor = GetLine(LINE_CORRIDOR);
        ABL::ShowValue(corridor, std::fabs(model->GetOffsetRange()));
        // The line shows the magnitude of the range, so 25 and -25 both appear as 25. Above 9999
        // it is emptied after the value was set, which makes the stored 10000 appear as no entry.
        if (std::fabs(model->GetOffsetRange()) > SHOWN_CORRIDOR_MAX) {
            corridor->GetInputCtrl()->SetEmpty();
        }
        if (GUI::ComboLineCtrlC* slope = GetLine(LINE_SLOPE_METHOD)) {
            ABL::SelectChoice(slope, model->GetSlopeMethod());
            setState(slope, model->GetSlopeMethodChangeAllowed() ? GUI::BaseCtrlC::CS_ReadWrite
                                                                 : GUI::BaseCtrlC::CS_Disabled);
        }
        ABL::SelectChoice(GetLine(LINE_SLOPE_EXPAND), model->GetSlopeExpand());
        // Applied again because the stake mode was selected in between: if that left the box
        // empty, the rule falls back to mode 1.
        OrientationRule();
    }
    GUI::StandardDialogC::RefreshControls();
}

// Ties two lines to the selected orientation. Orientation 7 adds stake mode 2, selects it and
// locks the line; any other orientation removes that mode and unlocks the line. Going from 7 to 0,
// for example, removes the shown mode 2, which leaves the box empty, so mode 1 is selected. The
// mode must be added before it is selected. The point line can be edited with orientation 3 only.
void GeneralPageDialogC::OrientationRule()
{
    GUI::ComboLineCtrlC* stakeMode = GetLine(LINE_STAKE_MODE);
    GUI::ComboBoxCtrlC* modes = stakeMode->GetComboBoxCtrl();
    const long orientation = selected(GetLine(LINE_ORIENTATE));
    if (orientation == 7) {
        (void)modes->AddItemTok(195, ROADS, 2); // refused when offered already
    } else {
        (void)modes->RemoveItem(2); // not offered: nothing to remove
    }
    setState(m_toPoint, orientation == 3 ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    if (orientation == 7) {
        ABL::SelectChoice(stakeMode, 2);
        setState(stakeMode, GUI::BaseCtrlC::CS_Disabled);
    } else {
        setState(stakeMode, GUI::BaseCtrlC::CS_ReadWrite);
        if (modes->IsEmpty()) {
            ABL::SelectChoice(stakeMode, 1); // it showed stake mode 2
        }
    }
}

void GeneralPageDialogC::OnOrientationChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == LINE_CHANGED) {
        OrientationRule();
    }
}

// Stake mode 2 goes with orientation 7 alone. If it turns up with another orientation, the line
// goes back to mode 1 and stays editable.
void GeneralPageDialogC::OnStakeModeChanged(unsigned short event, unsigned long /*param*/)
{
    GUI::ComboLineCtrlC* stakeMode = GetLine(LINE_STAKE_MODE);
    if (event == LINE_CHANGED && selected(GetLine(LINE_ORIENTATE)) != 7 && selected(stakeMode) == 2) {
        ABL::SelectChoice(stakeMode, 1);
        setState(stakeMode, GUI::BaseCtrlC::CS_ReadWrite);
    }
}

// Waits for the confirmation and not for the change itself. If the user confirms 12000, the line
// turns empty and UpdateData later stores 10000; 9999 itself stays as entered.
void GeneralPageDialogC::OnCorridorChanged(unsigned short event, unsigned long /*param*/)
{
    GUI::ComboLineCtrlC* corridor = GetLine(LINE_CORRIDOR);
    if (event == LINE_CONFIRMED && !corridor->IsEmpty() && ABL::ValueOf(corridor) > SHOWN_CORRIDOR_MAX) {
        corridor->GetInputCtrl()->SetEmpty();
    }
}

// Stores the settings one by one, each after a comparison with the model, so that leaving an
// unedited page does not mark the model modified. The point is the exception: with orientation 3
// it is stored and told each time. An observer of an early event can still find the old values of
// the settings that follow.
void GeneralPageDialogC::UpdateData()
{
    RoadConfigModelC* model = GetRoadConfigModel();
    if (model == nullptr || GetLine(LINE_ORIENTATE) == nullptr) {
        return;
    }
    const bool platform1 = IsPlatform1();
    const long orientation = selected(GetLine(LINE_ORIENTATE));
    if (orientation != model->GetOrientate(platform1)) {
        model->SetOrientate(orientation, platform1);
        Changed(EV_ORIENTATION_CHANGED, 0);
    }
    // Asks the model and not the line, which works because the orientation has been stored just
    // above.
    if (model->GetOrientate(platform1) == 3 && m_toPoint != nullptr) {
        model->SetToPoint(m_toPoint->GetSelectedPointStr(false));
        Changed(EV_TO_POINT_CHANGED, 0);
    }
    const long stakeMode = selected(GetLine(LINE_STAKE_MODE));
    if (stakeMode != model->GetStakeMode()) {
        model->SetStakeMode(stakeMode);
        Changed(EV_STAKE_MODE_CHANGED, static_cast<unsigned long>(stakeMode));
    }
    const long guidance = selected(GetLine(LINE_GUIDANCE));
    if (guidance != model->GetGuidance()) {
        model->SetGuidance(guidance);
        Changed(EV_GUIDANCE_CHANGED, static_cast<unsigned long>(guidance));
    }
    // The line is absent on the GNSS platform, so the null test has to come before the selection
    // is read.
    if (GUI::ComboLineCtrlC* angle = GetLine(LINE_UPDATE_ANGLE); angle != nullptr && selected(angle) != model->GetUpdateAngle()) {
        model->SetUpdateAngle(selected(angle));
        Changed(0, 0, false);
    }
    GUI::ComboLineCtrlC* corridor = GetLine(LINE_CORRIDOR);
    // Empty becomes 10000 before the comparison, so a corridor that was empty and stays empty
    // causes no change.
    const double range = corridor->IsEmpty() ? NO_CORRIDOR : ABL::ValueOf(corridor);
    if (differs(range, model->GetOffsetRange(), 0.0001)) {
        model->SetOffsetRange(range);
        Changed(0, 0, false);
    }
    if (range > SHOWN_CORRIDOR_MAX) {
        corridor->GetInputCtrl()->SetEmpty();
    }
    if (GUI::ComboLineCtrlC* slope = GetLine(LINE_SLOPE_METHOD); slope != nullptr && selected(slope) != model->GetSlopeMethod()) {
        model->SetSlopeMethod(selected(slope));
        Changed(0, 0, false);
    }
    if (const long expand = selected(GetLine(LINE_SLOPE_EXPAND)); expand != model->GetSlopeExpand()) {
        model->SetSlopeExpand(expand);
        Changed(0, 0, false);
    }
}

// Check page.

CheckPageDialogC::CheckPageDialogC(RoadConfigModelC* model)
    : RoadConfigPageC(model, PAGE_ID), m_qualityCheckObserver(&CheckPageDialogC::OnQualityCheckChanged, this),
      m_beepObserver(&CheckPageDialogC::OnBeepChanged, this)
{
    // As on the general page, a missing model leaves no lines; here the quality check line is the
    // one that the other methods test for.
    if (model == nullptr) {
        return;
    }
    AddLine(ABL::NewChoiceLine(LINE_QUALITY_CHECK, 154, {{148, 0}, {149, 1}, {150, 2}, {151, 3}, {152, 4}, {153, 5}},
                               ROADS));
    AddLine(distanceLine(LINE_CHAIN_LIMIT, 131, 0.001, 100.0));
    AddLine(distanceLine(LINE_OFFSET_LIMIT, 156, 0.001, 100.0));
    AddLine(distanceLine(LINE_POS_LIMIT, 157, 0.001, 100.0));
    AddLine(distanceLine(LINE_HEIGHT_LIMIT, 158, 0.001, 100.0));
    (void)InsertEmptyLineHalf();
    AddLine(ABL::NewChoiceLine(LINE_BEEP, 159, {{160, 0}, {161, 1}}, ROADS));
    AddLine(distanceLine(LINE_DIST_TO_PT, 266, 0.01, 100.0));
    m_qualityCheckObserver.Attach(GetLine(LINE_QUALITY_CHECK)->GetSubject());
    m_beepObserver.Attach(GetLine(LINE_BEEP)->GetSubject());
    RefreshControls();
}

void CheckPageDialogC::RefreshControls()
{
    if (const RoadConfigModelC* model = GetRoadConfigModel(); model != nullptr && GetLine(LINE_QUALITY_CHECK) != nullptr) {
        ABL::SelectChoice(GetLine(LINE_QUALITY_CHECK), model->GetQualityCheck());
        ABL::ShowValue(GetLine(LINE_CHAIN_LIMIT), model->GetChainLimit());
        ABL::ShowValue(GetLine(LINE_OFFSET_LIMIT), model->GetOffsetLimit());
        ABL::ShowValue(GetLine(LINE_POS_LIMIT), model->GetPosLimit());
        ABL::ShowValue(GetLine(LINE_HEIGHT_LIMIT), model->GetHeightLimit());
        ABL::SelectChoice(GetLine(LINE_BEEP), model->GetBeepNearPt());
        ABL::ShowValue(GetLine(LINE_DIST_TO_PT), model->GetDistToPt());
        // Both rules read the lines and not the model, so they must follow the selections above.
        BeepRule();
        QualityCheckRule();
    }
    GUI::StandardDialogC::RefreshControls();
}

// Enables the limit lines that the selected mode uses and disables the others. Mode 1 leaves
// chainage, offset and height editable and locks the position; mode 3 leaves position and height.
void CheckPageDialogC::QualityCheckRule()
{
    // Which limits each mode checks: chainage, offset, position, height.
    static constexpr bool CHECKED[6][4] = {{false, false, false, false}, {true, true, false, true},
                                           {true, true, false, false},   {false, false, true, true},
                                           {false, false, true, false},  {false, false, false, true}};
    const long mode = selected(GetLine(LINE_QUALITY_CHECK));
    // The mode indexes the table, so a value outside 0 to 5 has to stop here; the lines then keep
    // the state they have.
    if (mode < 0 || mode > 5) {
        return;
    }
    // The order must match the columns of the table, or a mode would enable the wrong limits.
    const long limits[4] = {LINE_CHAIN_LIMIT, LINE_OFFSET_LIMIT, LINE_POS_LIMIT, LINE_HEIGHT_LIMIT};
    for (int i = 0; i < 4; ++i) {
        setState(GetLine(limits[i]), CHECKED[mode][i] ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    }
}

// The distance is locked with beep value 1 and editable with any other selection. Locking keeps
// the number in the line, so it is still there when the user switches back.
void CheckPageDialogC::BeepRule()
{
    setState(GetLine(LINE_DIST_TO_PT),
             selected(GetLine(LINE_BEEP)) == 1 ? GUI::BaseCtrlC::CS_Disabled : GUI::BaseCtrlC::CS_ReadWrite);
}

void CheckPageDialogC::OnQualityCheckChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == LINE_CHANGED) {
        QualityCheckRule();
    }
}

void CheckPageDialogC::OnBeepChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == LINE_CHANGED) {
        BeepRule();
    }
}

// Reads the disabled limit lines as well. They still hold what RefreshControls or an earlier edit
// put there, so an edit made before a change of mode is stored too.
void CheckPageDialogC::UpdateData()
{
    RoadConfigModelC* model = GetRoadConfigModel();
    if (model == nullptr || GetLine(LINE_QUALITY_CHECK) == nullptr) {
        return;
    }
    if (const long mode = selected(GetLine(LINE_QUALITY_CHECK)); mode != model->GetQualityCheck()) {
        model->SetQualityCheck(mode);
        Changed(0, 0, false);
    }
    struct LimitT {
        long line;
        double (RoadConfigModelC::*get)() const;
        void (RoadConfigModelC::*set)(double);
    };
    // Each row joins a line to the getter and setter of its setting, so a further limit needs one
    // more row here besides its line and its refresh.
    static constexpr LimitT LIMITS[] = {
        {LINE_CHAIN_LIMIT, &RoadConfigModelC::GetChainLimit, &RoadConfigModelC::SetChainLimit},
        {LINE_OFFSET_LIMIT, &RoadConfigModelC::GetOffsetLimit, &RoadConfigModelC::SetOffsetLimit},
        {LINE_POS_LIMIT, &RoadConfigModelC::GetPosLimit, &RoadConfigModelC::SetPosLimit},
        {LINE_HEIGHT_LIMIT, &RoadConfigModelC::GetHeightLimit, &RoadConfigModelC::SetHeightLimit},
        {LINE_DIST_TO_PT, &RoadConfigModelC::GetDistToPt, &RoadConfigModelC::SetDistToPt},
    };
    for (const LimitT& limit : LIMITS) {
        const double value = ABL::ValueOf(GetLine(limit.line));
        if (differs(value, (model->*limit.get)(), 1e-10)) {
            (model->*limit.set)(value);
            Changed(0, 0, false);
        }
    }
    if (const long beep = selected(GetLine(LINE_BEEP)); beep != model->GetBeepNearPt()) {
        model->SetBeepNearPt(beep);
        // Unlike the limits, this setting has an event of its own, which carries the new value.
        Changed(EV_BEEP_NEAR_POINT_CHANGED, static_cast<unsigned long>(beep));
    }
}

// Info page.

InfoPageDialogC::InfoPageDialogC(RoadConfigModelC* model) : RoadConfigPageC(model, PAGE_ID)
{
    if (model == nullptr) {
        return;
    }
    AddLine(ABL::NewChoiceLine(LINE_SETOUT_TYPE, 170,
                               {{171, 1}, {618, 7}, {172, 3}, {173, 2}, {596, 4}, {175, 6}, {253, 5}, {590, 501},
                                {619, 508}, {591, 503}, {592, 502}, {595, 504}, {174, 507}, {594, 506}, {593, 505}},
                               ROADS));
    (void)InsertEmptyLine(0);
    AddLine(ABL::NewChoiceLine(LINE_PLOT, 585, {{586, 0}, {587, 1}, {588, 2}}, ROADS));
    AddLine(ABL::NewChoiceLine(LINE_POLE, 575, {{576, 0}, {577, 1}}, ROADS));
    // Starts with an empty list because the first choice is a fixed text and not a token, which
    // the pair list cannot hold. Its value 0 comes before the values 1 to 3 added below.
    GUI::ComboLineCtrlC* update = ABL::NewChoiceLine(LINE_UPDATE_XSEC, 146, {}, ROADS);
    GUI::ComboBoxCtrlC* updates = update->GetComboBoxCtrl();
    (void)updates->AddItemStr(StringC(u"0.5m or 2s"), 0); // a new list: never refused
    for (const auto& [token, value] : ABL::ChoiceItemsT{{141, 1}, {142, 2}, {143, 3}}) {
        (void)updates->AddItemTok(token, ROADS, value); // as above
    }
    AddLine(update);
    AddLine(ABL::NewChoiceLine(LINE_EXAGGERATION, 360, {{361, 0}, {362, 1}, {363, 2}, {364, 3}, {365, 4}}, ROADS));
    RefreshControls();
}

void InfoPageDialogC::RefreshControls()
{
    if (const RoadConfigModelC* model = GetRoadConfigModel(); model != nullptr && GetLine(LINE_SETOUT_TYPE) != nullptr) {
        // Shows the active set-out type and not the one stored in the model, with 1 in place of 0
        // when none is active. UpdateData compares with the stored type, so with 3 stored and 5
        // active, 5 is shown and then stored even if the user changes nothing.
        const long active = ConfigContainerC::Instance()->GetActiveSetoutType();
        ABL::SelectChoice(GetLine(LINE_SETOUT_TYPE), active != 0 ? active : 1);
        ABL::SelectChoice(GetLine(LINE_UPDATE_XSEC), model->GetUpdateXSec());
        ABL::SelectChoice(GetLine(LINE_EXAGGERATION), model->GetVerticalExaggeration());
        ABL::SelectChoice(GetLine(LINE_POLE), model->GetPoleGraphic());
        ABL::SelectChoice(GetLine(LINE_PLOT), model->GetPlotType());
    }
    GUI::StandardDialogC::RefreshControls();
}

void InfoPageDialogC::UpdateData()
{
    RoadConfigModelC* model = GetRoadConfigModel();
    if (model == nullptr || GetLine(LINE_SETOUT_TYPE) == nullptr) {
        return;
    }
    if (const long type = selected(GetLine(LINE_SETOUT_TYPE)); type != model->GetSetoutType()) {
        model->SetSetoutType(type);
        Changed(0, 0, false);
    }
    if (const long update = selected(GetLine(LINE_UPDATE_XSEC)); update != model->GetUpdateXSec()) {
        model->SetUpdateXSec(update);
        Changed(0, 0, false);
    }
    if (const long exaggeration = selected(GetLine(LINE_EXAGGERATION)); exaggeration != model->GetVerticalExaggeration()) {
        model->SetVerticalExaggeration(exaggeration);
        Changed(EV_VERTICAL_EXAGGERATION_CHANGED, static_cast<unsigned long>(exaggeration));
    }
    if (const long pole = selected(GetLine(LINE_POLE)); pole != model->GetPoleGraphic()) {
        model->SetPoleGraphic(pole);
        Changed(EV_POLE_GRAPHIC_CHANGED, static_cast<unsigned long>(pole));
    }
    if (const long plot = selected(GetLine(LINE_PLOT)); plot != model->GetPlotType()) {
        model->SetPlotType(plot);
        Changed(EV_PLOT_TYPE_CHANGED, static_cast<unsigned long>(plot));
    }
}

// Tells the controller whether the set-out type line has the focus: 1 for that line, 0 for another
// one. The controller turns this into the enabled state of F3.
void InfoPageDialogC::OnChildFocusGot(unsigned short id)
{
    m_subject.Notify(EV_FOCUS_MOVED, id == LINE_SETOUT_TYPE ? 1 : 0);
}

// The controller.

RoadConfigControllerC::RoadConfigControllerC()
    : m_infoObserver(&RoadConfigControllerC::OnInfoDialogEdit, this), m_defaultsKey(*GetFunctionKey(GUI::FK_F5))
{
}

RoadConfigModelC* RoadConfigControllerC::GetRoadConfigModel() const
{
    return GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG);
}

// Returns null without a registered model or for an unknown page id. The caller owns the new page
// until a dialog accepts it.
GUI::BaseDialogC* RoadConfigControllerC::CreateDlg(long pageId) const
{
    RoadConfigModelC* model = GetRoadConfigModel();
    if (model == nullptr) {
        return nullptr;
    }
    switch (pageId) {
    case GeneralPageDialogC::PAGE_ID: return new GeneralPageDialogC(model);
    case CheckPageDialogC::PAGE_ID: return new CheckPageDialogC(model);
    case InfoPageDialogC::PAGE_ID: return new InfoPageDialogC(model);
    default: return nullptr;
    }
}

// Prepares the model, then the pages, then the keys. The order matters: the pages read the model
// while they are constructed, and the key rule needs the dialog to be in place.
void RoadConfigControllerC::OnInitController()
{
    RoadConfigModelC* model = GetRoadConfigModel();
    if (model == nullptr) {
        // The registered model is preferred, and a new one is made only when there is none. If the
        // registry refuses it, the screen goes on without a model and without settings pages.
        model = new RoadConfigModelC();
        if (!ModelManagerC::Instance()->AddModel(model, MODEL_ROAD_CONFIG)) {
            delete model;
            model = nullptr;
        }
    }
    SetF3(true, true);
    // Settings that are already loaded are not read again, which would replace values changed
    // since.
    if (model != nullptr && SetModel(model) && !model->IsConfigLoaded()) {
        (void)model->LoadConfigData(); // the outcome is the loaded flag
    }
    auto* tabs = new PagesC([this](unsigned char tab, unsigned char otherTab) { OnTabChange(tab, otherTab); });
    tabs->SetId(TABS_ID);
    tabs->SetTitleStr(GetDialogTitleStr(PANEL_TABS));
    tabs->SetHelpStr(GetDialogHelpStr(PANEL_TABS));
    const std::pair<long, unsigned short> pages[] = {
        {GeneralPageDialogC::PAGE_ID, TAB_GENERAL}, {CheckPageDialogC::PAGE_ID, TAB_CHECK}, {InfoPageDialogC::PAGE_ID, TAB_INFO}};
    for (const auto& [id, tab] : pages) {
        // A null page is skipped; a page that the dialog refuses is still owned here and has to be
        // deleted.
        if (GUI::BaseDialogC* page = CreateDlg(id); page != nullptr && !tabs->AddPage(page, tab)) {
            delete page;
        }
    }
    if (model != nullptr) {
        (void)tabs->AddPage(new ABL::AppConfigLogPageC(model), ABL::AppConfigLogPageC::TAB_TOKEN); // a new page
    }
    int index = 0;
    // The info page may be absent, and then F3 has no focus reports to follow.
    if (auto* info = dynamic_cast<InfoPageDialogC*>(tabs->GetDialogForId(InfoPageDialogC::PAGE_ID, index))) {
        m_infoObserver.Attach(info->GetSubject());
    }
    ShowPages(TABS_ID, tabs);
    BaseConfigControllerC::OnInitController();
    // Looks the dialog up again because ShowPages may have deleted it. The tab change is called by
    // hand so that the keys fit the first page, which also takes back the F3 offered above unless
    // the info page is shown.
    if (GUI::TabbedDialogC* shown = Tabs()) {
        OnTabChange(static_cast<unsigned char>(shown->GetActivePage()), 0);
    }
}

GUI::TabbedDialogC* RoadConfigControllerC::Tabs() const { return dynamic_cast<GUI::TabbedDialogC*>(GetDialog(TABS_ID)); }

// Not offered gives F3 a blank definition; offered but not enabled keeps its text and leaves out
// the enabled flag.
void RoadConfigControllerC::SetF3(bool offered, bool enabled)
{
    SetFunctionKey(GUI::FK_F3, offered ? FKDef(0, TOK_EDIT_MASK, enabled ? FKDef::FLAG_ENABLED : 0, this) : FKDef());
}

void RoadConfigControllerC::OnTabChange(unsigned char tab, unsigned char /*otherTab*/)
{
    const GUI::TabbedDialogC* tabs = Tabs();
    // A missing dialog or page counts as a page other than info, so F3 is removed and F5 gets its
    // defaults key.
    const GUI::BaseDialogC* page = tabs != nullptr ? tabs->GetDialogAtTabIndex(tab) : nullptr;
    const bool info = page != nullptr && page->GetId() == InfoPageDialogC::PAGE_ID;
    SetF3(info, true);
    // The Info page has no defaults key; the other pages the framework's.
    SetFunctionKey(GUI::FK_F5, info ? FKDef() : m_defaultsKey);
}

// The parameter is the focus report of the info page: 1 enables F3 and 0 disables it while it
// stays offered.
void RoadConfigControllerC::OnInfoDialogEdit(unsigned short /*event*/, unsigned long param)
{
    SetF3(true, param != 0);
    ActivateFunctionKeys();
}

void RoadConfigControllerC::OnF3Pressed()
{
    GUI::TabbedDialogC* tabs = Tabs();
    GUI::BaseDialogC* page = tabs != nullptr ? tabs->GetShownPage() : nullptr;
    RoadConfigModelC* model = GetRoadConfigModel();
    if (page == nullptr || page->GetId() != InfoPageDialogC::PAGE_ID || model == nullptr) {
        return;
    }
    // Writes the page into the model before the editor opens on it, so the editor finds the
    // set-out type that the user sees and not the one stored before.
    page->UpdateData();
    auto* editor = new WYM_EditMaskControllerC(this, model);
    // A refused editor still belongs to this method and is deleted; F3 then stays as it was.
    if (!AddController(EDIT_MASK_ID, editor)) {
        delete editor;
        return;
    }
    (void)SetActiveController(EDIT_MASK_ID, true); // added just above
    SetF3(false, false); // the editor has no F3 of its own
}

void RoadConfigControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == EDIT_MASK_ID) {
        (void)DestroyController(id); // it is there: it closed
        // F3 was blanked when the editor opened. Running the tab rule again for the active page
        // brings the keys back.
        if (const GUI::TabbedDialogC* tabs = Tabs()) {
            OnTabChange(static_cast<unsigned char>(tabs->GetActivePage()), 0);
        }
        return;
    }
    BaseConfigControllerC::OnActiveControllerClosed(id, code);
}

// Brings settings into the model, from an archive or, without one, as the defaults that Init sets.
void RoadConfigControllerC::UpdateModel(unsigned long /*part*/, CPI::ArchiveC* archive)
{
    RoadConfigModelC* model = GetRoadConfigModel();
    if (model == nullptr) {
        return;
    }
    if (archive == nullptr) {
        // The permission to change the slope method is carried across Init, so that going back to
        // defaults does not alter it.
        const bool slopeMethodChangeAllowed = model->GetSlopeMethodChangeAllowed();
        model->Init();
        model->SetSlopeMethodChangeAllowed(slopeMethodChangeAllowed);
        return;
    }
    unsigned long version = 0;
    // An archive is read when its version equals the model's or when it yields no version number.
    // With model version 3, for example, an archive that says 2 is skipped and the model keeps its
    // values.
    if (!archive->GetVersionNumber(&version) || version == model->GetConfigVersionNumber()) {
        model->ReadSettings(*archive);
    }
}

// The counterpart of UpdateModel: it reads from the model and writes into the archive. Without a
// model or an archive it does nothing.
void RoadConfigControllerC::ReadModel(unsigned long /*part*/, CPI::ArchiveC* archive)
{
    if (const RoadConfigModelC* model = GetRoadConfigModel(); model != nullptr && archive != nullptr) {
        model->WriteSettings(*archive);
    }
}

} // namespace WYM

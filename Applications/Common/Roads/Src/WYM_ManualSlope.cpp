/*
 * Lets the user define a slope by hinge offset, hinge height, side and grade, and hands it to the
 * active set-out. OnInitDialog builds the lines, OnDialogActivated fills them from the set-out
 * model, and OnF1Pressed writes them back, informs the set-out method and closes. The model holds
 * the hinge height both as an absolute height and as a difference to the centreline; switching the
 * height mode or confirming derives one from the other. Lines stay null when no set-out model was
 * active at initialisation or the dialog refused them, so the handlers test them first.
 */
#include "WYM_ManualSlope.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadMenus.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

#include <cmath>

namespace WYM {

namespace {

constexpr unsigned long HEIGHT_MODE_RECORD = 14;
constexpr unsigned short TOK_DIFFERENCE = 467, TOK_HEIGHT = 468, TOK_FROM_CUT = 638;
// These numbers serve as combo box ids, as the value in the archive record and as
// SV_SLOPE_MAN_MODE in the model, so renumbering them would make stored records select another
// mode.
enum HeightModeT : long { HM_HEIGHT = 0, HM_DIFFERENCE = 1, HM_FROM_CUT = 2 };

GUI::ComboLineCtrlC* slopeLine(GUI::ComboLineCtrlC::InputControlT kind, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetTextTok(label, ROADS_TEXT_APP);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    return line;
}

// The dialog owns a line it has accepted; a refused line is deleted here and null comes back, so a
// caller must go on with the returned pointer and not with the one it passed in.
GUI::ComboLineCtrlC* addedLine(GUI::StandardDialogC& dialog, GUI::ComboLineCtrlC* line)
{
    if (!dialog.AddCtrl(line)) {
        delete line;
        return nullptr;
    }
    return line;
}

void showDistance(GUI::ComboLineCtrlC* line, const DoubleC& value)
{
    if (line == nullptr || line->GetValueInputCtrl() == nullptr) {
        return;
    }
    if (value.IsValid()) {
        line->GetValueInputCtrl()->SetValueStd(value.GetDbl());
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

// An empty input gives an invalid value, which keeps a missing entry apart from a typed 0. The
// line itself must not be null; OnF1Pressed tests its lines before calling.
DoubleC entered(const GUI::ComboLineCtrlC* line)
{
    const GUI::EditValueCtrlC* input = line->GetValueInputCtrl();
    return input == nullptr || input->IsEmpty() ? DoubleC() : DoubleC(input->GetValueStd(), true);
}

void setInputState(GUI::ComboLineCtrlC* line, bool editable)
{
    if (line != nullptr) {
        (void)line->SetCtrlState(editable ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled); // valid states
    }
}

} // namespace

ManualSlopeDlgC::ManualSlopeDlgC()
    : m_modeObserver(&ManualSlopeDlgC::OnHeightModeChanged, this),
      m_gradeFormatObserver(&ManualSlopeDlgC::OnGradeFormatChanged, this)
{
    SetId(DIALOG_ID);
    (void)SetModel(GetRegisteredModel<RoadModelC>(MODEL_ROAD)); // none: F1 then does nothing
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetHelpStr(GetDialogHelpStr(DIALOG_ID));
    SetTitleStr(GetDialogTitleStr(DIALOG_ID));
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, ABL::TOK_CONT, GUI::FKDef::FLAG_ENABLED, this));
}

ManualSlopeDlgC::~ManualSlopeDlgC()
{
    m_modeObserver.Detach();
    m_gradeFormatObserver.Detach();
}

void ManualSlopeDlgC::OnInitDialog()
{
    if (ConfigContainerC::Instance()->GetActiveSetoutModel() == nullptr) {
        return;
    }
    m_hinge = slopeLine(GUI::ComboLineCtrlC::IC_String, 461);
    (void)m_hinge->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    m_hinge = addedLine(*this, m_hinge);
    InsertEmptyLine(0);

    m_mode = slopeLine(GUI::ComboLineCtrlC::IC_ComboBox, 462);
    GUI::ComboBoxCtrlC* modes = m_mode->GetComboBoxCtrl();
    (void)modes->AddItemTok(TOK_DIFFERENCE, ROADS_TEXT_APP, HM_DIFFERENCE); // distinct ids: never refused
    (void)modes->AddItemTok(TOK_HEIGHT, ROADS_TEXT_APP, HM_HEIGHT);
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    // The two manual slope types get no from-cut choice; a stored from-cut mode is therefore
    // refused by the combo box in OnDialogActivated and replaced there.
    if (type != ST_STAKE_MANUAL_SLOPE && type != ST_CHECK_MANUAL_SLOPE) {
        (void)modes->AddItemTok(TOK_FROM_CUT, ROADS_TEXT_APP, HM_FROM_CUT);
    }
    m_mode = addedLine(*this, m_mode);
    if (m_mode != nullptr) {
        m_modeObserver.Attach(m_mode->GetSubject());
    }
    m_offset = addedLine(*this, slopeLine(GUI::ComboLineCtrlC::IC_Distance, 463));
    m_height = addedLine(*this, slopeLine(GUI::ComboLineCtrlC::IC_Distance, 464));
    InsertEmptyLine(0);

    m_side = slopeLine(GUI::ComboLineCtrlC::IC_ComboBox, 465);
    // The item ids 0 to 3 are what SV_SLOPE_QUADRANT holds, and the texts run alongside from 469
    // to 472, so neither order can change alone.
    for (long side = 0; side < 4; ++side) {
        (void)m_side->GetComboBoxCtrl()->AddItemTok(static_cast<unsigned short>(469 + side), ROADS_TEXT_APP, side);
    }
    m_side = addedLine(*this, m_side);

    auto* slope = slopeLine(GUI::ComboLineCtrlC::IC_Grade, 466);
    if (auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
        m_gradeFormatObserver.Attach(project->GetSubject());
        dynamic_cast<GUI::EditGradeCtrlC*>(slope->GetInputCtrl())->SetFormatGrade(project->GetSlopeFormat());
        m_slope = addedLine(*this, slope);
    } else {
        // The line is not added to the dialog here, so this pointer owns it; m_slope still refers
        // to it, which lets the null tests in the handlers pass.
        m_unshownSlope.reset(slope);
        m_slope = slope;
    }
}

// Shows the model's difference in difference mode and its absolute height in the other two.
// From-cut mode locks offset and height, since the hinge is then not typed in.
void ManualSlopeDlgC::ShowHeight(long mode)
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return;
    }
    showDistance(m_height, model->GetDouble(mode == HM_DIFFERENCE ? SV_SLOPE_DEF_HINGE_REL : SV_SLOPE_DEF_HINGE_HGT));
    setInputState(m_offset, mode != HM_FROM_CUT);
    setInputState(m_height, mode != HM_FROM_CUT);
}

// Loads the lines from the model at each activation and supplies defaults where the model has
// none. The whole fill is skipped when a line, the set-out model or the wizard model is missing;
// the base class is called either way.
void ManualSlopeDlgC::OnDialogActivated()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (m_hinge != nullptr && m_mode != nullptr && m_offset != nullptr && m_height != nullptr && m_side != nullptr &&
        m_slope != nullptr && model != nullptr && wizard != nullptr) {
        if (!model->GetStr(SV_SLOPE_HINGE_NAME).IsValid()) {
            const StringlineC* line = wizard->GetSelectedLine(1);
            if (line == nullptr) {
                line = wizard->GetSetoutStringline(nullptr);
            }
            if (line != nullptr) {
                model->SetStr(SV_SLOPE_HINGE_NAME, StrC(line->GetStringlineName(), true));
            }
        }
        m_hinge->GetStringInputCtrl()->SetValueStr(model->GetStr(SV_SLOPE_HINGE_NAME));

        CPI::ConfigSetArchiveC archive(ROADS_TEXT_APP, HEIGHT_MODE_RECORD);
        short mode = HM_DIFFERENCE;
        if (IsArchiveVersion2(archive)) {
            archive >> mode;
        }
        if (!m_mode->GetComboBoxCtrl()->SetSelectedId(mode)) {
            mode = HM_DIFFERENCE; // a mode this set-out does not offer
            (void)m_mode->GetComboBoxCtrl()->SetSelectedId(mode);
        }
        model->SetShort(SV_SLOPE_MAN_MODE, ShortC(mode, true));
        showDistance(m_offset, model->GetDouble(SV_SLOPE_DEF_HINGE_OFF));
        ShowHeight(mode);
        (void)m_side->GetComboBoxCtrl()->SetSelectedId(model->GetShort(SV_SLOPE_QUADRANT).GetSht()); // none: no side shown

        GradeC grade = model->GetGrade(SV_SLOPE_MAN_RATIO);
        if (!grade.IsValid()) {
            grade = GradeC(DoubleC(DEFAULT_SLOPE_ANGLE, true));
        }
        grade.SetPositive();
        model->SetGrade(SV_SLOPE_MAN_RATIO, grade);
        if (auto* input = dynamic_cast<GUI::EditGradeCtrlC*>(m_slope->GetInputCtrl())) {
            const DoubleC ratio = grade.GetGrade();
            if (ratio.IsValid()) {
                input->SetValueStd(ratio.GetDbl());
            }
            if (const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
                input->SetFormatGrade(project->GetSlopeFormat());
            }
        }
    }
    GUI::StandardDialogC::OnDialogActivated();
}

// Reacts to the mode line alone: it relabels the height line, remembers the mode for the next
// screen and updates the model's other hinge height before showing the one that fits. The
// conversion starts from the model's values. With the centreline at 100.0 and a height of 101.5,
// switching to difference stores 1.5; switching back gives 100.0 + 1.5 = 101.5.
void ManualSlopeDlgC::OnHeightModeChanged(unsigned short event, unsigned long param)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || m_mode == nullptr || param != static_cast<unsigned long>(m_mode->GetId()) ||
        m_height == nullptr || m_offset == nullptr || model == nullptr) {
        return;
    }
    const unsigned short token = m_mode->GetComboBoxCtrl()->GetSelectedTok();
    const long mode = m_mode->GetComboBoxCtrl()->GetSelectedId();
    m_height->SetTextTok(token == TOK_DIFFERENCE ? 464 : 473, ROADS_TEXT_APP);
    CPI::ConfigSetArchiveC archive(ROADS_TEXT_APP, HEIGHT_MODE_RECORD);
    archive.Clear();
    if (archive.SetVersionNumber(2)) {
        archive << static_cast<short>(mode);
        (void)archive.Store(); // not kept: the next screen starts from height differences
    }
    const DoubleC centreline = model->GetDouble(SV_CTL_HEIGHT);
    const DoubleC height = model->GetDouble(SV_SLOPE_DEF_HINGE_HGT);
    const DoubleC difference = model->GetDouble(SV_SLOPE_DEF_HINGE_REL);
    if (mode == HM_DIFFERENCE) {
        if (height.IsValid() && centreline.IsValid()) {
            model->SetDouble(SV_SLOPE_DEF_HINGE_REL, height - centreline);
        }
    } else if (difference.IsValid() && centreline.IsValid()) {
        model->SetDouble(SV_SLOPE_DEF_HINGE_HGT, centreline + difference);
    }
    ShowHeight(mode);
}

void ManualSlopeDlgC::OnGradeFormatChanged(unsigned short event, unsigned long param)
{
    if (event != EV_SLOPE_FORMAT_CHANGED || m_slope == nullptr) {
        return;
    }
    if (auto* input = dynamic_cast<GUI::EditGradeCtrlC*>(m_slope->GetInputCtrl())) {
        input->SetFormatGrade(static_cast<GUI::ConfigC::FormatGradeT>(param));
    }
}

// Writes the entries to the model, marks the slope as manual and then tells the set-out method, in
// that order, so the method finds the finished values when it reacts. Without an active method the
// values are kept but the screen stays open.
void ManualSlopeDlgC::OnF1Pressed()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr || m_mode == nullptr || m_offset == nullptr ||
        m_height == nullptr || m_side == nullptr || m_slope == nullptr || model == nullptr) {
        return;
    }
    const DoubleC centreline = model->GetDouble(SV_CTL_HEIGHT);
    const DoubleC height = entered(m_height);
    // The typed number means a height or a difference depending on the mode, and the counterpart
    // is derived: centreline 100.0 and difference -2.0 give height 98.0. If either operand is
    // missing the counterpart becomes invalid, so no stale value is left beside the new one.
    switch (m_mode->GetComboBoxCtrl()->GetSelectedTok()) {
    case TOK_HEIGHT:
        model->SetShort(SV_SLOPE_MAN_MODE, ShortC(HM_HEIGHT, true));
        model->SetDouble(SV_SLOPE_DEF_HINGE_HGT, height);
        model->SetDouble(SV_SLOPE_DEF_HINGE_REL, centreline.IsValid() && height.IsValid() ? height - centreline : DoubleC());
        break;
    case TOK_DIFFERENCE:
        model->SetShort(SV_SLOPE_MAN_MODE, ShortC(HM_DIFFERENCE, true));
        model->SetDouble(SV_SLOPE_DEF_HINGE_REL, height);
        model->SetDouble(SV_SLOPE_DEF_HINGE_HGT, centreline.IsValid() && height.IsValid() ? centreline + height : DoubleC());
        break;
    default: break;
    }
    model->SetDouble(SV_SLOPE_DEF_HINGE_OFF, entered(m_offset));
    model->SetShort(SV_SLOPE_QUADRANT, ShortC(static_cast<short>(m_side->GetComboBoxCtrl()->GetSelectedId()), true));
    const DoubleC ratio = entered(m_slope);
    GradeC grade(DoubleC(0.0, ratio.IsValid()));
    // The sign is dropped, so a typed -0.5 is stored as 0.5; the side is stored separately as the
    // quadrant.
    grade.SetGrade(std::fabs(ratio.GetDbl()));
    model->SetGrade(SV_SLOPE_MAN_RATIO, grade);
    model->SetShort(SV_SLOPE_MANUAL, ShortC(1, true));
    if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
        method->OnRoadModelChanged(5005, 0);
        (void)Close(1); // the owner takes the close
    }
}

// The new dialog and menu belong to the controller once added and are deleted here when refused.
// The dialog is made active at once; the menu waits for F2.
ManualSlopeControllerC::ManualSlopeControllerC()
{
    (void)SetModel(GetRegisteredModel<RoadModelC>(MODEL_ROAD)); // a controller takes any model
    SetTxtApplicationId(ROADS_TEXT_APP);
    auto* dialog = new ManualSlopeDlgC();
    if (AddDialog(ManualSlopeDlgC::DIALOG_ID, dialog, true)) {
        (void)SetActiveDialog(ManualSlopeDlgC::DIALOG_ID, true); // the one dialog: never refused
    } else {
        delete dialog;
    }
    auto* menu = new ConfigMenuControllerC();
    if (!AddController(CONFIG_MENU, menu, false)) {
        delete menu;
    }
    SetFunctionKey(GUI::FK_F2, GUI::FKDef(0, 5630, GUI::FKDef::FLAG_ENABLED, this));
}

void ManualSlopeControllerC::OnF2Pressed() { (void)SetActiveController(CONFIG_MENU, true); }

} // namespace WYM

/*
 * Shows the project settings on tabbed pages and carries them between the screen lines, the shared
 * model and the archive. The controller's constructor finds or registers the model, and
 * OnInitController builds the pages on it. In a page, RefreshControls copies the model to the
 * lines and UpdateData goes the other way, comparing line by line so that unchanged values neither
 * mark the model modified nor raise events. UpdateModel and ReadModel exchange the whole set of
 * settings with an archive.
 */
#include "WYM_ProjectConfigController.h"

#include "WYM_ModelManager.h"
#include "WYM_RoadFunctions.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_TabbedDialog.h"

#include <cmath>

namespace WYM {

namespace {

constexpr unsigned short TAB_PROJECT_GENERAL = 139;
constexpr unsigned short TAB_POSITIONING = 140;
constexpr unsigned short POSIT_MODE_CHANGED = 1;

} // namespace

ProjectConfigModelC* ProjectPageC::GetProjectConfigModel() const
{
    return dynamic_cast<ProjectConfigModelC*>(GetModel());
}

// Dereferences the model without a test, so callers must have checked it for null, as both
// UpdateData methods do.
void ProjectPageC::Changed() { GetProjectConfigModel()->Modified(true); }

ProjectGeneralPageDialogC::ProjectGeneralPageDialogC(ProjectConfigModelC* model) : ProjectPageC(model, PAGE_ID)
{
    m_mask = new ABL::DisplayMaskCtrlC(model);
    m_mask->SetId(LINE_MASK);
    AddLine(m_mask);
    // Each pair is a text token and the value stored for it. The values need not follow the screen
    // order: the second entry here stores 4, not 1. ReadSettings in the model lists the same
    // values, so a choice added here has to be added there.
    AddLine(ABL::NewChoiceLine(LINE_CHAIN, 106, {{91, 0}, {92, 4}, {93, 2}, {94, 3}}, ROADS_TEXT_APP));
    AddLine(ABL::NewChoiceLine(LINE_SLOPE, 107, {{97, 0}, {98, 1}, {99, 2}, {100, 3}}, ROADS_TEXT_APP));
    AddLine(ABL::NewChoiceLine(LINE_GRADE, 109, {{99, 2}, {97, 0}, {98, 1}, {100, 3}}, ROADS_TEXT_APP));
    AddLine(ABL::NewChoiceLine(LINE_SIGN, 110, {{104, 0}, {105, 1}, {421, 2}}, ROADS_TEXT_APP));
    RefreshControls();
}

void ProjectGeneralPageDialogC::RefreshControls()
{
    const ProjectConfigModelC* model = GetProjectConfigModel();
    // LINE_SIGN is the last line added, so finding it shows that the lines above it exist as well.
    // A refresh that comes before the page is built then skips the copying.
    if (model != nullptr && GetLine(LINE_SIGN) != nullptr) {
        m_mask->SetDisplayMask(model->GetDisplayMask());
        ABL::SelectChoice(GetLine(LINE_CHAIN), model->GetChainFormat());
        ABL::SelectChoice(GetLine(LINE_SLOPE), model->GetSlopeFormat());
        ABL::SelectChoice(GetLine(LINE_GRADE), model->GetGradeFormat());
        ABL::SelectChoice(GetLine(LINE_SIGN), model->GetGradeSignConvention());
    }
    GUI::StandardDialogC::RefreshControls();
}

// For every changed value the model is marked modified, then set, then its subject is notified.
// Notifying last means that an observer which reads the model finds the new value there.
void ProjectGeneralPageDialogC::UpdateData()
{
    ProjectConfigModelC* model = GetProjectConfigModel();
    if (model == nullptr || GetLine(LINE_SIGN) == nullptr) {
        return;
    }
    OBS::SubjectC* subject = model->GetSubject();
    if (const StringC mask = m_mask->GetSelectedDisplayMask(); mask != model->GetDisplayMask()) {
        Changed();
        model->SetDisplayMask(mask);
        // The event carries 0 rather than the mask, so observers have to fetch the text from the
        // model. The format events below pass the new value itself.
        subject->Notify(EV_DISPLAY_MASK_CHANGED, 0);
    }
    using ChainFormatT = ProjectConfigModelC::ChainFormatT;
    using GradeFormatT = ProjectConfigModelC::GradeFormatT;
    if (const long chain = ABL::SelectedChoice(GetLine(LINE_CHAIN)); chain != model->GetChainFormat()) {
        Changed();
        model->SetChainFormat(static_cast<ChainFormatT>(chain));
        subject->NotifySync(EV_CHAIN_FORMAT_CHANGED, static_cast<unsigned long>(chain));
    }
    if (const long slope = ABL::SelectedChoice(GetLine(LINE_SLOPE)); slope != model->GetSlopeFormat()) {
        Changed();
        model->SetSlopeFormat(static_cast<GradeFormatT>(slope));
        subject->Notify(EV_SLOPE_FORMAT_CHANGED, static_cast<unsigned long>(slope));
    }
    if (const long grade = ABL::SelectedChoice(GetLine(LINE_GRADE)); grade != model->GetGradeFormat()) {
        Changed();
        model->SetGradeFormat(static_cast<GradeFormatT>(grade));
        subject->Notify(EV_GRADE_FORMAT_CHANGED, static_cast<unsigned long>(grade));
    }
    if (const long sign = ABL::SelectedChoice(GetLine(LINE_SIGN)); sign != model->GetGradeSignConvention()) {
        Changed();
        model->SetGradeSignConvention(sign);
        subject->NotifySync(EV_GRADE_SIGN_CONVENTION_CHANGED, 0);
    }
}

PositPageDialogC::PositPageDialogC(ProjectConfigModelC* model)
    : ProjectPageC(model, 0), m_modeObserver(&PositPageDialogC::OnModeChanged, this)
{
    AddLine(ABL::NewChoiceLine(LINE_MODE, 128, {{111, 0}, {112, 1}, {113, 2}, {114, 3}, {115, 4}}, ROADS_TEXT_APP));
    (void)InsertEmptyLineHalf();
    const unsigned short limitCaptions[] = {129, 130, 155, 132};
    for (long i = 0; i < 4; ++i) {
        // The ids run on from LINE_LIMIT_A: i = 0 gives 2 and i = 3 gives 5, which is
        // LINE_LIMIT_D. The refresh and update loops rely on the same numbering.
        GUI::ComboLineCtrlC* line = ABL::NewValueLine(LINE_LIMIT_A + i, limitCaptions[i],
                                                      GUI::ComboLineCtrlC::IC_Distance, 0.001, 10.0, -1);
        // NewValueLine is given no text application, so the caption is set again with the roads
        // one.
        line->SetTextTok(limitCaptions[i], ROADS_TEXT_APP);
        line->SetEmptyAllowed(false);
        AddLine(line);
    }
    AddLine(ABL::NewChoiceLine(LINE_CHOICE_A, 133, {{116, 0}, {117, 1}, {118, 2}}, ROADS_TEXT_APP));
    AddLine(ABL::NewChoiceLine(LINE_CHOICE_B, 134,
                               {{119, 0}, {120, 1}, {121, 2}, {122, 3}, {123, 4}, {124, 5}, {125, 6}, {126, 7}, {127, 8}},
                               ROADS_TEXT_APP));
    // Attached only now because the mode line, whose subject is observed, has to exist first.
    m_modeObserver.Attach(GetLine(LINE_MODE)->GetSubject());
    RefreshControls();
}

// Goes by the choice on the screen, not by the model, which gets the mode only in UpdateData.
// Picking 3 therefore opens the lines at once, and going back to 1 closes them again. The loop
// needs the ids from LINE_LIMIT_A to LINE_CHOICE_B to stay consecutive.
void PositPageDialogC::ModeRule()
{
    const long mode = ABL::SelectedChoice(GetLine(LINE_MODE));
    for (long id = LINE_LIMIT_A; id <= LINE_CHOICE_B; ++id) {
        ABL::SetLineEditable(GetLine(id), mode == 3 || mode == 4);
    }
}

void PositPageDialogC::OnModeChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == POSIT_MODE_CHANGED) {
        ModeRule();
    }
}

void PositPageDialogC::RefreshControls()
{
    const ProjectConfigModelC* model = GetProjectConfigModel();
    if (model != nullptr && GetLine(LINE_CHOICE_B) != nullptr) {
        ABL::SelectChoice(GetLine(LINE_MODE), model->GetPositMode());
        for (int i = 0; i < 4; ++i) {
            ABL::ShowValue(GetLine(LINE_LIMIT_A + i), model->GetPositLimit(i));
        }
        ABL::SelectChoice(GetLine(LINE_CHOICE_A), model->GetPositChoiceA());
        ABL::SelectChoice(GetLine(LINE_CHOICE_B), model->GetPositChoiceB());
        // Called directly, so the lines are right after a refresh whether or not selecting the
        // mode raised an event.
        ModeRule();
    }
    GUI::StandardDialogC::RefreshControls();
}

void PositPageDialogC::UpdateData()
{
    ProjectConfigModelC* model = GetProjectConfigModel();
    if (model == nullptr || GetLine(LINE_CHOICE_B) == nullptr) {
        return;
    }
    // On this page only the mode has an event; changed limits and choices are stored and mark the
    // model modified without one.
    if (const long mode = ABL::SelectedChoice(GetLine(LINE_MODE)); mode != model->GetPositMode()) {
        Changed();
        model->SetPositMode(mode);
        model->GetSubject()->Notify(EV_POSIT_MODE_CHANGED, static_cast<unsigned long>(mode));
    }
    for (int i = 0; i < 4; ++i) {
        // The tolerance keeps rounding between screen and model from counting as an edit: 0.005
        // against 0.006 differs by 0.001 and is stored, a difference of 1e-12 is not.
        if (const double limit = ABL::ValueOf(GetLine(LINE_LIMIT_A + i)); std::fabs(limit - model->GetPositLimit(i)) > 1e-10) {
            Changed();
            model->SetPositLimit(i, limit);
        }
    }
    if (const long choice = ABL::SelectedChoice(GetLine(LINE_CHOICE_A)); choice != model->GetPositChoiceA()) {
        Changed();
        model->SetPositChoiceA(choice);
    }
    if (const long choice = ABL::SelectedChoice(GetLine(LINE_CHOICE_B)); choice != model->GetPositChoiceB()) {
        Changed();
        model->SetPositChoiceB(choice);
    }
}

ProjectConfigControllerC::ProjectConfigControllerC()
{
    // A model that is already registered is reused, so its settings are shared. A new one is
    // deleted here only if the manager refuses it, and the controller then works without a model.
    ProjectConfigModelC* model = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (model == nullptr) {
        model = new ProjectConfigModelC();
        if (!ModelManagerC::Instance()->AddModel(model, MODEL_PROJECT_CONFIG)) {
            delete model;
            model = nullptr;
        }
    }
    // A new model has already tried to load in its own constructor, so this load runs only if the
    // loaded flag is still unset. The model must be attached before that.
    if (model != nullptr && SetModel(model) && !model->IsConfigLoaded()) {
        (void)LoadConfigData(); // the outcome is the loaded flag
    }
}

ProjectConfigModelC* ProjectConfigControllerC::GetProjectConfigModel() const
{
    return dynamic_cast<ProjectConfigModelC*>(GetModel());
}

void ProjectConfigControllerC::OnInitController()
{
    if (ProjectConfigModelC* model = GetProjectConfigModel()) {
        auto* tabs = new GUI::TabbedDialogC;
        tabs->SetId(TABS_ID);
        tabs->SetTitleStr(GetDialogTitleStr(TABS_ID));
        // New pages of their own: never refused.
        (void)tabs->AddPage(new ProjectGeneralPageDialogC(model), TAB_PROJECT_GENERAL);
        if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_OTHER) {
            (void)tabs->AddPage(new PositPageDialogC(model), TAB_POSITIONING);
        }
        ShowPages(TABS_ID, tabs);
    }
    BaseConfigControllerC::OnInitController();
}

void ProjectConfigControllerC::UpdateModel(unsigned long /*part*/, CPI::ArchiveC* archive)
{
    ProjectConfigModelC* model = GetProjectConfigModel();
    if (model == nullptr) {
        return;
    }
    unsigned long version = 0;
    // An archive that gives no version number is read as if it were current. Only a version that
    // can be read and differs leads to the defaults: with the model at 3, for example, a record of
    // 2 is not read.
    if (archive != nullptr && (!archive->GetVersionNumber(&version) || version == model->GetConfigVersionNumber())) {
        model->ReadSettings(*archive);
    } else {
        model->Init();
    }
}

// Named from the archive's side: the model is read and its settings are written out. Without a
// model or an archive nothing is written.
void ProjectConfigControllerC::ReadModel(unsigned long /*part*/, CPI::ArchiveC* archive)
{
    if (const ProjectConfigModelC* model = GetProjectConfigModel(); model != nullptr && archive != nullptr) {
        model->WriteSettings(*archive);
    }
}

} // namespace WYM

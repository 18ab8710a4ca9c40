/*
 * Shows the calculations' settings on a tabbed screen and moves them between the controls, the
 * shared configuration model and the stored record. RefreshControls carries model values to the
 * controls and UpdateData carries them back; on the controller, UpdateModel fills the model from
 * an archive and ReadModel writes it out. The controller hands its model to the settings page, so
 * both work on one object, and a change made on the page reaches the other holders of that model.
 */
#include "COG_ConfigController.h"

#include "COG_Texts.h"

#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_TabbedDialog.h"

namespace COG {

namespace {

constexpr unsigned short CFG_OFFSETS = 11;
constexpr unsigned short CFG_POSITION_QUALITY = 12;
constexpr unsigned short CFG_HEIGHT_QUALITY = 13;
constexpr unsigned short CFG_TAB_SETTINGS = 32;
constexpr unsigned short CFG_HELP = 31;
constexpr unsigned short CFG_DISTANCE_KIND = 69;
constexpr unsigned short CFG_GRID = 70;
constexpr unsigned short CFG_ELLIPSOID = 71;
constexpr unsigned short CFG_GROUND = 72;
constexpr unsigned short CFG_SURVEY_OPTION = 7477;
constexpr unsigned short CFG_TITLE = 7484;
constexpr unsigned short CFG_TAB_LOG = 7487;
constexpr short CFG_COLON_POSITION = 150; // pixels: room for the longest label

GUI::ComboLineCtrlC* settingsOnOffLine(long id, unsigned short label)
{
    // The factory gets the label number without an application, so the text is set again from
    // TXT::APP, where these numbers belong.
    GUI::ComboLineCtrlC* line = ABL::NewOnOffLine(id, label);
    line->SetTextTok(label, TXT::APP);
    return line;
}

GUI::ComboLineCtrlC* settingsQualityLine(long id, unsigned short label)
{
    // These are the limits ConfigModelC::ReadItems checks. Widening them only here would let a
    // value be stored that makes the next load reject the whole record and take the defaults.
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance,
                                                  ConfigModelC::QUALITY_MIN, ConfigModelC::QUALITY_MAX, -1);
    line->SetTextTok(label, TXT::APP);
    return line;
}

long settingsOnOff(bool on) { return on ? ABL::OnOffLineCtrlC::ID_ON : ABL::OnOffLineCtrlC::ID_OFF; }

} // namespace

// The choice ids 0, 1 and 2 of the distance line are the very values of m_usDistanceKind, so
// RefreshControls and UpdateData pass them on without a table; a new kind needs an id that
// ConfigModelC accepts.
ConfigDialogC::ConfigDialogC()
    : m_offsets(settingsOnOffLine(LINE_OFFSETS, CFG_OFFSETS)),
      m_distanceKind(ABL::NewChoiceLine(LINE_DISTANCE_KIND, CFG_DISTANCE_KIND,
                                        {{CFG_GRID, 0}, {CFG_ELLIPSOID, 1}, {CFG_GROUND, 2}}, TXT::APP)),
      m_positionQuality(settingsQualityLine(LINE_POSITION_QUALITY, CFG_POSITION_QUALITY)),
      m_heightQuality(settingsQualityLine(LINE_HEIGHT_QUALITY, CFG_HEIGHT_QUALITY))
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(CFG_HELP);
    SetColonPosLong(CFG_COLON_POSITION);
    // New lines with ids of their own: never refused.
    (void)AddCtrlFix(m_offsets);
    (void)InsertEmptyLineHalf();
    // Elsewhere m_surveyOption stays null, which is why RefreshControls and UpdateData test it
    // first.
    if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() == 0) {
        m_surveyOption = settingsOnOffLine(LINE_SURVEY_OPTION, CFG_SURVEY_OPTION);
        (void)AddCtrlFix(m_surveyOption);
        (void)InsertEmptyLineHalf();
    }
    (void)AddCtrlFix(m_distanceKind);
    (void)InsertEmptyLineHalf();
    (void)AddCtrlFix(m_positionQuality);
    (void)AddCtrlFix(m_heightQuality);
}

GUI::ComboLineCtrlC* ConfigDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_OFFSETS: return m_offsets;
    case LINE_SURVEY_OPTION: return m_surveyOption;
    case LINE_DISTANCE_KIND: return m_distanceKind;
    case LINE_POSITION_QUALITY: return m_positionQuality;
    case LINE_HEIGHT_QUALITY: return m_heightQuality;
    }
    return nullptr;
}

void ConfigDialogC::RefreshControls()
{
    if (const ConfigModelC* model = Model()) {
        ABL::SelectChoice(m_offsets, settingsOnOff(model->m_bUseOffsets));
        if (m_surveyOption != nullptr) {
            ABL::SelectChoice(m_surveyOption, settingsOnOff(model->m_bSurveyModifierBit0));
        }
        ABL::SelectChoice(m_distanceKind, model->m_usDistanceKind);
        ABL::ShowValue(m_positionQuality, model->m_dPositionQuality);
        ABL::ShowValue(m_heightQuality, model->m_dHeightQuality);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // Compared with OFF, not ON: a selection that is neither counts as on.
    model->m_bUseOffsets = ABL::SelectedChoice(m_offsets) != ABL::OnOffLineCtrlC::ID_OFF;
    if (m_surveyOption != nullptr) {
        model->m_bSurveyModifierBit0 = ABL::SelectedChoice(m_surveyOption) != ABL::OnOffLineCtrlC::ID_OFF;
    }
    model->m_usDistanceKind = static_cast<unsigned short>(ABL::SelectedChoice(m_distanceKind));
    model->m_dPositionQuality = ABL::ValueOf(m_positionQuality);
    model->m_dHeightQuality = ABL::ValueOf(m_heightQuality);
    model->Modified(true);
}

// The settings page is made in the initializer list because SetModel, called first in the body,
// hands the model on to it.
ConfigControllerC::ConfigControllerC(ConfigModelC* model)
    : ABL::AppConfigControllerC(ConfigModelC::APPLICATION_NUMBER), m_settings(new ConfigDialogC)
{
    (void)SetModel(model); // a calculation settings model: taken
    // The run's screens share the model, so one loaded before keeps its current values instead of
    // being read again from the record.
    if (model != nullptr && !model->IsConfigLoaded()) {
        // No record is no failure: the defaults are in place.
        (void)LoadConfigData();
    }
    auto* tabs = new GUI::TabbedDialogC;
    tabs->SetTxtApplicationId(TXT::APP);
    tabs->SetTitleTok(CFG_TITLE); // the screen's title: the desktop reads it here, not on a page
    // New pages of their own: never refused.
    (void)tabs->AddPage(m_settings, CFG_TAB_SETTINGS);
    if (model != nullptr) {
        (void)tabs->AddPage(new ABL::AppConfigLogPageC(model), CFG_TAB_LOG);
    }
    if (AddDialog(DLG_PAGES, tabs)) {
        (void)SetActiveDialog(DLG_PAGES, false); // added just above
    }
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TXT::CONT, FKDef::FLAG_ENABLED, this));
    HideFunctionKey(GUI::FK_SHF2);
}

bool ConfigControllerC::SetModel(GUI::ModelC* model)
{
    // The type is tested before anything changes, so a model of another type leaves the controller
    // and its page on the old one; null passes this test.
    if (model != nullptr && dynamic_cast<ConfigModelC*>(model) == nullptr) {
        return false;
    }
    if (!ABL::AppConfigControllerC::SetModel(model)) {
        return false;
    }
    (void)m_settings->SetModel(model); // a page takes any model
    m_settings->RefreshControls();
    return true;
}

void ConfigControllerC::OnF1Pressed()
{
    ABL::AppConfigControllerC::OnF1Pressed();
    // A screen still shown after the framework's handler has not finished CONT, so no mark is set
    // here.
    if (ConfigModelC* model = GetCogoConfigModel(); model != nullptr && !IsShown()) {
        model->Modified(true); // taken and stored: the screens of the run look at the mark
    }
}

// Data flows from the archive into the model here. Parts other than CONFIG_PART go to the base
// alone. A null archive is passed on, and ReadItems answers it with the defaults.
void ConfigControllerC::UpdateModel(unsigned long part, CPI::ArchiveC* archive)
{
    ABL::AppConfigControllerC::UpdateModel(part, archive);
    if (ConfigModelC* model = GetCogoConfigModel(); model != nullptr && part == CONFIG_PART) {
        (void)model->ReadItems(archive); // an unusable record leaves the defaults
    }
}

// The opposite way to UpdateModel: model values go into the archive. A null archive is skipped,
// because WriteItems takes a reference.
void ConfigControllerC::ReadModel(unsigned long part, CPI::ArchiveC* archive)
{
    ABL::AppConfigControllerC::ReadModel(part, archive);
    if (const ConfigModelC* model = GetCogoConfigModel(); model != nullptr && archive != nullptr && part == CONFIG_PART) {
        model->WriteItems(*archive);
    }
}

} // namespace COG

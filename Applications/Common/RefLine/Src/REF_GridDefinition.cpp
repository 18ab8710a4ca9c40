/*
 * Lets the user set up a stake-out grid on one dialog page and hands the result to the stake-out
 * step. The controller loads the remembered pattern and id mode into the model when it starts; the
 * page shows the model's values on activation and copies changed ones back in UpdateData. Page and
 * controller work on the same model object, whose modified flag links them: the page raises it on
 * a real change, and CONT stores the two choices only if it is set. UpdateData must therefore run
 * before that flag is tested.
 */
#include "REF_GridDefinition.h"

#include "REF_RefLineAppl.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"

#include <cmath>
#include <cstdint>

namespace REF {

namespace {

constexpr unsigned long GRID_ARCHIVE_VERSION = 1;
constexpr unsigned short TOK_GRID_TITLE = 153;
constexpr unsigned short TOK_GRID_HELP = 154;
constexpr unsigned short TOK_START_STATION = 155;
constexpr unsigned short TOK_STATION_INTERVAL = 156;
constexpr unsigned short TOK_OFFSET_INTERVAL = 157;
constexpr unsigned short TOK_PATTERN = 158;
constexpr unsigned short TOK_POINT_ID_MODE = 159;
constexpr unsigned short TOK_PATTERN_RESTART = 160;
constexpr unsigned short TOK_PATTERN_BACK_AND_FORTH = 161;
constexpr unsigned short TOK_ID_STATION_OFFSET = 162;
constexpr unsigned short TOK_ID_RUNNING = 163;
constexpr unsigned short TOK_GRID_KEY_CONT = 6225; // of the global texts
constexpr unsigned short TOK_GRID_KEY_BACK = 85;
constexpr unsigned short TOK_GRID_KEY_CONFIG = 67;
constexpr long GRID_CODE_BACK = 1000;
constexpr double GRID_DISTANCE_RANGE = 100000.0;
constexpr double GRID_SAME_VALUE = 1e-10;

// Limits the input to -100000 through 100000. The caller keeps the returned pointer to refresh and
// read the line later, and does not delete it.
GUI::ComboLineCtrlC* addDistanceLine(GUI::StandardDialogC& dialog, long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line =
        ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, -GRID_DISTANCE_RANGE, GRID_DISTANCE_RANGE, -1);
    line->SetTextTok(label, dialog.GetTxtApplicationId());
    (void)dialog.AddCtrl(line); // a new line with an id of its own: never refused
    return line;
}

// The getter and setter come in as member pointers, so one function serves the three distances. A
// line not made yet leaves the model alone.
void takeDistance(const GUI::ComboLineCtrlC* line, StakeoutModelC& model, double (StakeoutModelC::*get)() const,
                  void (StakeoutModelC::*set)(double), GUI::ModelC& screenModel)
{
    if (line == nullptr) {
        return;
    }
    const double shown = ABL::ValueOf(line);
    // The tolerance keeps rounding in the shown number from counting as an edit: with 10.0 in the
    // model, 10.00000000001 differs by 1e-11 and is ignored, while 10.5 is stored and marks the
    // model as modified. A NaN also fails this comparison and is not stored.
    if (std::fabs(shown - (model.*get)()) > GRID_SAME_VALUE) {
        (model.*set)(shown);
        screenModel.Modified(true);
    }
}

// Same pattern as takeDistance, but choices are integers, so an exact comparison is enough.
void takeChoice(const GUI::ComboLineCtrlC* line, StakeoutModelC& model, int32_t (StakeoutModelC::*get)() const,
                void (StakeoutModelC::*set)(int32_t), GUI::ModelC& screenModel)
{
    if (line == nullptr) {
        return;
    }
    const auto chosen = static_cast<int32_t>(ABL::SelectedChoice(line));
    if (chosen != (model.*get)()) {
        (model.*set)(chosen);
        screenModel.Modified(true);
    }
}

} // namespace

// Casts sideways between two base classes of one object, which needs the runtime type. The result
// is null for a null model or one without a stake-out part, so callers test it before use.
StakeoutModelC* RefStakeoutPartOf(GUI::ModelC* model)
{
    return dynamic_cast<StakeoutModelC*>(model);
}

// Loading and storing both ask here, so they use the same part: instrument type 0 gives 4, any
// other type gives 5.
unsigned long DefGridControllerC::ArchivePart()
{
    return ABL::AppSystemInfoC::Instance()->GetInstrumentType() != 0 ? ARCHIVE_PART_OTHER_INSTRUMENT : ARCHIVE_PART;
}

// Takes its text application id from the controller, which must be non-null and have that id set
// already.
DefGridDialogC::DefGridDialogC(GUI::ControllerC* controller, GUI::ModelC* model)
{
    SetTxtApplicationId(static_cast<unsigned short>(controller->GetTxtApplicationId()));
    SetHelpTok(TOK_GRID_HELP);
    (void)SetModel(model); // a page takes any model
}

void DefGridDialogC::OnInitDialog()
{
    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    m_startStation = addDistanceLine(*this, LINE_START_STATION, TOK_START_STATION);
    m_stationInterval = addDistanceLine(*this, LINE_STATION_INTERVAL, TOK_STATION_INTERVAL);
    (void)InsertEmptyLine();
    m_offsetInterval = addDistanceLine(*this, LINE_OFFSET_INTERVAL, TOK_OFFSET_INTERVAL);
    // Each text is paired with the model's own constant, so the selected value goes to and from
    // the model without a mapping.
    m_pattern = ABL::NewChoiceLine(LINE_PATTERN, TOK_PATTERN,
                                   {{TOK_PATTERN_RESTART, StakeoutModelC::GP_RESTART},
                                    {TOK_PATTERN_BACK_AND_FORTH, StakeoutModelC::GP_BACK_AND_FORTH}},
                                   app);
    (void)AddCtrl(m_pattern); // new lines with ids of their own: never refused
    (void)InsertEmptyLine();
    m_pointIdMode = ABL::NewChoiceLine(LINE_POINT_ID_MODE, TOK_POINT_ID_MODE,
                                       {{TOK_ID_STATION_OFFSET, StakeoutModelC::GID_STATION_OFFSET},
                                        {TOK_ID_RUNNING, StakeoutModelC::GID_RUNNING}},
                                       app);
    (void)AddCtrl(m_pointIdMode);
    GUI::StandardDialogC::OnInitDialog();
}

// Refreshes on each activation, so the page shows what the model holds now, including the choices
// loaded by OnInitController.
void DefGridDialogC::OnDialogActivated()
{
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void DefGridDialogC::RefreshControls()
{
    if (const StakeoutModelC* model = RefStakeoutPartOf(GetModel())) {
        // OnInitDialog makes the five lines together, so this one test covers a refresh that comes
        // before it.
        if (m_startStation != nullptr) {
            ABL::ShowValue(m_startStation, model->GetGridStartStation());
            ABL::ShowValue(m_stationInterval, model->GetGridStationInterval());
            ABL::ShowValue(m_offsetInterval, model->GetGridOffsetInterval());
            ABL::SelectChoice(m_pattern, model->GetGridPattern());
            ABL::SelectChoice(m_pointIdMode, model->GetGridPointIdMode());
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void DefGridDialogC::UpdateData()
{
    StakeoutModelC* model = RefStakeoutPartOf(GetModel());
    if (model == nullptr) {
        return;
    }
    // The same object as model, seen through its other base: values go in through the stake-out
    // part, the modified flag through the screen model.
    GUI::ModelC& screenModel = *GetModel();
    takeDistance(m_startStation, *model, &StakeoutModelC::GetGridStartStation, &StakeoutModelC::SetGridStartStation,
                 screenModel);
    takeDistance(m_stationInterval, *model, &StakeoutModelC::GetGridStationInterval,
                 &StakeoutModelC::SetGridStationInterval, screenModel);
    takeDistance(m_offsetInterval, *model, &StakeoutModelC::GetGridOffsetInterval,
                 &StakeoutModelC::SetGridOffsetInterval, screenModel);
    takeChoice(m_pattern, *model, &StakeoutModelC::GetGridPattern, &StakeoutModelC::SetGridPattern, screenModel);
    takeChoice(m_pointIdMode, *model, &StakeoutModelC::GetGridPointIdMode, &StakeoutModelC::SetGridPointIdMode,
               screenModel);
    GUI::StandardDialogC::UpdateData();
}

DefGridControllerC::DefGridControllerC(GUI::ApplicationC* application, GUI::ModelC* model)
{
    // Without an application the texts still resolve, through the fixed application number.
    const long app = application != nullptr ? application->GetTxtApplicationId() : RefLineApplC::APPLICATION_NUMBER;
    // Must come before the dialog is created below, because its constructor reads this id.
    SetTxtApplicationId(app);
    SetTitleTok(static_cast<unsigned short>(app), TOK_GRID_TITLE);
    (void)SetModel(model); // a controller takes any model
    if (AddDialog(DLG_GRID, new DefGridDialogC(this, model))) {
        (void)SetActiveDialog(DLG_GRID, false); // added just above
    }
    // CONT takes its text from the global texts (application 0), the other two keys from this
    // application's own.
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, TOK_GRID_KEY_CONT, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, GUI::FKDef(app, TOK_GRID_KEY_BACK, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(app, TOK_GRID_KEY_CONFIG, GUI::FKDef::FLAG_ENABLED, this));
}

void DefGridControllerC::OnInitController()
{
    GUI::ControllerC::OnInitController();
    StakeoutModelC* model = RefStakeoutPartOf(GetModel());
    if (model == nullptr) {
        return;
    }
    CPI::ConfigSetArchiveC archive(RefLineApplC::APPLICATION_NUMBER, ArchivePart());
    // Preset so that a failed load still leaves valid choices to put into the model.
    std::uint16_t pattern = StakeoutModelC::GP_BACK_AND_FORTH;
    std::uint16_t idMode = StakeoutModelC::GID_STATION_OFFSET;
    if (ABL::LoadArchive(archive, "Grid settings")) {
        // The order and 16-bit width must match what OnF1Pressed writes.
        archive >> pattern >> idMode;
    }
    // The modified flag is not raised here, so loading alone does not make CONT write the archive
    // again.
    model->SetGridPattern(pattern);
    model->SetGridPointIdMode(idMode);
}

void DefGridControllerC::OnF1Pressed()
{
    // Brings the last input into the model first; the modified test below depends on it.
    if (GUI::BaseDialogC* dialog = GetDialog(DLG_GRID)) {
        dialog->UpdateData();
    }
    GUI::ModelC* screenModel = GetModel();
    const StakeoutModelC* model = RefStakeoutPartOf(screenModel);
    // A changed distance raises the same flag, so the pattern and id mode are then written again
    // even if they are unchanged.
    if (model != nullptr && screenModel->IsModified()) {
        screenModel->Modified(false);
        CPI::ConfigSetArchiveC archive(RefLineApplC::APPLICATION_NUMBER, ArchivePart());
        if (archive.SetVersionNumber(GRID_ARCHIVE_VERSION)) {
            archive << static_cast<std::uint16_t>(model->GetGridPattern())
                    << static_cast<std::uint16_t>(model->GetGridPointIdMode());
            // The pattern and id mode only make the next start convenient:
            // the grid is staked whatever the store answers.
            (void)archive.Store();
        }
    }
    (void)Close(GUI::EC_KEY_CONT, false); // a shown step closes
}

// Does not call UpdateData or write the archive, unlike CONT.
void DefGridControllerC::OnF4Pressed()
{
    (void)Close(GRID_CODE_BACK, false); // a shown step closes
}

// Creates the settings controller on first use and finds it again by its id on later presses.
// Creation needs both the application and a reference line model to take the configuration from.
void DefGridControllerC::OnSHF2Pressed()
{
    const StakeoutModelC* model = RefStakeoutPartOf(GetModel());
    auto* application = dynamic_cast<RefLineApplC*>(GetAppBaseHost());
    const RefLineModelC* reference = model != nullptr ? model->GetRefLineModel() : nullptr;
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr && application != nullptr && reference != nullptr) {
        GUI::ControllerC* config = application->CreateConfigController(reference->GetConfiguration(), false);
        if (config != nullptr && !AddController(CONFIG_CONTROLLER_ID, config, false)) {
            // A refused controller was not taken over, so it is still owned here and has to be
            // freed.
            delete config;
        }
    }
    // None made: nothing to show. The settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

} // namespace REF

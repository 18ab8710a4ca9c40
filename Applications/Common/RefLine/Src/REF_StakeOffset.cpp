/*
 * Lets the user enter the point id, offset, station and height of one stake point and hands them
 * to the stake-out model. The controller loads the kept entries into the model at its start, the
 * page shows them from there, and CONT brings the edited lines back through UpdateData before
 * anything is stored. Page and controller work on one model object, cast to the type each step
 * needs. They also share the question whether the height still follows the reference: the page
 * reports a typed height, the controller answers. The page's lines exist only after BuildLines, so
 * the other page methods test for them first.
 */
#include "REF_StakeOffset.h"

#include "REF_RefLineAppl.h"
#include "REF_RefLineModel.h"

#include "STO_StakeoutModel.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <cmath>
#include <cstdint>

namespace REF {

namespace {

// Goes up whenever the order or type of a stored value changes: LoadStakeEntries drops an archive
// with another number and returns the defaults.
constexpr unsigned long ENTRIES_VERSION = 1;
constexpr unsigned short TOK_ENTRY_TITLE = 116;
constexpr unsigned short TOK_ENTRY_HELP = 117;
constexpr unsigned short TOK_OFFSET = 118;
constexpr unsigned short TOK_STATION_LINE = 119;
constexpr unsigned short TOK_STATION_ARC = 120;
constexpr unsigned short TOK_HEIGHT_DIFFERENCE = 121;
constexpr unsigned short TOK_DESIGN_HEIGHT = 122;
constexpr unsigned short TOK_ENTRY_KEY_CONT = 68;
constexpr unsigned short TOK_ENTRY_KEY_BACK = 85;
constexpr unsigned short TOK_ENTRY_KEY_SURVEY = 66;
constexpr unsigned short TOK_ENTRY_KEY_CONFIG = 67;
constexpr unsigned short TOK_ID_MODE_RUNNING = 6615;
constexpr unsigned short TOK_ID_MODE_OTHER = 6613;
constexpr unsigned short TOK_POINT_ID = 6970;
// Ranges are symmetric: 1000.0 lets offset and station run from -1000 to 1000, while the height
// line has the wider limit below.
constexpr double ENTRY_RANGE = 1000.0;
constexpr double ENTRY_HEIGHT_RANGE = 10000.0;
// Differences up to this size count as no change, so 12.5 against 12.50000000001 leaves the model
// alone and 12.5001 is taken.
constexpr double ENTRY_SAME_VALUE = 1e-10;
// A line's event: the user changed its value.
constexpr unsigned short ENTRY_LINE_CHANGED = 1;

GUI::ComboLineCtrlC* addEntryLine(GUI::StandardDialogC& dialog, long id, unsigned short label, double range)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, -range, range, -1);
    line->SetTextTok(label, dialog.GetTxtApplicationId());
    (void)dialog.AddCtrl(line); // a new line with an id of its own: never refused
    return line;
}

// The line's value into the model when it differs; whether it did.
bool takeEntry(const GUI::ComboLineCtrlC* line, StakeoutModelC& model, double (StakeoutModelC::*get)() const,
               void (StakeoutModelC::*set)(double))
{
    // A missing or empty line leaves the model's old value in place; it does not become 0.
    if (line == nullptr || line->IsEmpty()) {
        return false;
    }
    const double shown = ABL::ValueOf(line);
    if (std::fabs(shown - (model.*get)()) <= ENTRY_SAME_VALUE) {
        return false;
    }
    (model.*set)(shown);
    return true;
}

} // namespace

StakeEntriesT LoadStakeEntries()
{
    StakeEntriesT entries;
    CPI::TemporaryArchiveC archive(RefLineApplC::APPLICATION_NUMBER, StakeOffsetControllerC::ENTRIES_ARCHIVE_PART);
    unsigned long version = 0;
    if (!ABL::LoadArchive(archive, "Stake entries") || !archive.GetVersionNumber(&version) || version != ENTRIES_VERSION) {
        return entries;
    }
    std::uint8_t follows = 1;
    long task = 0; // 32 bits in the archive
    // The values carry no names in the archive, so order and types here must mirror the writing in
    // StoreStakeEntries.
    archive >> entries.offset >> entries.station >> entries.heightDifference >> entries.designHeight >> follows >> task;
    entries.heightFollows = follows != 0;
    entries.task = static_cast<int32_t>(task);
    return entries;
}

bool StoreStakeEntries(const StakeEntriesT& entries)
{
    CPI::TemporaryArchiveC archive(RefLineApplC::APPLICATION_NUMBER, StakeOffsetControllerC::ENTRIES_ARCHIVE_PART);
    if (!archive.SetVersionNumber(ENTRIES_VERSION)) {
        return false;
    }
    archive << entries.offset << entries.station << entries.heightDifference << entries.designHeight
            << static_cast<std::uint8_t>(entries.heightFollows ? 1 : 0) << static_cast<long>(entries.task);
    return archive.Store();
}

// The observers are only bound to their handlers here; BuildLines attaches them once there are
// lines to watch.
StakeOffsetDialogC::StakeOffsetDialogC(StakeOffsetControllerC* controller, GUI::ModelC* model)
    : m_controller(controller), m_stationObserver(&StakeOffsetDialogC::OnStationChanged, this),
      m_heightObserver(&StakeOffsetDialogC::OnHeightChanged, this)
{
    SetTxtApplicationId(static_cast<unsigned short>(controller->GetTxtApplicationId()));
    SetTitleTok(TOK_ENTRY_TITLE);
    SetHelpTok(TOK_ENTRY_HELP);
    (void)SetModel(model); // a page takes any model
}

StakeOffsetDialogC::~StakeOffsetDialogC()
{
    // This body runs before the members and base classes are destroyed, so no late event from a
    // line can reach a page that is half gone.
    m_stationObserver.Detach();
    m_heightObserver.Detach();
}

// Rebuilds the page from nothing, because the task and the height settings decide which lines it
// has and how they are labelled, and both may differ from the last time it was shown.
void StakeOffsetDialogC::BuildLines()
{
    BeginDraw();
    // The observers let go before DestroyAll takes away the lines whose subjects they are attached
    // to.
    m_stationObserver.Detach();
    m_heightObserver.Detach();
    DestroyAll();
    // These pointers would dangle after DestroyAll. A null m_offset also tells RefreshControls and
    // UpdateData that the page has no lines.
    m_pointId = m_offset = m_station = m_height = nullptr;
    const auto* part = dynamic_cast<const StakeoutModelC*>(GetModel());
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    const ConfigModelC* settings = reference != nullptr ? reference->GetConfiguration() : nullptr;
    // Without settings the page stays empty; EndDraw still has to match the BeginDraw above.
    if (settings == nullptr) {
        EndDraw();
        return;
    }
    m_pointId = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(
        LINE_POINT_ID, dynamic_cast<ABL::SurveyModelC*>(GetModel()), 0);
    // A refused line was not taken over by the page, so it is deleted here.
    if (m_pointId != nullptr && !AddCtrl(m_pointId)) {
        delete m_pointId;
        m_pointId = nullptr;
    }
    (void)InsertEmptyLine();
    m_offset = addEntryLine(*this, LINE_OFFSET, TOK_OFFSET, ENTRY_RANGE);
    m_station = addEntryLine(*this, LINE_STATION, reference->IsArcTask() ? TOK_STATION_ARC : TOK_STATION_LINE,
                             ENTRY_RANGE);
    if (settings->GetHeightSetting() != ConfigModelC::HS_DTM) {
        (void)InsertEmptyLine();
        m_height = addEntryLine(*this, LINE_HEIGHT,
                                settings->GetEditHeight() == STO::YES ? TOK_DESIGN_HEIGHT : TOK_HEIGHT_DIFFERENCE,
                                ENTRY_HEIGHT_RANGE);
        // Only a design height depends on the station; a height difference is relative to the
        // reference and needs no observers.
        if (settings->GetEditHeight() == STO::YES) {
            m_stationObserver.Attach(m_station->GetSubject());
            m_heightObserver.Attach(m_height->GetSubject());
        }
    }
    EndDraw();
}

void StakeOffsetDialogC::OnDialogActivated()
{
    // The lines have to exist before RefreshControls can fill them.
    BuildLines();
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void StakeOffsetDialogC::RefreshControls()
{
    const auto* part = dynamic_cast<const StakeoutModelC*>(GetModel());
    if (part != nullptr && m_offset != nullptr) {
        ABL::ShowValue(m_offset, part->GetOffset());
        ABL::ShowValue(m_station, part->GetStation());
        if (m_height != nullptr) {
            // Reference and settings are used without a test: BuildLines creates the lines only
            // after finding both.
            const ConfigModelC* settings = part->GetRefLineModel()->GetConfiguration();
            if (settings->GetEditHeight() != STO::YES) {
                ABL::ShowValue(m_height, part->GetHeightDifference());
            } else if (!m_controller->IsHeightFollowing()) {
                // Once the height no longer follows, the model's own design height is shown,
                // whatever the station.
                ABL::ShowValue(m_height, part->GetDesignHeight());
            } else {
                ShowFollowedHeight();
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void StakeOffsetDialogC::ShowFollowedHeight()
{
    // The station is read from the line, not the model, because the model gets the typed value
    // only in UpdateData. A reference without a height there answers NaN, which is shown as 0.
    const double height = m_controller->DesignHeightAt(ABL::ValueOf(m_station));
    ABL::ShowValue(m_height, std::isnan(height) ? 0.0 : height);
}

void StakeOffsetDialogC::OnStationChanged(unsigned short event, unsigned long /*line*/)
{
    if (event == ENTRY_LINE_CHANGED && m_height != nullptr && m_controller->IsHeightFollowing()) {
        ShowFollowedHeight();
    }
}

// Ends the following of the reference for this showing of the page. It relies on the event
// standing for the user's own input: if filling the line from ShowFollowedHeight raised it too,
// the first new station would end the following.
void StakeOffsetDialogC::OnHeightChanged(unsigned short event, unsigned long /*line*/)
{
    if (event == ENTRY_LINE_CHANGED) {
        m_controller->SetHeightEdited();
    }
}

void StakeOffsetDialogC::UpdateData()
{
    auto* part = dynamic_cast<StakeoutModelC*>(GetModel());
    if (part == nullptr || m_offset == nullptr) {
        return;
    }
    bool changed = takeEntry(m_offset, *part, &StakeoutModelC::GetOffset, &StakeoutModelC::SetOffset);
    // The |= keeps every line being read; a short-circuiting || would skip the station and height
    // as soon as the offset had changed.
    changed |= takeEntry(m_station, *part, &StakeoutModelC::GetStation, &StakeoutModelC::SetStation);
    if (m_height != nullptr) {
        const bool design = part->GetRefLineModel()->GetConfiguration()->GetEditHeight() == STO::YES;
        if (design) {
            changed |= takeEntry(m_height, *part, &StakeoutModelC::GetDesignHeight, &StakeoutModelC::SetDesignHeight);
        } else {
            changed |= takeEntry(m_height, *part, &StakeoutModelC::GetHeightDifference,
                                 &StakeoutModelC::SetHeightDifference);
        }
    }
    // Set on each call, changed or not: an emptied height line keeps the old number in the model,
    // and this flag tells that it was not given.
    part->SetHeightGiven(m_height != nullptr && !m_height->IsEmpty());
    if (changed) {
        // The modified mark is what OnF1Pressed looks at to decide whether the entries are stored.
        GetModel()->Modified(true);
    }
    GUI::StandardDialogC::UpdateData();
}

StakeOffsetControllerC::StakeOffsetControllerC(GUI::ApplicationC* application, GUI::ModelC* model)
{
    const long app = application != nullptr ? application->GetTxtApplicationId() : RefLineApplC::APPLICATION_NUMBER;
    // Has to come before the page is made, since the page's constructor reads the text application
    // id from this controller.
    SetTxtApplicationId(app);
    (void)SetModel(model); // a controller takes any model
    m_ids = std::make_unique<ABL::IdGeneratorC>(0, dynamic_cast<ABL::SurveyModelC*>(model), nullptr);
    if (AddDialog(DLG_ENTRY, new StakeOffsetDialogC(this, model))) {
        (void)SetActiveDialog(DLG_ENTRY, false); // added just above
    }
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(app, TOK_ENTRY_KEY_CONT, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, GUI::FKDef(app, TOK_ENTRY_KEY_BACK, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, GUI::FKDef(app, TOK_ENTRY_KEY_SURVEY, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(app, TOK_ENTRY_KEY_CONFIG, GUI::FKDef::FLAG_ENABLED, this));
}

StakeOffsetControllerC::~StakeOffsetControllerC() = default;

ABL::SurveyModelC* StakeOffsetControllerC::Survey() const
{
    return dynamic_cast<ABL::SurveyModelC*>(GetModel());
}

double StakeOffsetControllerC::DesignHeightAt(double station) const
{
    const StakeoutModelC* part = Part();
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    // NaN stands for "no height", so a caller has to test with std::isnan; a comparison with NaN
    // would not find it.
    return reference != nullptr ? reference->GetReferenceHeight(station) : std::nan("");
}

void StakeOffsetControllerC::OnInitController()
{
    GUI::ControllerC::OnInitController();
    if (StakeoutModelC* part = Part()) {
        const StakeEntriesT kept = LoadStakeEntries();
        part->SetOffset(kept.offset);
        part->SetStation(kept.station);
        part->SetHeightDifference(kept.heightDifference);
        part->SetDesignHeight(kept.designHeight);
        m_heightFollows = kept.heightFollows;
        // The task is kept beside the values so that OnControllerActivated can tell whether they
        // belong to the present one.
        m_task = kept.task;
    }
    m_ids->GenerateFirstPointId();
}

// Writes what the model holds, not what the lines show, so typed values are included only after
// UpdateData.
void StakeOffsetControllerC::StoreEntries()
{
    const StakeoutModelC* part = Part();
    // The entries only make the next use convenient: the step goes on
    // whatever the store answers.
    (void)StoreStakeEntries({part->GetOffset(), part->GetStation(), part->GetHeightDifference(),
                             part->GetDesignHeight(), m_heightFollows, m_task});
}

void StakeOffsetControllerC::OnControllerActivated()
{
    m_heightEdited = false;
    m_heightFollows = true;
    StakeoutModelC* part = Part();
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    // Entries kept for task 1 mean nothing on the reference of task 2: all four values go back to
    // 0.
    if (reference != nullptr && reference->GetTask() != m_task) {
        m_task = reference->GetTask();
        part->SetOffset(0.0);
        part->SetStation(0.0);
        part->SetHeightDifference(0.0);
        part->SetDesignHeight(0.0);
        // Stored at once, so that the archive matches the new task even when the user leaves
        // without CONT.
        StoreEntries();
    }
    m_ids->UpdateModel();
    LabelPointIdMode();
    GUI::ControllerC::OnControllerActivated();
}

void StakeOffsetControllerC::LabelPointIdMode()
{
    const ABL::SurveyModelC* survey = Survey();
    const bool running = survey != nullptr && survey->GetPointIdMode() == 1;
    // The label's text comes from application 0, not from this application's own texts as with the
    // other keys.
    SetFunctionKey(GUI::FK_SHF5,
                   GUI::FKDef(0, running ? TOK_ID_MODE_RUNNING : TOK_ID_MODE_OTHER, GUI::FKDef::FLAG_ENABLED, this));
}

// The order matters: the id is settled first, then the lines go into the model, then the entries
// are stored and the step closes.
void StakeOffsetControllerC::OnF1Pressed()
{
    (void)m_ids->GenerateNextPointIdBeforeStore(nullptr); // without an id to go from the check below asks
    ABL::SurveyModelC* survey = Survey();
    if (survey == nullptr || survey->GetPointId().IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, TOK_POINT_ID))); // a notice
        // The focus goes to the id line when the page has one, and the step stays open with none
        // of the lines taken over.
        if (auto* dialog = dynamic_cast<StakeOffsetDialogC*>(GetDialog(DLG_ENTRY));
            dialog != nullptr && dialog->GetPointIdLine() != nullptr) {
            (void)dialog->SetFocusCtrl(dialog->GetPointIdLine());
        }
        return;
    }
    if (GUI::BaseDialogC* dialog = GetDialog(DLG_ENTRY)) {
        // Must run before the IsModified test below, because it is what marks the model as
        // modified.
        dialog->UpdateData();
    }
    if (auto* stakeout = dynamic_cast<STO::StakeoutModelC*>(GetModel())) {
        stakeout->SetStakePtId(survey->GetPointId());
    }
    // A typed height is noted in the kept flag before StoreEntries writes that flag.
    if (m_heightEdited) {
        m_heightFollows = false;
    }
    if (GetModel()->IsModified()) {
        // Cleared so that a later CONT without a new change does not store again.
        GetModel()->Modified(false);
        StoreEntries();
    }
    (void)Close(GUI::EC_KEY_CONT, false); // a shown step closes
}

void StakeOffsetControllerC::OnF4Pressed()
{
    (void)Close(CODE_BACK, false); // a shown step closes
}

void StakeOffsetControllerC::OnF5Pressed()
{
    (void)Close(CODE_TO_SURVEY, false); // a shown step closes
}

void StakeOffsetControllerC::OnSHF2Pressed()
{
    const StakeoutModelC* part = Part();
    auto* application = dynamic_cast<RefLineApplC*>(GetAppBaseHost());
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    // The settings controller is made on the first press and used again while it stays attached
    // under its id.
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr && application != nullptr && reference != nullptr) {
        GUI::ControllerC* config = application->CreateConfigController(reference->GetConfiguration(), false);
        // A refused controller still belongs to this method and is deleted; an accepted one is
        // left to its new parent.
        if (config != nullptr && !AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
        }
    }
    // None made: nothing to show. The settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void StakeOffsetControllerC::OnSHF5Pressed()
{
    (void)m_ids->TogglePointIdMode(); // a generator that cannot toggle keeps its mode
    // The key's label names the mode, so it is set anew after the toggle, and the desktop is then
    // told to update the keys it shows.
    LabelPointIdMode();
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

} // namespace REF

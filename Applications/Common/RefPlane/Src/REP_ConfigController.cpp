/*
 * Holds the settings of the plane application, loads and saves them through an archive, and lets
 * the user edit them on a tabbed page. ConfigControllerC makes the ConfigModelC and loads it
 * before any page exists. ParamsDialogC copies the model into its lines in RefreshControls and the
 * lines back into the model in UpdateData. UpdateModel and ReadModel connect the archive to the
 * model's Read and Write, which must go through the fields in the same order.
 */
#include "REP_ConfigController.h"

#include "REP_Texts.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_TabbedDialog.h"

namespace REP {

namespace {

constexpr unsigned short CFG_TAB_PARAMS = 2;
constexpr unsigned short CFG_LIMITS = 4;
constexpr unsigned short CFG_LIMIT = 5;
constexpr unsigned short CFG_SECOND_LIMIT = 6;
constexpr unsigned short CFG_TITLE = 31;
constexpr unsigned short CFG_HELP = 32;
constexpr unsigned short CFG_SLICE_MODE = 131;
constexpr unsigned short CFG_SLICE_WIDTH = 132;
constexpr unsigned short CFG_STANDARD = 133;
constexpr unsigned short CFG_USER = 134;
constexpr unsigned short CFG_TAB_LOG = 7487;
constexpr short CFG_COLON_POSITION = 150; // pixels: room for the longest label
// The upper bound of the slice width as well as of both limits, since all three lines come from
// distanceLine.
constexpr double LIMIT_MAX = 100.0;
// Keeps the slice width above zero, while the limits may be 0.
constexpr double SLICE_MIN = 0.001;

GUI::ComboLineCtrlC* distanceLine(long id, unsigned short label, double minimum)
{
    GUI::ComboLineCtrlC* line =
        ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, minimum, LIMIT_MAX, -1);
    // Names TXT::APP as the source of the label, which the call above is not told.
    line->SetTextTok(label, TXT::APP);
    return line;
}

} // namespace

// Key, version and application number are set here because the controller loads the record right
// after making the model.
ConfigModelC::ConfigModelC()
{
    SetConfigKey(CONFIG_KEY);
    SetConfigVersionNumber(CONFIG_VERSION);
    SetApplicationNumber(APPLICATION_NUMBER);
    SetAppName(APP_NAME_TOKEN);
}

void ConfigModelC::Read(CPI::ArchiveC* archive)
{
    // A null archive means that there is no stored record: every setting gets its default, and
    // nothing is read.
    if (archive == nullptr) {
        SetDisplayMask(StringC());
        m_flag = false;
        m_limit = DEFAULT_LIMIT;
        m_secondLimit = DEFAULT_LIMIT;
        m_sliceMode = 0;
        m_sliceWidth = DEFAULT_SLICE_WIDTH;
        return;
    }
    // MAX_READ_STRING is divided by the size of a character, so it counts bytes: 256 would give
    // room for 128 characters. Zero-filled, so the text is empty if nothing is read into it.
    char16_t mask[CPI::ArchiveC::MAX_READ_STRING / sizeof(char16_t)] = {};
    *archive >> mask;
    SetDisplayMask(StringC(mask));
    *archive >> m_flag >> m_limit >> m_secondLimit >> m_sliceMode >> m_sliceWidth;
}

void ConfigModelC::Write(CPI::ArchiveC& archive) const
{
    // The same order as in Read; a field added or moved in one must be changed in the other. The
    // second limit is written even where the dialog shows no line for it.
    archive << GetDisplayMask().c_str() << m_flag << m_limit << m_secondLimit << m_sliceMode << m_sliceWidth;
}

ParamsDialogC::ParamsDialogC(ConfigModelC* model)
    : m_modeObserver(&ParamsDialogC::OnModeChanged, this),
      m_mask(new ABL::DisplayMaskCtrlC(model)),
      m_limit(distanceLine(LINE_LIMIT, CFG_LIMIT, 0.0)),
      m_mode(ABL::NewChoiceLine(LINE_SLICE_MODE, CFG_SLICE_MODE, {{CFG_STANDARD, 0}, {CFG_USER, 1}}, TXT::APP)),
      m_width(distanceLine(LINE_SLICE_WIDTH, CFG_SLICE_WIDTH, SLICE_MIN))
{
    (void)SetModel(model); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(CFG_HELP);
    SetColonPosLong(CFG_COLON_POSITION);
    m_mask->SetId(LINE_MASK);
    m_mode->SetTextTok(CFG_SLICE_MODE, TXT::APP);
    // New lines of this page: never refused.
    (void)AddCtrl(m_mask);
    (void)InsertEmptyLine();
    auto* heading = new GUI::TextCtrlC;
    heading->SetTextTok(CFG_LIMITS, TXT::APP);
    (void)heading->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    (void)AddCtrl(heading);
    (void)AddCtrl(m_limit);
    // The second limit's line exists only for instrument type 0, so the other methods test
    // m_secondLimit for null before using it.
    if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() == 0) {
        m_secondLimit = distanceLine(LINE_SECOND_LIMIT, CFG_SECOND_LIMIT, 0.0);
        (void)AddCtrl(m_secondLimit);
    }
    (void)InsertEmptyLine();
    (void)AddCtrl(m_mode);
    (void)AddCtrl(m_width);
    m_modeObserver.Attach(m_mode->GetSubject());
}

// Gives null for the second limit when that line was not made, and for a value outside the
// enumeration, so callers have to check.
GUI::ComboLineCtrlC* ParamsDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_MASK: return m_mask;
    case LINE_LIMIT: return m_limit;
    case LINE_SECOND_LIMIT: return m_secondLimit;
    case LINE_SLICE_MODE: return m_mode;
    case LINE_SLICE_WIDTH: return m_width;
    }
    return nullptr;
}

void ParamsDialogC::RefreshControls()
{
    if (const ConfigModelC* model = Model()) {
        m_mask->SetDisplayMask(model->GetDisplayMask());
        ABL::ShowValue(m_limit, model->GetDistanceLimit());
        if (m_secondLimit != nullptr) {
            ABL::ShowValue(m_secondLimit, model->GetSecondLimit());
        }
        ABL::ShowValue(m_width, model->GetSliceWidth());
        ABL::SelectChoice(m_mode, model->GetSliceWidthMode());
        // Called by hand so that the width line is enabled or disabled to suit the loaded mode,
        // even if selecting the choice raises no event.
        OnModeChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_SLICE_MODE);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ParamsDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    model->SetDisplayMask(m_mask->GetSelectedDisplayMask());
    model->SetDistanceLimit(ABL::ValueOf(m_limit));
    // Without this line the model keeps the second limit it was loaded with.
    if (m_secondLimit != nullptr) {
        model->SetSecondLimit(ABL::ValueOf(m_secondLimit));
    }
    model->SetSliceWidthMode(ABL::SelectedChoice(m_mode));
    // Taken in either mode, so the width is kept while the standard mode disables its line.
    model->SetSliceWidth(ABL::ValueOf(m_width));
    model->Modified(true);
}

void ParamsDialogC::OnModeChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const long mode = ABL::SelectedChoice(m_mode);
    // Mode 0 locks the width line and mode 1 opens it; with any other result the line stays as it
    // is. Its value is not changed.
    if (mode == 0 || mode == 1) {
        (void)m_width->SetCtrlState(mode == 0 ? GUI::BaseCtrlC::CS_Disabled : GUI::BaseCtrlC::CS_ReadWrite); // valid
    }
}

// The model has to be set before loading, since UpdateModel fills the one GetConfigModel returns
// and does nothing without it.
ConfigControllerC::ConfigControllerC() : ABL::AppConfigControllerC(ConfigModelC::APPLICATION_NUMBER)
{
    auto* model = new ConfigModelC;
    (void)SetModel(model); // a settings model: taken
    (void)LoadConfigData(); // no record is no failure: the defaults are in place
}

// Builds both pages on the model made in the constructor, and only then lets the base class
// initialise.
void ConfigControllerC::OnInitController()
{
    auto* tabs = new GUI::TabbedDialogC;
    tabs->SetTxtApplicationId(TXT::APP);
    tabs->SetTitleTok(CFG_TITLE);
    m_params = new ParamsDialogC(GetConfigModel());
    // New pages of their own: never refused.
    (void)tabs->AddPage(m_params, CFG_TAB_PARAMS);
    (void)tabs->AddPage(new ABL::AppConfigLogPageC(GetConfigModel()), CFG_TAB_LOG);
    if (AddDialog(DLG_PAGES, tabs)) {
        (void)SetActiveDialog(DLG_PAGES, false); // added just above
    }
    ABL::AppConfigControllerC::OnInitController();
}

void ConfigControllerC::OnControllerActivated()
{
    (void)LoadConfigData(); // every visit shows the stored values
    // The page is made in OnInitController; until then only the model is loaded and there are no
    // lines to refresh.
    if (m_params != nullptr) {
        m_params->RefreshControls();
    }
    ABL::AppConfigControllerC::OnControllerActivated();
}

// Moves data from the archive into the model. A null archive is passed on, because Read answers it
// with the defaults.
void ConfigControllerC::UpdateModel(unsigned long /*part*/, CPI::ArchiveC* archive)
{
    if (ConfigModelC* model = GetConfigModel()) {
        model->Read(archive);
    }
}

// The opposite direction, despite its name: writes the model out to the archive. Here a null
// archive ends the call, as Write needs a real one.
void ConfigControllerC::ReadModel(unsigned long /*part*/, CPI::ArchiveC* archive)
{
    if (const ConfigModelC* model = GetConfigModel(); model != nullptr && archive != nullptr) {
        model->Write(*archive);
    }
}

} // namespace REP

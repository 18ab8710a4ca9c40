/*
 * Lets the user configure, start, stop and clear the raw-data ring buffers one at a time. The
 * model holds the stored item and the selected buffer number; the dialog works on its own edit
 * copy, which it fills from the model and shows line by line. Edits go back the same way: lines
 * into the edit copy, edit copy into the model, and the controller then saves the model. The
 * selected number lives in the model alone, so lines must be read back before it changes. The
 * dialog also sets the controller's F3 and F4 keys to suit the buffer's state.
 */
#include "GBL_ConfigRingBuffer.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"

namespace GBL {

namespace {

using BufferT = QCF::RawDataRingBufferConfigC::RingBuffConfigDataT;

constexpr unsigned short CONFIG_RING_BUFFER_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_RING_BUFFER_TOK_TITLE = 4386;
constexpr unsigned short CONFIG_RING_BUFFER_TOK_HELP = 4385;
constexpr unsigned short P_BUFFER_NO_TOK = 4383;
constexpr unsigned short P_PROMPT_STATUS_TOK = 4367;
constexpr unsigned short P_RINGBUF_CONFIG_TOK = 8234;
constexpr unsigned short P_LOG_RATE_TOK = 4384;
constexpr unsigned short P_DYNAMICS_TOK = 4372;
constexpr unsigned short P_DEVICE_TOK = 7551;
constexpr unsigned short P_DATA_INTERVAL_TOK = 4381;
constexpr unsigned short P_RINGBUF_FILE_LEN_TOK = 8235;
constexpr unsigned short P_RINGBUF_NO_FILES_TOK = 8236;
constexpr unsigned short V_ACTIVE_TOK = 4382;
constexpr unsigned short V_INACTIVE_TOK = 4380;
constexpr unsigned short TOK_CF_CARD = 4370;
constexpr unsigned short TOK_INTERNAL_MEMORY = 4511;
// Exclusive bound: the input line accepts 1 to 59, which also fits the uint8_t that holds the
// number of files.
constexpr long MAX_OF_RINGBUFFER_FILES = 60;
// "The logged files could not be deleted": the toolkit has no token for it.
constexpr char16_t FILES_NOT_DELETED[] = u"The logged files could not be deleted";

// The ids are the values stored in continueFlag, so a selection is written to the buffer without
// translation.
constexpr ABL::ChoiceItemsT KINDS = {{8237, ConfigRingBufferDlgC::KIND_DATA_INTERVAL},
                                     {8238, ConfigRingBufferDlgC::KIND_FILES}};
// Rates: the id is the rate in units of 10 ms.
constexpr uint32_t MS_PER_RATE_ID = 10;
// Id 5 stands for 50 ms and id 30000 for 300,000 ms, that is five minutes. A new entry needs a
// rate that is a multiple of 10 ms, or the division on refresh would not give its id back.
constexpr ABL::ChoiceItemsT CONFIG_RING_BUFFER_RATES = {{7809, 5},     {7810, 10},    {7811, 20},    {7814, 50},    {7813, 100},
                                     {7812, 200},   {7817, 300},   {7816, 400},   {7815, 500},   {7818, 600},
                                     {7819, 1000},  {7311, 1200},  {7821, 1500},  {7820, 2000},  {7822, 3000},
                                     {7823, 6000},  {7314, 12000}, {7312, 18000}, {5851, 24000}, {7313, 30000}};
constexpr ABL::ChoiceItemsT DYNAMICS = {{8041, 0}, {8042, 1}};
// Data intervals: the id is the interval in units of 10 minutes.
constexpr uint32_t CONFIG_RING_BUFFER_MS_PER_INTERVAL_ID = 600000;
// Id 6 is one hour, 144 one day and 4032 is 28 days. The largest gives 2,419,200,000 ms, which
// fits an unsigned 32-bit value but not a signed one, so the products are computed as uint32_t.
constexpr ABL::ChoiceItemsT DATA_INTERVALS = {
    {8059, 1},   {8060, 3},   {8061, 6},   {8062, 12},  {8063, 18},   {8066, 36},   {8064, 72},   {8067, 144}, {8068, 288},
    {4379, 432}, {4378, 576}, {4376, 720}, {4377, 864}, {4374, 1008}, {4375, 2016}, {4373, 3024}, {4371, 4032}};
// File lengths: the id is the length in minutes.
constexpr uint32_t CONFIG_RING_BUFFER_MS_PER_MINUTE = 60000;
// Several text tokens are shared with the data intervals but their ids are not: token 8059 means
// ten minutes in both tables, as id 1 there and id 10 here. The two tables can't be exchanged.
constexpr ABL::ChoiceItemsT FILE_LENGTHS = {{4509, 1},  {4508, 5},   {8059, 10},  {8060, 30},  {8061, 60},
                                            {8062, 120}, {8063, 180}, {8066, 360}, {8064, 720}, {8065, 1440}};

// Null when there is no hardware controller, so callers have to test the result.
BSS::HAL::MemDeviceControllerC* memoryDevices()
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    return hardware != nullptr ? hardware->getMemDeviceController() : nullptr;
}

// Without a device controller each device counts as unavailable, which hides internal memory and
// makes a start on the CF card ask for one.
bool isAvailable(BSS::HAL::MemDeviceType device)
{
    const BSS::HAL::MemDeviceControllerC* devices = memoryDevices();
    return devices != nullptr && devices->isAvailable(device);
}

void setState(GUI::BaseCtrlC* line, GUI::BaseCtrlC::CtrlStateT state)
{
    (void)line->SetCtrlState(state); // a valid state: never refused
}

// Picks the entry by its id, not by its position in the list.
void select(GUI::ComboLineCtrlC* line, long id)
{
    (void)Expect(line->GetComboBoxCtrl()->SetSelectedId(id), __FILE__, __LINE__, "poCombo->SetSelectedId( lId )");
}

// Whether the settings that decide a buffer's files differ.
bool filesDiffer(const BufferT& edited, const BufferT& stored)
{
    // These three settings count for both kinds. A stored rate of 1000 ms against an edited 500 ms
    // is enough to make the files differ.
    const bool common = edited.staticRate != stored.staticRate || edited.dynamicMode != stored.dynamicMode ||
                        edited.storageMedium != stored.storageMedium;
    // The edited kind decides which limits are compared as well: with a data interval, a different
    // number of files does not matter. A kind outside the two known ones reports no difference,
    // whatever the common settings say.
    switch (edited.continueFlag) {
    case ConfigRingBufferDlgC::KIND_DATA_INTERVAL: return common || edited.dataIntervalTime != stored.dataIntervalTime;
    case ConfigRingBufferDlgC::KIND_FILES:
        return common || edited.fileSplitTime != stored.fileSplitTime || edited.numberOfFiles != stored.numberOfFiles;
    default: return false;
    }
}

} // namespace

// ----- model -----

bool ConfigRingBufferModelC::LoadConfigData() { return m_oConfig.get(GetConfigSetProxy()) == CPI::RC_OK; }

bool ConfigRingBufferModelC::StoreConfigData() { return m_oConfig.activate(GetConfigSetProxy(), true) == CPI::RC_OK; }

// ----- dialog -----

ConfigRingBufferDlgC::ConfigRingBufferDlgC(ConfigRingBufferModelC* model, GUI::FunctionKeyEventI* keys)
    : m_poKeys(keys),
      m_poBufferNoCtrl(ABL::NewChoiceLine(LINE_BUFFER_NO, P_BUFFER_NO_TOK, {})),
      m_poStatusCtrl(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_poConfigCtrl(ABL::NewChoiceLine(LINE_KIND, P_RINGBUF_CONFIG_TOK, KINDS)),
      m_poLogRateCtrl(ABL::NewChoiceLine(LINE_RATE, P_LOG_RATE_TOK, CONFIG_RING_BUFFER_RATES)),
      m_poDynamicsCtrl(ABL::NewChoiceLine(LINE_DYNAMICS, P_DYNAMICS_TOK, DYNAMICS)),
      m_poDeviceCtrl(ABL::NewChoiceLine(LINE_DEVICE, P_DEVICE_TOK, {{TOK_CF_CARD, BSS::HAL::MEM_CFCARD}})),
      m_poDataIntervalCtrl(ABL::NewChoiceLine(LINE_DATA_INTERVAL, P_DATA_INTERVAL_TOK, DATA_INTERVALS)),
      m_poFileLengthCtrl(ABL::NewChoiceLine(LINE_FILE_LENGTH, P_RINGBUF_FILE_LEN_TOK, FILE_LENGTHS)),
      m_poNoOfFilesCtrl(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Integer)),
      m_bufferNoObserver(&ConfigRingBufferDlgC::OnBufferNoChanged, this),
      m_configObserver(&ConfigRingBufferDlgC::OnConfigurationChanged, this)
{
    SetCaptionTok(CONFIG_RING_BUFFER_TOK_CAPTION);
    SetTitleTok(CONFIG_RING_BUFFER_TOK_TITLE);
    SetHelpTok(CONFIG_RING_BUFFER_TOK_HELP);
    // The id equals the buffer number, so the selected id can be handed to the model as it is.
    for (long buffer = 0; buffer < static_cast<long>(QCF::RawDataRingBufferConfigC::BUFFERS); ++buffer) {
        StringC text;
        (void)text.Format(u"%ld", buffer);
        (void)m_poBufferNoCtrl->GetComboBoxCtrl()->AddItemStr(text, buffer); // the ids differ: never refused
    }
    m_poStatusCtrl->SetId(LINE_STATUS);
    m_poStatusCtrl->SetTextTok(P_PROMPT_STATUS_TOK);
    setState(m_poStatusCtrl, GUI::BaseCtrlC::CS_FocusUnable);
    // The CF card is offered in any case, internal memory only on hardware that has it. This is
    // decided once, when the page is built.
    if (isAvailable(BSS::HAL::MEM_INTERNAL)) {
        (void)m_poDeviceCtrl->GetComboBoxCtrl()->AddItemTok(TOK_INTERNAL_MEMORY, 0, BSS::HAL::MEM_INTERNAL); // new id
    }
    m_poNoOfFilesCtrl->SetId(LINE_NO_OF_FILES);
    m_poNoOfFilesCtrl->SetTextTok(P_RINGBUF_NO_FILES_TOK);
    m_poNoOfFilesCtrl->GetValueInputCtrl()->SetRangeStd(1, MAX_OF_RINGBUFFER_FILES - 1);
    m_poNoOfFilesCtrl->GetValueInputCtrl()->SetValueStd(1);
    (void)AddCtrl(m_poBufferNoCtrl); // a new line with an id of its own: never refused
    (void)InsertEmptyLine();
    // The data interval, file length and number of files lines are left out here.
    // RefreshBufferControls adds them when the buffer's kind needs them.
    for (GUI::ComboLineCtrlC* line : {m_poStatusCtrl, m_poConfigCtrl, m_poLogRateCtrl, m_poDynamicsCtrl, m_poDeviceCtrl}) {
        (void)AddCtrl(line); // as above
    }
    // Attached after the buffer numbers are filled in, so that filling the list can't reach the
    // handlers.
    m_bufferNoObserver.Attach(m_poBufferNoCtrl->GetComboBoxCtrl()->GetSubject());
    m_configObserver.Attach(m_poConfigCtrl->GetComboBoxCtrl()->GetSubject());
    (void)SetModel(model); // a page takes any model
}

ConfigRingBufferDlgC::~ConfigRingBufferDlgC()
{
    // Detached first, so that removing and deleting lines below can't call back into a dialog that
    // is being destroyed.
    m_bufferNoObserver.Detach();
    m_configObserver.Detach();
    // These lines may be outside the dialog at this moment, so the destructor deletes them itself.
    // Each is taken out of the dialog before its delete, or the dialog would be left with a
    // pointer to a deleted line.
    for (GUI::ComboLineCtrlC* line : {m_poDataIntervalCtrl, m_poFileLengthCtrl, m_poNoOfFilesCtrl}) {
        ShowKindLine(line, false);
        delete line;
    }
}

// Gives an index that is valid for getBuffer and setBuffer: without a model, or with a number
// below zero or past the last buffer, it falls back to buffer 0.
unsigned ConfigRingBufferDlgC::Selected() const
{
    const ConfigRingBufferModelC* model = Model();
    const short buffer = model != nullptr ? model->GetSelectedBuffer() : 0;
    return buffer >= 0 && buffer < static_cast<short>(QCF::RawDataRingBufferConfigC::BUFFERS)
               ? static_cast<unsigned>(buffer)
               : 0;
}

// Compares the wanted state with the present one, so repeated calls with the same value do
// nothing. The refresh relies on this, as it calls it for each kind line every time.
void ConfigRingBufferDlgC::ShowKindLine(GUI::ComboLineCtrlC* line, bool shown)
{
    if (shown && !line->IsAdded()) {
        (void)AddCtrl(line); // a line of its own id, not in the dialog: never refused
    } else if (!shown && line->IsAdded()) {
        (void)RemoveCtrl(line); // in this dialog: never refused
    }
}

// Replaces the whole edit copy with the model's configuration, so edits not yet passed on by
// UpdateData are lost. Without a model the edit copy stays and is shown as it is.
void ConfigRingBufferDlgC::RefreshControls()
{
    if (const ConfigRingBufferModelC* model = Model()) {
        m_oConfigEdit = model->GetConfig();
        select(m_poBufferNoCtrl, static_cast<long>(Selected()));
    }
    RefreshBufferControls();
    GUI::StandardDialogC::RefreshControls();
}

// Shows the selected buffer from the edit copy without reading the model's configuration, so edits
// made to other buffers survive a change of buffer or kind.
void ConfigRingBufferDlgC::RefreshBufferControls()
{
    const unsigned selected = Selected();
    BufferT buffer = m_oConfigEdit.getBuffer(selected);
    m_poStatusCtrl->GetStringInputCtrl()->SetValueStr(StringC(0, buffer.on ? V_ACTIVE_TOK : V_INACTIVE_TOK));
    select(m_poConfigCtrl, buffer.continueFlag);
    // Integer division turns milliseconds back into a table id: 1000 ms gives id 100.
    select(m_poLogRateCtrl, static_cast<long>(buffer.staticRate / MS_PER_RATE_ID));
    select(m_poDynamicsCtrl, buffer.dynamicMode ? 1 : 0);
    select(m_poDeviceCtrl, buffer.storageMedium);
    const bool dataInterval = buffer.continueFlag == KIND_DATA_INTERVAL;
    const bool files = buffer.continueFlag == KIND_FILES;
    // Data interval and file lines exclude each other; a kind that is neither hides all three.
    ShowKindLine(m_poDataIntervalCtrl, dataInterval);
    ShowKindLine(m_poFileLengthCtrl, files);
    ShowKindLine(m_poNoOfFilesCtrl, files);
    if (dataInterval) {
        select(m_poDataIntervalCtrl, static_cast<long>(buffer.dataIntervalTime.getMilliseconds() / CONFIG_RING_BUFFER_MS_PER_INTERVAL_ID));
    }
    if (files) {
        uint32_t minutes = buffer.fileSplitTime.getMilliseconds() / CONFIG_RING_BUFFER_MS_PER_MINUTE;
        // A stored length under one minute, such as 30,000 ms, divides to 0, which the table
        // lacks. It is raised to one minute and written back to the edit copy, because the buffer
        // here is a local copy and the data should match what the line shows.
        if (minutes == 0) {
            minutes = 1;
            buffer.fileSplitTime = BSS::TIM::GpsC(buffer.fileSplitTime.getWeek(), CONFIG_RING_BUFFER_MS_PER_MINUTE);
            m_oConfigEdit.setBuffer(selected, buffer);
        }
        select(m_poFileLengthCtrl, static_cast<long>(minutes));
        m_poNoOfFilesCtrl->GetValueInputCtrl()->SetValueStd(buffer.numberOfFiles);
    }
    const GUI::BaseCtrlC::CtrlStateT state = buffer.on ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_ReadWrite;
    // Lines that are hidden now get the state too, so they have the right one when a change of
    // kind brings them in.
    for (GUI::ComboLineCtrlC* line : {m_poConfigCtrl, m_poLogRateCtrl, m_poDynamicsCtrl, m_poDataIntervalCtrl,
                                      m_poFileLengthCtrl, m_poNoOfFilesCtrl}) {
        setState(line, state);
    }
    // Without internal memory the CF card is the single choice, so the line can't be edited even
    // while the buffer is stopped.
    setState(m_poDeviceCtrl, isAvailable(BSS::HAL::MEM_INTERNAL) ? state : GUI::BaseCtrlC::CS_FocusUnable);
    if (m_poKeys != nullptr) {
        if (buffer.on) {
            // F4 is hidden while the buffer runs, so the key does not offer to delete files that
            // are being logged.
            m_poKeys->SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_STOP));
            m_poKeys->HideFunctionKey(GUI::FK_F4);
        } else {
            // The selected buffer is known to be off here, so including it in the loop changes
            // nothing. With buffer 3 shown and buffer 7 active, F3 appears without the enabled
            // flag.
            bool otherActive = false;
            for (unsigned other = 0; other < QCF::RawDataRingBufferConfigC::BUFFERS; ++other) {
                otherActive = otherActive || m_oConfigEdit.getBuffer(other).on;
            }
            m_poKeys->SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_START, otherActive ? 0 : FKDef::FLAG_ENABLED, nullptr));
            m_poKeys->SetFunctionKey(GUI::FK_F4, FKDef(0, TOK_DELETE));
        }
    }
}

// Starts from the buffer in the edit copy and overwrites just what the lines supply, so its on
// state and kind are kept. The kind is set by OnConfigurationChanged alone.
void ConfigRingBufferDlgC::UpdateBufferData()
{
    const unsigned selected = Selected();
    BufferT buffer = m_oConfigEdit.getBuffer(selected);
    const long rate = ABL::SelectedChoice(m_poLogRateCtrl);
    // A result of zero or below is no usable rate and leaves the stored one. Otherwise id 5
    // becomes 50 ms, and the kinematic rate follows the static one because the page has a single
    // rate line.
    if (rate > 0) {
        buffer.staticRate = static_cast<uint32_t>(rate) * MS_PER_RATE_ID;
        buffer.kinematicRate = buffer.staticRate;
    }
    buffer.dynamicMode = ABL::SelectedChoice(m_poDynamicsCtrl) != 0;
    const long device = ABL::SelectedChoice(m_poDeviceCtrl);
    // Zero is accepted as a device id here; a negative result keeps the stored medium.
    if (device >= 0) {
        buffer.storageMedium = static_cast<uint8_t>(device);
    }
    // Tests the kind in the edit copy, not the one on the kind line. Right after the user picks
    // another kind, these are still the lines that were shown for the old one. The week part of
    // the time is carried over unchanged.
    if (buffer.continueFlag == KIND_DATA_INTERVAL && ABL::SelectedChoice(m_poDataIntervalCtrl) > 0) {
        buffer.dataIntervalTime =
            BSS::TIM::GpsC(buffer.dataIntervalTime.getWeek(),
                           static_cast<uint32_t>(ABL::SelectedChoice(m_poDataIntervalCtrl)) * CONFIG_RING_BUFFER_MS_PER_INTERVAL_ID);
    } else if (buffer.continueFlag == KIND_FILES && ABL::SelectedChoice(m_poFileLengthCtrl) > 0) {
        buffer.fileSplitTime = BSS::TIM::GpsC(
            buffer.fileSplitTime.getWeek(), static_cast<uint32_t>(ABL::SelectedChoice(m_poFileLengthCtrl)) * CONFIG_RING_BUFFER_MS_PER_MINUTE);
        buffer.numberOfFiles = static_cast<uint8_t>(m_poNoOfFilesCtrl->GetValueInputCtrl()->GetValueStd());
    }
    m_oConfigEdit.setBuffer(selected, buffer);
}

// Reads the visible lines first, as the edit copy may lag behind them. The model is marked
// modified even when no value differs.
void ConfigRingBufferDlgC::UpdateData()
{
    ConfigRingBufferModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    UpdateBufferData();
    model->SetConfig(m_oConfigEdit);
    model->Modified(true);
}

void ConfigRingBufferDlgC::OnBufferNoChanged(unsigned short event, unsigned long)
{
    ConfigRingBufferModelC* model = Model();
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED || model == nullptr) {
        return;
    }
    // Must run before the model gets the new number: UpdateBufferData writes to the selected
    // buffer, so the other order would put the old buffer's settings into the new one.
    UpdateBufferData();
    model->SetSelectedBuffer(static_cast<short>(ABL::SelectedChoice(m_poBufferNoCtrl)));
    RefreshBufferControls();
}

void ConfigRingBufferDlgC::OnConfigurationChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED) {
        return;
    }
    // Saves the old kind's values while continueFlag still names that kind. Once the flag is
    // changed, the same call would read the lines of the new kind instead.
    UpdateBufferData();
    BufferT buffer = m_oConfigEdit.getBuffer(Selected());
    buffer.continueFlag = static_cast<uint8_t>(ABL::SelectedChoice(m_poConfigCtrl));
    m_oConfigEdit.setBuffer(Selected(), buffer);
    RefreshBufferControls();
}

// ----- controller -----

ConfigRingBufferControllerC::ConfigRingBufferControllerC()
{
    (void)SetModel(new ConfigRingBufferModelC); // a configuration model: never refused
}

void ConfigRingBufferControllerC::OnInitController()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    m_poDialog = new ConfigRingBufferDlgC(dynamic_cast<ConfigRingBufferModelC*>(GetConfigModelC()), this);
    (void)AddDialog(DLG_RING_BUFFER, m_poDialog, true); // the controller's only dialog, added once: never refused
    // Fills the lines and the F3 and F4 keys from the model before the dialog becomes active.
    m_poDialog->RefreshControls();
    (void)SetActiveDialog(DLG_RING_BUFFER, true); // added just above: never refused
}

void ConfigRingBufferControllerC::OnF1Pressed()
{
    if (m_poDialog == nullptr) {
        return;
    }
    m_poDialog->UpdateData();
    // A refused save leaves the page open with its edits, so the user can correct them or try
    // again.
    if (!SaveChanges(false)) {
        GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

bool ConfigRingBufferControllerC::AskAndDeleteFiles(unsigned buffer)
{
    // Any answer other than yes counts as no and ends without a message.
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE_FILES, 0)) != ANSWER_YES) {
        return false;
    }
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    // A missing survey controller is handled like a failed deletion, and the user sees the same
    // message.
    if (survey == nullptr || survey->deleteRingBufferFiles(static_cast<int>(buffer)) != CPI::RC_OK) {
        GUI::DesktopC::Instance()->MessageShow(StringC(FILES_NOT_DELETED));
        return false;
    }
    return true;
}

void ConfigRingBufferControllerC::OnF3Pressed()
{
    auto* model = dynamic_cast<ConfigRingBufferModelC*>(GetConfigModelC());
    if (m_poDialog == nullptr || model == nullptr) {
        return;
    }
    // Brings the lines into the model first, so a start uses the settings on the screen. They stay
    // in the model even if the user then declines the deletion.
    m_poDialog->UpdateData();
    QCF::RawDataRingBufferConfigC copy = model->GetConfig();
    const auto n = static_cast<unsigned>(model->GetSelectedBuffer());
    BufferT buffer = copy.getBuffer(n);
    if (buffer.on) {
        buffer.on = false;
    } else {
        // Read anew from the set, because the model already holds the edits and could not show
        // what the existing files were logged with.
        QCF::RawDataRingBufferConfigC last;
        (void)Expect(last.get(model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == oLastConfig.get( poModel->GetConfigSetProxy() )"); // unread: compared with defaults
        if (filesDiffer(buffer, last.getBuffer(n)) && !AskAndDeleteFiles(n)) {
            return; // nothing changed: the buffer stays stopped
        }
        buffer.on = true;
        if (buffer.storageMedium == BSS::HAL::MEM_CFCARD) {
            // Asks again until a card is found or the user gives up; another answer just repeats
            // the test. Giving up leaves the loop but not the method, so the settings are still
            // saved, with the buffer off.
            while (!isAvailable(BSS::HAL::MEM_CFCARD)) {
                if (ABL::ShowMessage(ABL::MsgDefC(MSG_NO_CF_CARD, 0)) == ANSWER_GIVE_UP) {
                    buffer.on = false;
                    break;
                }
            }
        }
    }
    copy.setBuffer(n, buffer);
    model->SetConfig(copy);
    model->Modified(true);
    // The save stands first in the condition so that it runs for a stop too. After a refused start
    // the model is read back from the set, which drops the start that was not stored.
    if (!SaveChanges(false) && buffer.on) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_SAVED, 0)); // an information: nothing to decide
        (void)model->LoadConfigData(); // unread: the page keeps what it showed
    }
    // Takes the model's state into the edit copy again and switches F3 and F4 to match the
    // buffer's new state.
    m_poDialog->RefreshControls();
}

// Leaves the configuration alone, so there is nothing to save or refresh afterwards.
void ConfigRingBufferControllerC::OnF4Pressed()
{
    auto* model = dynamic_cast<ConfigRingBufferModelC*>(GetConfigModelC());
    if (model != nullptr) {
        (void)AskAndDeleteFiles(static_cast<unsigned>(model->GetSelectedBuffer())); // shown when it failed
    }
}

} // namespace GBL

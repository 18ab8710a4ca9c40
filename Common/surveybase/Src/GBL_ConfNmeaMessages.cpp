/*
 * Edits the NMEA messages of one output on two pages, a table of messages and a settings page for
 * one of them. Data moves by copies: the output model's entry goes into the list's edit model, F3
 * passes one message on to the settings model, and F1 on either page copies the result back one
 * level. The settings page fills its lines from its model on activation and reads them back on F1,
 * while observers keep dependent lines in step. Messages are matched by type, as row ids and when
 * a copy is put back.
 */
#include "GBL_ConfNmeaMessages.h"

#include "GBL_Assert.h"
#include "Cio/Cio_Nmea/CIO_NMEA_MessageName.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>
#include <iterator>

namespace GBL {

namespace {

constexpr unsigned short CONF_NMEA_MESSAGES_TOK_CAPTION = 7546;
// The list.
constexpr unsigned short TOK_LIST_TITLE = 5879;
constexpr unsigned short TOK_LIST_HELP = 5878;
constexpr unsigned short TOK_HEAD_MESSAGE = 5877;
constexpr unsigned short TOK_HEAD_USE = 7732;
constexpr unsigned short TOK_HEAD_RATE = 5876;
constexpr unsigned short TOK_HEAD_OUTPUT = 5875;
constexpr unsigned short TOK_EDIT_KEY = 6365;
constexpr unsigned short TOK_TOGGLE_KEY = 7775;
constexpr unsigned short TOK_EPOCH = 5862;
constexpr unsigned short TOK_IMMEDIATELY = 5859;
constexpr unsigned short CONF_NMEA_MESSAGES_TOK_POINT = 5860;
// Fills the rate and output cells of a message that is switched off, and the rate cell of one sent
// by point, where no rate applies.
constexpr const char16_t* NOT_APPLICABLE = u"----";
// The settings page.
constexpr unsigned short CONF_NMEA_MESSAGES_TOK_SEND_TITLE = 5857;
constexpr unsigned short CONF_NMEA_MESSAGES_TOK_SEND_HELP = 5858;
constexpr unsigned short TOK_NMEA_MESSAGE = 5856;
constexpr unsigned short TOK_USE_MSG = 5855;
constexpr unsigned short TOK_OUTPUT = 5875;
constexpr unsigned short TOK_OUTPUT_DELAY = 7307;
constexpr unsigned short TOK_POINT_TYPE = 5844;
constexpr unsigned short CONF_NMEA_MESSAGES_TOK_RATE = 5876;
constexpr unsigned short TOK_CQ_CTRL = 7305;
constexpr unsigned short TOK_MAX_CQ = 7306;
constexpr double MAX_CQ_MIN = 0.001;
constexpr double MAX_CQ_MAX = 99.999;

// The ids are the values stored in outputTrigger, so they must fit the uint8_t that UpdateData
// casts them to.
constexpr ABL::ChoiceItemsT TRIGGERS = {{7309, ConfigNmeaMsgSendDlgC::TRIGGER_EPOCH},
                                        {7310, ConfigNmeaMsgSendDlgC::TRIGGER_IMMEDIATELY},
                                        {7308, ConfigNmeaMsgSendDlgC::TRIGGER_POINT}};
// The ids are stored in pointType as they are. Their order here is free, but renumbering them
// would change the meaning of entries already stored.
constexpr ABL::ChoiceItemsT POINT_TYPES = {{5846, 3}, {5847, 1}, {5845, 2}};
// Id 0 is the choice that locks the maximum-quality line; RefreshControlStates tests for it.
constexpr ABL::ChoiceItemsT CONF_NMEA_MESSAGES_CQ_CONTROLS = {{6637, 0}, {5849, 1}, {4099, 2}, {5848, 3}};

// The rate list: negative ids are milliseconds, positive ones seconds.
struct NmeaRateT {
    long id;
    unsigned short token;
};
// This table fills the rate line and is also what RateId checks a stored rate against, so both
// follow a change here. Ids must differ and must not be 0, which is RATE_NONE. Whole seconds need
// the positive form: an entry of -1000 would not be found, because RateId turns 1000 ms into 1.
constexpr NmeaRateT CONF_NMEA_MESSAGES_RATES[] = {{-50, 7809},  {-100, 7810}, {-200, 7811}, {-500, 7814}, {1, 7813},    {2, 7812},
                           {3, 7817},    {4, 7816},    {5, 7815},    {6, 7818},    {10, 7819},   {12, 7311},
                           {15, 7821},   {20, 7820},   {30, 7822},   {60, 7823},   {120, 7314},  {180, 7312},
                           {240, 5851},  {300, 7313},  {360, 7315},  {600, 7316},  {720, 7317},  {900, 5854},
                           {1200, 5853}, {1800, 5852}, {3600, 5850}};

void SetState(GUI::BaseCtrlC* line, GUI::BaseCtrlC::CtrlStateT state)
{
    (void)Expect(line->SetCtrlState(state), __FILE__, __LINE__, "SetCtrlState( eState )");
}

// The row is the message type given to AddRow and the column a ColumnT value; neither is a
// position in the table.
void SetCell(GUI::ListMultiColCtrlC* table, long row, long column, const StringC& text)
{
    (void)Expect(table->SetCellStr(row, column, text), __FILE__, __LINE__, "SetCellStr( lRow, lColumn, oText )");
}

} // namespace

// ----- the list -----

ConfigNmeaMessagesDlgC::ConfigNmeaMessagesDlgC(ConfigNmeaOutputModelC* model)
    : m_poListMultiCol(new GUI::ListMultiColCtrlC)
{
    SetCaptionTok(CONF_NMEA_MESSAGES_TOK_CAPTION);
    SetTitleTok(TOK_LIST_TITLE);
    SetHelpTok(TOK_LIST_HELP);
    (void)SetModel(model); // a page takes any model
    // Takes its rows from the model, so the model has to be set before this call.
    BuildTable();
    // A refused table is still ours to delete. The null pointer then makes RefreshTable and
    // GetSelectedMessage back out, so the page stays usable without a table.
    if (!Expect(AddTable(m_poListMultiCol), __FILE__, __LINE__, "AddTable( m_poListMultiCol )")) {
        delete m_poListMultiCol;
        m_poListMultiCol = nullptr;
        return;
    }
    RefreshTable();
}

// Runs once, from the constructor. It lays out the columns and adds one empty row per message of
// the model's entry; the texts come later from RefreshTable. Without a model the table gets its
// columns but no rows.
void ConfigNmeaMessagesDlgC::BuildTable()
{
    GUI::ListConfigColsC columns;
    // Distinct ids: never refused.
    (void)columns.AddCol(72, 0, NMEA_Message);
    (void)columns.AddCol(36, 2, NMEA_Use);
    (void)columns.AddCol(63, 2, NMEA_Rate);
    (void)columns.AddCol(63, 2, NMEA_Output);
    m_poListMultiCol->AddColTok(TOK_HEAD_MESSAGE, 0, NMEA_Message);
    m_poListMultiCol->AddColTok(TOK_HEAD_USE, 0, NMEA_Use);
    m_poListMultiCol->AddColTok(TOK_HEAD_RATE, 0, NMEA_Rate);
    m_poListMultiCol->AddColTok(TOK_HEAD_OUTPUT, 0, NMEA_Output);
    m_poListMultiCol->SetNoneOption(false);
    m_poListMultiCol->SetSortMode(0);
    if (const ConfigNmeaOutputModelC* model = Model()) {
        for (const QCF::NmeaMessageCfgT& message : model->GetConfig().m_aMessageCfg) {
            (void)Expect(m_poListMultiCol->AddRow(message.getType()), __FILE__, __LINE__, "AddRow( oMsg.getType() )");
        }
    }
    (void)Expect(m_poListMultiCol->SetConfig(m_poListMultiCol->AddColConfig(columns)), __FILE__, __LINE__,
                 "SetConfig( 0 )");
}

// Rewrites the cells of existing rows and adds none, so it relies on the entry holding the same
// message types that BuildTable saw.
void ConfigNmeaMessagesDlgC::RefreshTable()
{
    const ConfigNmeaOutputModelC* model = Model();
    if (model == nullptr || m_poListMultiCol == nullptr) {
        return;
    }
    for (const QCF::NmeaMessageCfgT& message : model->GetConfig().m_aMessageCfg) {
        const long row = message.getType();
        SetCell(m_poListMultiCol, row, NMEA_Message, UTL::AsciiToUnicode(CIO::NMEA::getMessageName(message.getType())));
        // A message that is off shows no rate or output, though its stored settings stay untouched
        // and reappear once it is switched on again.
        if (!message.use) {
            SetCell(m_poListMultiCol, row, NMEA_Use, StringC(0, ABL::OnOffLineCtrlC::TOK_NO));
            SetCell(m_poListMultiCol, row, NMEA_Rate, StringC(NOT_APPLICABLE));
            SetCell(m_poListMultiCol, row, NMEA_Output, StringC(NOT_APPLICABLE));
            continue;
        }
        SetCell(m_poListMultiCol, row, NMEA_Use, StringC(0, ABL::OnOffLineCtrlC::TOK_YES));
        StringC rate(NOT_APPLICABLE);
        // The stored rate is in milliseconds and shown in seconds, so 1500 appears as 1.50 even
        // though the settings page offers no such rate.
        if (message.outputTrigger != ConfigNmeaMsgSendDlgC::TRIGGER_POINT) {
            (void)rate.Format(u"%7.2f", message.rate * 0.001); // a valid format
        }
        SetCell(m_poListMultiCol, row, NMEA_Rate, rate);
        // Indexed by outputTrigger, so the order must follow TRIGGER_EPOCH 0, TRIGGER_IMMEDIATELY
        // 1 and TRIGGER_POINT 2.
        const unsigned short triggers[] = {TOK_EPOCH, TOK_IMMEDIATELY, CONF_NMEA_MESSAGES_TOK_POINT};
        // A stored trigger above 2 has no text here; the check keeps the index inside the array
        // and leaves the cell as it was.
        if (message.outputTrigger < std::size(triggers)) {
            SetCell(m_poListMultiCol, row, NMEA_Output, StringC(0, triggers[message.outputTrigger]));
        }
    }
}

// Returns 0 when the table could not be added. Callers pass the result to Find and handle a type
// that is not in the entry.
unsigned char ConfigNmeaMessagesDlgC::GetSelectedMessage() const
{
    return m_poListMultiCol != nullptr ? static_cast<unsigned char>(m_poListMultiCol->GetSelectedId()) : 0;
}

// Needs a non-null model, as it is read at once. The list page gets the private edit model, not
// the given one, so nothing reaches the output page before F1.
ConfigNmeaMessagesControllerC::ConfigNmeaMessagesControllerC(ConfigNmeaOutputModelC* model)
{
    (void)SetModel(model); // a controller takes any model
    auto* edit = new ConfigNmeaOutputModelC;
    edit->SetInterfaceType(model->GetInterfaceType());
    edit->SetConfig(model->GetConfig());
    edit->SetConfigSetProxy(model->GetConfigSetProxy());
    (void)m_oEditModelHandler.SetModel(edit); // any model
    (void)Expect(AddDialog(DLG_Main, new ConfigNmeaMessagesDlgC(edit)), __FILE__, __LINE__,
                 "AddDialog( DLG_Main, poDlg )");
}

// The result points into the given entry, so it is valid only while that entry lives and its
// message container is not changed. Callers pass a local copy and write it back through Edited.
QCF::NmeaMessageCfgT* ConfigNmeaMessagesControllerC::Find(QCF::NmeaOutConfigItemC& entry, unsigned char type)
{
    auto found = std::find_if(entry.m_aMessageCfg.begin(), entry.m_aMessageCfg.end(),
                              [&](const QCF::NmeaMessageCfgT& message) { return message.getType() == type; });
    return found != entry.m_aMessageCfg.end() ? &*found : nullptr;
}

// The common end of the list's edits. The model is set first because RefreshTable reads the entry
// from it.
void ConfigNmeaMessagesControllerC::Edited(const QCF::NmeaOutConfigItemC& entry)
{
    GetEditModel()->SetConfig(entry);
    if (ConfigNmeaMessagesDlgC* list = GetListDialog()) {
        list->RefreshTable();
    }
}

// Starts the edit afresh: the working copy is replaced by the main model's entry, so changes not
// handed over by F1 are dropped here. The function keys and the table are then set up from that
// new copy.
void ConfigNmeaMessagesControllerC::OnControllerActivated()
{
    ConfigNmeaOutputModelC* edit = GetEditModel();
    edit->SetConfig(MainModel()->GetConfig()); // what the output page holds now
    (void)SetActiveDialog(DLG_Main, false); // added at construction
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_EDIT_KEY, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(0, TOK_TOGGLE_KEY, FKDef::FLAG_ENABLED, this));
    const auto& messages = edit->GetConfig().m_aMessageCfg;
    // F4 offers to switch all on as soon as one message is off; with eleven on and one off it
    // reads "all on". It offers "all off" only when no message is off.
    const bool anyOff = std::any_of(messages.begin(), messages.end(), [](const auto& message) { return !message.use; });
    SetFunctionKey(GUI::FK_F4, FKDef(0, anyOff ? TOK_ALL_ON : TOK_ALL_OFF, FKDef::FLAG_ENABLED, this));
    if (ConfigNmeaMessagesDlgC* list = GetListDialog()) {
        list->RefreshTable();
    }
}

// The key's current text decides the direction, so the action matches what the user reads on it.
// With no F4 key defined, all messages are switched on.
void ConfigNmeaMessagesControllerC::OnF4Pressed()
{
    const FKDef* key = GetFunctionKey(GUI::FK_F4);
    const bool allOff = key != nullptr && key->usTok == TOK_ALL_OFF;
    QCF::NmeaOutConfigItemC entry = GetEditModel()->GetConfig();
    for (QCF::NmeaMessageCfgT& message : entry.m_aMessageCfg) {
        message.use = !allOff;
    }
    Edited(entry);
    // All messages now share one state, so the key offers the opposite one next time.
    SetFunctionKey(GUI::FK_F4, FKDef(0, allOff ? TOK_ALL_ON : TOK_ALL_OFF, FKDef::FLAG_ENABLED, this));
    ActivateFunctionKeys();
}

// Flips the use flag of the chosen message in a copy of the entry. If the selection matches no
// message, nothing is written and the table is not redrawn.
void ConfigNmeaMessagesControllerC::OnF5Pressed()
{
    const ConfigNmeaMessagesDlgC* list = GetListDialog();
    if (list == nullptr) {
        return;
    }
    QCF::NmeaOutConfigItemC entry = GetEditModel()->GetConfig();
    if (QCF::NmeaMessageCfgT* message = Find(entry, list->GetSelectedMessage())) {
        message->use = !message->use;
        Edited(entry);
    }
}

// Opens the settings page for the chosen message. Its controller is created on first use and kept
// for later ones, so each opening has to load the message anew.
void ConfigNmeaMessagesControllerC::OnF3Pressed()
{
    const ConfigNmeaMessagesDlgC* list = GetListDialog();
    if (list == nullptr) {
        return;
    }
    if (GetController(CTL_MessageToSend) == nullptr) {
        auto* settings = new ConfigNmeaMsgSendControllerC;
        if (!Expect(AddController(CTL_MessageToSend, settings), __FILE__, __LINE__,
                    "AddController( CTL_MessageToSend )")) {
            // A refused controller was not taken over, so it is deleted here and the list stays
            // active.
            delete settings;
            return;
        }
    }
    QCF::NmeaOutConfigItemC entry = GetEditModel()->GetConfig();
    const QCF::NmeaMessageCfgT* message = Find(entry, list->GetSelectedMessage());
    auto* settings = dynamic_cast<ConfigNmeaMsgSendControllerC*>(GetController(CTL_MessageToSend));
    if (message == nullptr || settings == nullptr) {
        return;
    }
    // The data must be in the model before the controller becomes active, because the settings
    // page fills its lines from it when activated.
    settings->GetSendModel()->SetData(*message);
    (void)SetActiveController(CTL_MessageToSend, true); // there
}

// Takes the edited message back when the settings page was closed with CONT; closing for another
// reason leaves the entry as it was.
void ConfigNmeaMessagesControllerC::OnActiveControllerClosed(long controllerId, long reason)
{
    if (controllerId != CTL_MessageToSend || reason != GUI::EC_KEY_CONT) {
        return;
    }
    const auto* settings = dynamic_cast<ConfigNmeaMsgSendControllerC*>(GetController(CTL_MessageToSend));
    if (settings == nullptr) {
        return;
    }
    const QCF::NmeaMessageCfgT& data = settings->GetSendModel()->GetData();
    QCF::NmeaOutConfigItemC entry = GetEditModel()->GetConfig();
    // Looked up by the type inside the returned data, not by the table's selection, so the result
    // goes to the message that was opened.
    if (QCF::NmeaMessageCfgT* message = Find(entry, data.getType())) {
        *message = data;
        Edited(entry);
    }
}

// Hands the whole edited entry to the output page's model. This comes before Close, so that
// whoever reacts to the closing already finds the new entry there.
void ConfigNmeaMessagesControllerC::OnF1Pressed()
{
    MainModel()->SetConfig(GetEditModel()->GetConfig());
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// ----- the settings of one message -----

ConfigNmeaMsgSendModelC::ConfigNmeaMsgSendModelC()
{
    // A starting value from the quality choices; SetData replaces it along with the rest when the
    // list hands over a message.
    m_data.coordQualityControl = 3;
}

// Turns a stored rate into a list id: 200 becomes -200 and 2000 becomes 2. The division drops any
// part of a second, so 1500 gives id 1, which is listed; converting back yields 1000, not 1500,
// and the result is RATE_NONE. A rate of 0 gives id 0, which is not listed either.
long ConfigNmeaMsgSendDlgC::RateId(uint32_t rateMs)
{
    const long id = rateMs > 999 ? static_cast<long>(rateMs / 1000) : -static_cast<long>(rateMs);
    const bool listed = std::any_of(std::begin(CONF_NMEA_MESSAGES_RATES), std::end(CONF_NMEA_MESSAGES_RATES), [&](const NmeaRateT& rate) { return rate.id == id; });
    return listed && RateMs(id) == rateMs ? id : RATE_NONE;
}

// Reverses RateId for listed ids: -50 gives 50 and 3600 gives 3600000. RATE_NONE gives 0, so
// callers check for an empty rate line first.
uint32_t ConfigNmeaMsgSendDlgC::RateMs(long id)
{
    return id < 0 ? static_cast<uint32_t>(-id) : static_cast<uint32_t>(id) * 1000;
}

// Creates all three controls that can take the fourth line, but adds just the delay control, which
// m_poLine4Ctrl names from the start. That initializer reads m_poDelayCtrl, so the delay member
// must stay declared before m_poLine4Ctrl. The use and quality lines share one handler, since both
// affect which lines can be edited.
ConfigNmeaMsgSendDlgC::ConfigNmeaMsgSendDlgC(ConfigNmeaMsgSendModelC* model)
    : m_poNmeaMessageCtrl(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_poUseMessageCtrl(ABL::NewOnOffLine(LINE_USE, TOK_USE_MSG)),
      m_poOutputCtrl(ABL::NewChoiceLine(LINE_OUTPUT, TOK_OUTPUT, TRIGGERS)),
      m_poPntTypeCtrl(ABL::NewChoiceLine(LINE_POINT_TYPE, TOK_POINT_TYPE, POINT_TYPES)),
      m_poDelayCtrl(ABL::NewValueLine(LINE_DELAY, TOK_OUTPUT_DELAY, GUI::ComboLineCtrlC::IC_Value, 0.0, 1.0, 1)),
      m_poEmptyLineCtrl(new GUI::TextCtrlC), m_poRateCtrl(ABL::NewChoiceLine(LINE_RATE, CONF_NMEA_MESSAGES_TOK_RATE, {})),
      m_poCqControlCtrl(ABL::NewChoiceLine(LINE_CQ, TOK_CQ_CTRL, CONF_NMEA_MESSAGES_CQ_CONTROLS)),
      m_poMaxCqCtrl(ABL::NewValueLine(LINE_MAX_CQ, TOK_MAX_CQ, GUI::ComboLineCtrlC::IC_Distance, MAX_CQ_MIN,
                                      MAX_CQ_MAX, 3)),
      m_poLine4Ctrl(m_poDelayCtrl), m_useObserver(&ConfigNmeaMsgSendDlgC::OnUseMsgChanged, this),
      m_cqObserver(&ConfigNmeaMsgSendDlgC::OnUseMsgChanged, this),
      m_outputObserver(&ConfigNmeaMsgSendDlgC::OnOutputChanged, this),
      m_rateObserver(&ConfigNmeaMsgSendDlgC::OnRateChanged, this)
{
    SetCaptionTok(CONF_NMEA_MESSAGES_TOK_CAPTION);
    SetTitleTok(CONF_NMEA_MESSAGES_TOK_SEND_TITLE);
    SetHelpTok(CONF_NMEA_MESSAGES_TOK_SEND_HELP);
    m_poNmeaMessageCtrl->SetId(LINE_NAME);
    m_poNmeaMessageCtrl->SetTextTok(TOK_NMEA_MESSAGE);
    SetState(m_poNmeaMessageCtrl, GUI::BaseCtrlC::CS_FocusUnable);
    m_poDelayCtrl->GetValueInputCtrl()->SetUnitStr(StringC(u"sec"));
    m_poEmptyLineCtrl->SetId(LINE_EMPTY);
    // The rate line was created without choices and gets them here, from the same table that
    // RateId searches.
    for (const NmeaRateT& rate : CONF_NMEA_MESSAGES_RATES) {
        (void)m_poRateCtrl->GetComboBoxCtrl()->AddItemTok(rate.token, 0, rate.id); // ids differ
    }
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_poNmeaMessageCtrl);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_poUseMessageCtrl);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_poOutputCtrl);
    (void)AddCtrl(m_poLine4Ctrl);
    (void)AddCtrl(m_poRateCtrl);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_poCqControlCtrl);
    (void)AddCtrl(m_poMaxCqCtrl);
    m_useObserver.Attach(m_poUseMessageCtrl->GetSubject());
    m_cqObserver.Attach(m_poCqControlCtrl->GetSubject());
    m_outputObserver.Attach(m_poOutputCtrl->GetSubject());
    m_rateObserver.Attach(m_poRateCtrl->GetSubject());
    (void)SetModel(model); // a page takes any model
}

// Detaches the observers first, so no line can call back into a page that is being taken apart.
ConfigNmeaMsgSendDlgC::~ConfigNmeaMsgSendDlgC()
{
    m_useObserver.Detach();
    m_cqObserver.Detach();
    m_outputObserver.Detach();
    m_rateObserver.Detach();
    // The fourth line's other controls are the dialog's while not shown.
    for (GUI::BaseCtrlC* control : {static_cast<GUI::BaseCtrlC*>(m_poDelayCtrl),
                                    static_cast<GUI::BaseCtrlC*>(m_poEmptyLineCtrl),
                                    static_cast<GUI::BaseCtrlC*>(m_poPntTypeCtrl)}) {
        // The control now in the fourth line belongs to the dialog's lines; deleting it here as
        // well would free it twice.
        if (control != m_poLine4Ctrl) {
            delete control;
        }
    }
}

// Gives the upper limit for the delay. With an unlisted rate the line is empty, so a stored 1500
// ms still yields 1.5 s; without a model the result is 0.
double ConfigNmeaMsgSendDlgC::RateSeconds() const
{
    if (m_poRateCtrl->GetComboBoxCtrl()->IsEmpty()) {
        const ConfigNmeaMsgSendModelC* model = Model();
        return model != nullptr ? model->GetData().rate * 0.001 : 0.0;
    }
    return RateMs(ABL::SelectedChoice(m_poRateCtrl)) * 0.001;
}

// Loads the model's message into the lines, then brings the dependent parts up to date. The order
// matters: the handlers called at the end read the choices selected above them. Without a model
// the lines keep their contents and only the dependent parts are refreshed.
void ConfigNmeaMsgSendDlgC::RefreshControls()
{
    if (const ConfigNmeaMsgSendModelC* model = Model()) {
        const QCF::NmeaMessageCfgT& data = model->GetData();
        m_poNmeaMessageCtrl->GetStringInputCtrl()->SetValueStr(
            UTL::AsciiToUnicode(CIO::NMEA::getMessageName(data.getType())));
        ABL::SelectChoice(m_poUseMessageCtrl, data.use ? ABL::OnOffLineCtrlC::ID_ON : ABL::OnOffLineCtrlC::ID_OFF);
        ABL::SelectChoice(m_poOutputCtrl, data.outputTrigger);
        ABL::SelectChoice(m_poPntTypeCtrl, data.pointType);
        if (const long rate = RateId(data.rate); rate != RATE_NONE) {
            ABL::SelectChoice(m_poRateCtrl, rate);
        } else {
            m_poRateCtrl->GetComboBoxCtrl()->SetEmpty(); // kept as stored until the user picks one
        }
        // Sets the delay's range from this message's rate before its delay is shown; otherwise the
        // range of the message shown before would still apply.
        OnRateChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
        ABL::ShowValue(m_poDelayCtrl, data.outputDelay * 0.001);
        ABL::SelectChoice(m_poCqControlCtrl, data.coordQualityControl);
        ABL::ShowValue(m_poMaxCqCtrl, data.maxCoordQuality);
    }
    // Called directly so that the fourth line fits the trigger whether or not selecting a choice
    // raises the event.
    OnOutputChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    RefreshControlStates();
    GUI::StandardDialogC::RefreshControls();
}

void ConfigNmeaMsgSendDlgC::OnUseMsgChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        RefreshControlStates();
    }
}

// Puts the control that suits the trigger into the fourth line: the delay for epoch, an empty line
// for immediate output, the point type for output by point. An unknown choice leaves the page as
// it is.
void ConfigNmeaMsgSendDlgC::OnOutputChanged(unsigned short event, unsigned long /*param*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    GUI::BaseCtrlC* shown = nullptr;
    switch (ABL::SelectedChoice(m_poOutputCtrl)) {
    case TRIGGER_EPOCH:
        shown = m_poDelayCtrl;
        break;
    case TRIGGER_IMMEDIATELY:
        shown = m_poEmptyLineCtrl;
        break;
    case TRIGGER_POINT:
        shown = m_poPntTypeCtrl;
        break;
    default:
        return;
    }
    // m_poLine4Ctrl changes only after a successful swap, so it keeps naming the control really in
    // the dialog. The destructor depends on this to decide what to delete. The replaced control
    // stays alive, as a later change of trigger may show it again.
    if (shown != m_poLine4Ctrl &&
        Expect(ReplaceCtrl(m_poLine4Ctrl, shown), __FILE__, __LINE__, "ReplaceCtrl( m_poLine4Ctrl, poNew )")) {
        m_poLine4Ctrl = shown;
    }
    // Output by point follows no rate and shows no quality limit, so those lines are hidden. They
    // keep their values, and UpdateData still reads them.
    const bool onPoint = shown == m_poPntTypeCtrl;
    for (GUI::ComboLineCtrlC* line : {m_poRateCtrl, m_poCqControlCtrl, m_poMaxCqCtrl}) {
        line->SetInvisible(onPoint);
    }
}

// The delay may not exceed the interval between outputs: a rate of 2000 ms allows 0 to 2 s, one of
// 50 ms only 0 to 0.05 s.
void ConfigNmeaMsgSendDlgC::OnRateChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        m_poDelayCtrl->GetValueInputCtrl()->SetRangeStd(0.0, RateSeconds());
    }
}

// Works from the choices on the page, not the stored message, so it follows edits before they are
// saved. The message type is the exception, as it comes from the model.
void ConfigNmeaMsgSendDlgC::RefreshControlStates()
{
    const ConfigNmeaMsgSendModelC* model = Model();
    const bool use = ABL::SelectedChoice(m_poUseMessageCtrl) != ABL::OnOffLineCtrlC::ID_OFF;
    const bool byEpochOnly = model != nullptr && model->GetData().getType() == QCF::NmeaOutConfigItemC::TYPE_ZDA;
    ABL::SetLineEditable(m_poOutputCtrl, use && !byEpochOnly);
    // The delay and point-type controls are set even while not in the fourth line, so they have
    // the right state when swapped in.
    for (GUI::ComboLineCtrlC* line : {m_poDelayCtrl, m_poPntTypeCtrl, m_poRateCtrl, m_poCqControlCtrl}) {
        ABL::SetLineEditable(line, use);
    }
    // A limit makes sense only with a quality control chosen, so id 0 locks this line even when
    // the message is in use.
    ABL::SetLineEditable(m_poMaxCqCtrl, use && ABL::SelectedChoice(m_poCqControlCtrl) != 0);
}

// Starts from the stored message and overwrites what the lines can change, so the message type
// survives. The list needs that type to find where the result belongs.
void ConfigNmeaMsgSendDlgC::UpdateData()
{
    ConfigNmeaMsgSendModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    QCF::NmeaMessageCfgT data = model->GetData();
    data.use = ABL::SelectedChoice(m_poUseMessageCtrl) != ABL::OnOffLineCtrlC::ID_OFF;
    data.outputTrigger = static_cast<uint8_t>(ABL::SelectedChoice(m_poOutputCtrl));
    // Seconds to whole milliseconds; adding 0.5 rounds instead of cutting off, so a product of
    // 299.9999 becomes 300 and not 299. The range starts at 0, which suits the unsigned type.
    data.outputDelay = static_cast<uint32_t>(ABL::ValueOf(m_poDelayCtrl) * 1000.0 + 0.5);
    data.pointType = static_cast<uint8_t>(ABL::SelectedChoice(m_poPntTypeCtrl));
    // An empty line means that the stored rate is not in the list; reading a choice from it would
    // replace that rate.
    if (!m_poRateCtrl->GetComboBoxCtrl()->IsEmpty()) {
        data.rate = RateMs(ABL::SelectedChoice(m_poRateCtrl));
    }
    data.coordQualityControl = static_cast<uint8_t>(ABL::SelectedChoice(m_poCqControlCtrl));
    data.maxCoordQuality = static_cast<float>(ABL::ValueOf(m_poMaxCqCtrl));
    model->SetData(data);
    model->Modified(true);
}

// The controller and its page share one model, which is how data set by the list reaches the lines
// and UpdateData's result gets back to the list.
ConfigNmeaMsgSendControllerC::ConfigNmeaMsgSendControllerC()
{
    auto* model = new ConfigNmeaMsgSendModelC;
    (void)SetModel(model); // a controller takes any model
    (void)Expect(AddDialog(DLG_Main, new ConfigNmeaMsgSendDlgC(model)), __FILE__, __LINE__,
                 "AddDialog( DLG_Main, poDlg )");
    (void)SetActiveDialog(DLG_Main, false); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfigNmeaMsgSendControllerC::OnF1Pressed()
{
    auto* dialog = dynamic_cast<ConfigNmeaMsgSendDlgC*>(GetActiveDialog());
    if (dialog == nullptr) {
        return;
    }
    // Must come before Close: on closing, the list controller reads the message from the model,
    // not from the lines.
    dialog->UpdateData();
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
